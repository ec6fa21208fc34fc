#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/SaDataset.h"
#include "tests/support/DeltaDatabaseBuilder.h"
#include "tests/support/TempDir.h"

namespace {

class SaDatasetTest : public ::testing::Test {
protected:
    void connect(const std::string& file) {
        db.ConnectParams.DatabaseFile = file;
        db.SetActive(true);
    }

    std::unique_ptr<platform::TSaDs> query(const std::string& sql) {
        auto result = std::make_unique<platform::TSaDs>();
        result->SaDb = &db;
        result->QuerySql = sql;
        result->SetActive(true);
        return result;
    }

    support::TempDir dir;
    platform::TSaDb db;
};

TEST_F(SaDatasetTest, ListsProjectsStandingOnTheFirstRow) {
    support::DeltaDatabaseBuilder(dir.file("ets.db")).project(7, "Haus").project(9, "Büro");
    connect(dir.file("ets.db"));
    ASSERT_TRUE(db.Active());

    auto projects = query("SELECT PROJECT_ID, PROJECT_NAME FROM delta.PROJECT ORDER BY 1");
    ASSERT_FALSE(projects->Eof());
    EXPECT_EQ(projects->FieldAsInteger("project_id"), 7);
    EXPECT_EQ(projects->FieldAsString("Project_Name"), "Haus");
    projects->Next();
    EXPECT_EQ(projects->FieldAsString("PROJECT_ID"), "9");
    projects->Next();
    EXPECT_TRUE(projects->Eof());
    projects->First();
    EXPECT_EQ(projects->FieldAsInteger("PROJECT_ID"), 7);
}

TEST_F(SaDatasetTest, NamesQualifiedColumnsByTheirOwnNameAndRunsTwoArgumentIsnull) {
    support::DeltaDatabaseBuilder(dir.file("ets.db")).objectType(1, std::nullopt).objectType(2, 8);
    connect(dir.file("ets.db"));

    auto types = query(
        "SELECT delta.OBJECT_TYPE.OBJECT_TYPE_CODE, ISNULL(delta.OBJECT_TYPE.LENGTH_IN_BIT,0) AS "
        "L, "
        "'ISNULL(' AS quoted FROM delta.OBJECT_TYPE ORDER BY 1");
    EXPECT_EQ(types->FieldAsInteger("OBJECT_TYPE_CODE"), 1);
    EXPECT_EQ(types->FieldAsString("L"), "0");
    EXPECT_EQ(types->FieldAsString("quoted"), "ISNULL(");
    types->Next();
    EXPECT_EQ(types->FieldAsInteger("L"), 8);
}

TEST_F(SaDatasetTest, ReadsNullAsEmptyAndRejectsWhatItCannotRead) {
    support::DeltaDatabaseBuilder(dir.file("ets.db"));
    connect(dir.file("ets.db"));

    auto row = query("SELECT NULL AS n, 'x1' AS t, 3000000000 AS big, 'TRUE' AS b");
    EXPECT_EQ(row->FieldAsString("n"), "");
    EXPECT_EQ(row->FieldAsInteger("n"), 0);
    EXPECT_TRUE(row->FieldAsBoolean("b"));
    EXPECT_THROW(row->FieldAsInteger("t"), platform::EDatabaseError);
    EXPECT_THROW(row->FieldAsInteger("big"), platform::EDatabaseError);
    EXPECT_THROW(row->FieldAsString("missing"), platform::EDatabaseError);
    row->Next();
    EXPECT_THROW(row->FieldAsString("t"), platform::EDatabaseError);
}

TEST_F(SaDatasetTest, AnEmptyResultReadsAsNull) {
    support::DeltaDatabaseBuilder(dir.file("ets.db"));
    connect(dir.file("ets.db"));

    auto none = query("SELECT PROJECT_ID, PROJECT_NAME FROM delta.PROJECT");
    EXPECT_TRUE(none->Eof());
    EXPECT_EQ(none->FieldAsString("PROJECT_NAME"), "");
    EXPECT_EQ(none->FieldAsInteger("PROJECT_ID"), 0);
    EXPECT_FALSE(none->FieldAsBoolean("PROJECT_ID"));
    EXPECT_THROW(none->FieldAsString("missing"), platform::EDatabaseError);
}

TEST_F(SaDatasetTest, OpensTheFileReadOnly) {
    support::DeltaDatabaseBuilder(dir.file("ets.db")).project(1, "Haus");
    connect(dir.file("ets.db"));

    EXPECT_THROW(query("DELETE FROM delta.PROJECT"), std::runtime_error);
    EXPECT_THROW(query("INSERT INTO delta.PROJECT VALUES (2, 'x')"), std::runtime_error);
    EXPECT_FALSE(query("SELECT * FROM delta.PROJECT")->Eof());
}

TEST_F(SaDatasetTest, TakesPathsWithUriCharactersLiterally) {
    // "?" and "#" would end the file name of a URI, "%" would start an escape; the engine's
    // path is Windows-1252, the file system's UTF-8.
    support::DeltaDatabaseBuilder(dir.file("a%20b?mode=rwc#x é.db")).project(1, "Haus");
    connect(dir.file("a%20b?mode=rwc#x \xE9.db"));
    EXPECT_EQ(query("SELECT PROJECT_NAME FROM delta.PROJECT")->FieldAsString("PROJECT_NAME"),
              "Haus");
}

TEST_F(SaDatasetTest, FailsToConnectToWhatIsNoDatabase) {
    support::writeFile(dir.file("plain.txt"), std::string(4096, 'x'));
    for (const std::string& file : {dir.file("plain.txt"), dir.file("missing.db"), dir.path()}) {
        SCOPED_TRACE(file);
        db.ConnectParams.DatabaseFile = file;
        EXPECT_THROW(db.SetActive(true), std::runtime_error);
        EXPECT_FALSE(db.Active());
    }
}

TEST_F(SaDatasetTest, ReportsTheDatabaseMessageForABadStatement) {
    support::DeltaDatabaseBuilder(dir.file("ets.db"), false);
    connect(dir.file("ets.db"));
    try {
        query("SELECT * FROM delta.ETS_DATABASE_VERSION");
        FAIL() << "the query ran";
    } catch (const std::runtime_error& failure) {
        EXPECT_NE(std::string(failure.what()).find("ETS_DATABASE_VERSION"), std::string::npos)
            << failure.what();
    }
}

TEST_F(SaDatasetTest, QueryNeedsAnActiveConnection) {
    EXPECT_THROW(query("SELECT 1"), std::runtime_error);
}

}  // namespace
