/*
 * Runs SQL through TSaDs result sets on one TSaDb connection and compares rows, conversions, error
 * messages and file locks with what is expected. A test builds an SQLite file, connects to it and
 * then queries, in that order, and the tables are addressed through the schema name delta. Much of
 * the weight lies on statement text: numbers may be lifted out so that similar statements share a
 * prepared one, and this must not show in rows, column names or messages. Other tests fix when the
 * file is locked and that it cannot be changed through the connection.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/SaDataset.h"
#include "tests/support/DeltaDatabaseBuilder.h"
#include "tests/support/TempDir.h"

namespace {

class SaDatasetTest : public ::testing::Test {
protected:
    // The file name has to be set first, because SetActive(true) opens what ConnectParams names at
    // that moment. It also serves to reconnect after SetActive(false).
    void connect(const std::string& file) {
        db.ConnectParams.DatabaseFile = file;
        db.SetActive(true);
    }

    // Activating runs the statement, so a bad one throws from here and not from the first field
    // read. The result stands on its first row, or at Eof if there is none. It keeps a plain
    // pointer to db, and the caller releases the file by destroying it.
    std::unique_ptr<platform::TSaDs> query(const std::string& sql) {
        auto result = std::make_unique<platform::TSaDs>();
        result->SaDb = &db;
        result->QuerySql = sql;
        result->SetActive(true);
        return result;
    }

    support::TempDir dir;
    // Declared after dir so that it is destroyed first: the connection is closed before the folder
    // object goes.
    platform::TSaDb db;
};

TEST_F(SaDatasetTest, ListsProjectsStandingOnTheFirstRow) {
    support::DeltaDatabaseBuilder(dir.file("ets.db")).project(7, "Haus").project(9, "Büro");
    connect(dir.file("ets.db"));
    ASSERT_TRUE(db.Active());

    auto projects = query("SELECT PROJECT_ID, PROJECT_NAME FROM delta.PROJECT ORDER BY 1");
    ASSERT_FALSE(projects->Eof());
    // Three spellings of the column names are used in this test, since a lookup ignores case. The
    // integer column can also be read as text, as "9" below.
    EXPECT_EQ(projects->FieldAsInteger("project_id"), 7);
    EXPECT_EQ(projects->FieldAsString("Project_Name"), "Haus");
    projects->Next();
    EXPECT_EQ(projects->FieldAsString("PROJECT_ID"), "9");
    projects->Next();
    EXPECT_TRUE(projects->Eof());
    // First has to work from beyond the last row too, not just from the middle of a walk.
    projects->First();
    EXPECT_EQ(projects->FieldAsInteger("PROJECT_ID"), 7);
}

TEST_F(SaDatasetTest, NamesQualifiedColumnsByTheirOwnNameAndRunsTwoArgumentIsnull) {
    support::DeltaDatabaseBuilder(dir.file("ets.db")).objectType(1, std::nullopt).objectType(2, 8);
    connect(dir.file("ets.db"));

    // SQLite has no two-argument ISNULL function, so the call needs translating, while the same
    // letters inside the quoted literal must stay. The first type has no length, so L is 0; the
    // second keeps its 8. The qualified first column is found as plain OBJECT_TYPE_CODE.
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

    // One row holds a value for each conversion: 'x1' is no number, and 3000000000 is above
    // 2147483647, the largest 32-bit signed integer. Both raise instead of giving 0 or a wrapped
    // value, whereas NULL does read as 0.
    auto row = query("SELECT NULL AS n, 'x1' AS t, 3000000000 AS big, 'TRUE' AS b");
    EXPECT_EQ(row->FieldAsString("n"), "");
    EXPECT_EQ(row->FieldAsInteger("n"), 0);
    EXPECT_TRUE(row->FieldAsBoolean("b"));
    EXPECT_THROW(row->FieldAsInteger("t"), platform::EDatabaseError);
    EXPECT_THROW(row->FieldAsInteger("big"), platform::EDatabaseError);
    EXPECT_THROW(row->FieldAsString("missing"), platform::EDatabaseError);
    // This steps past the only row. Column t exists, but there is no current row to read it from,
    // which is an error here, unlike in a result that was empty from the start.
    row->Next();
    EXPECT_THROW(row->FieldAsString("t"), platform::EDatabaseError);
}

TEST_F(SaDatasetTest, FieldReferencesReadEveryRowOfAWalk) {
    support::DeltaDatabaseBuilder(dir.file("ets.db"));
    connect(dir.file("ets.db"));

    auto rows = query("SELECT 'a' AS T, NULL AS N UNION ALL SELECT 'bb', 'x' ORDER BY 1");
    // A reference is made from a name alone and used again for each row. Making one for an unknown
    // column succeeds; the error comes when FieldText looks it up.
    platform::TFieldRef text("t"), null("n"), missing("missing");
    std::string read;
    for (; !rows->Eof(); rows->Next())
        read += std::string(rows->FieldText(text)) + "|" + std::string(rows->FieldText(null)) + ";";
    EXPECT_EQ(read, "a|;bb|x;");
    // Back on a row, the exception below can only come from the unknown name and not from standing
    // at the end.
    rows->First();
    EXPECT_THROW(rows->FieldText(missing), platform::EDatabaseError);
}

TEST_F(SaDatasetTest, AnEmptyResultReadsAsNull) {
    support::DeltaDatabaseBuilder(dir.file("ets.db"));
    connect(dir.file("ets.db"));

    auto none = query("SELECT PROJECT_ID, PROJECT_NAME FROM delta.PROJECT");
    EXPECT_TRUE(none->Eof());
    EXPECT_EQ(none->FieldAsString("PROJECT_NAME"), "");
    EXPECT_EQ(none->FieldAsInteger("PROJECT_ID"), 0);
    EXPECT_FALSE(none->FieldAsBoolean("PROJECT_ID"));
    // Reading as null covers known columns only: even without rows the result knows its column
    // names and refuses others.
    EXPECT_THROW(none->FieldAsString("missing"), platform::EDatabaseError);
}

// Statements that differ only in a compared number share one prepared statement; each must
// still give its own rows, and nothing else in the text may be taken for such a number.
TEST_F(SaDatasetTest, StatementsSharingAShapeGiveTheirOwnRows) {
    support::DeltaDatabaseBuilder(dir.file("ets.db"))
        .project(7, "Haus")
        .project(9, "Büro")
        .project(-7, "Keller");
    connect(dir.file("ets.db"));
    // In rows each value is followed by "|", so "" means that no row came, while "|" means one row
    // whose value is empty or NULL.
    struct Case {
        std::string sql;
        std::string column;
        std::string rows;
    };
    const std::string names = "SELECT PROJECT_NAME AS t FROM delta.PROJECT WHERE PROJECT_ID ";
    // The first cases vary the number and its sign. "= 7 + 2" must compare with 9 and find Büro,
    // and "= 70" must not be cut to 7. "<> 7 AND PROJECT_ID >= 8" has two numbers to keep in
    // order: of -7, 7 and 9 only 9 passes. 9.0 equals 9, and the last number, too large for a
    // 64-bit integer, matches nothing. In the others the number sits in a literal, an alias, a
    // column name, a comment or a function argument.
    const std::vector<Case> cases = {
        {names + "= 7", "t", "Haus|"},
        {names + "= 9", "t", "Büro|"},
        {names + "=-7", "t", "Keller|"},
        {names + "= - 7", "t", "Keller|"},
        {names + "<> 7 AND PROJECT_ID >= 8", "t", "Büro|"},
        {names + "= 7 + 2", "t", "Büro|"},
        {names + "= 70", "t", ""},
        {"SELECT 'PROJECT_ID = 7' AS t FROM delta.PROJECT WHERE PROJECT_ID = 9", "t",
         "PROJECT_ID = 7|"},
        {"SELECT 'PROJECT_ID = 8' AS t FROM delta.PROJECT WHERE PROJECT_ID = 9", "t",
         "PROJECT_ID = 8|"},
        {"SELECT PROJECT_NAME AS \"=7\" FROM delta.PROJECT WHERE PROJECT_ID = 9", "=7", "Büro|"},
        // Unaliased, a column is named after its text, number and all.
        {"SELECT PROJECT_ID = 7 FROM delta.PROJECT WHERE PROJECT_ID = 7", "PROJECT_ID = 7", "1|"},
        {"SELECT PROJECT_ID = 9 FROM delta.PROJECT WHERE PROJECT_ID = 7", "PROJECT_ID = 9", "0|"},
        // A number in ORDER BY names a column; a parameter there would sort by nothing.
        {"SELECT PROJECT_NAME AS t FROM delta.PROJECT WHERE PROJECT_ID > -8 ORDER BY 1", "t",
         "Büro|Haus|Keller|"},
        // A parameter of the statement's own keeps its place.
        {"SELECT ? AS t FROM delta.PROJECT WHERE PROJECT_ID = 9", "t", "|"},
        {names + "= 9 -- = 7\n", "t", "Büro|"},
        {names + "= 9 /* = 7 */", "t", "Büro|"},
        {"SELECT ISNULL(NULL, 5) AS t FROM delta.PROJECT WHERE PROJECT_ID = 9", "t", "5|"},
        {names + "= 9.0", "t", "Büro|"},
        {names + "= 99999999999999999999", "t", ""},
    };
    // The second pass runs every statement from the cache.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& each : cases) {
            SCOPED_TRACE(each.sql);
            std::string rows;
            // The result lives only as long as this loop, so each statement is released before the
            // next case runs.
            for (auto result = query(each.sql); !result->Eof(); result->Next())
                rows += result->FieldAsString(each.column) + "|";
            EXPECT_EQ(rows, each.rows);
        }
    }
}

// A statement with parameters of its own, numbered or named, runs with its numbers written:
// none of them is bound in place of one of its parameters, which stay unbound (NULL).
TEST_F(SaDatasetTest, ParametersOfTheStatementsOwnNeverTakeItsNumbers) {
    support::DeltaDatabaseBuilder(dir.file("ets.db")).project(7, "Haus").project(9, "Büro");
    connect(dir.file("ets.db"));
    const std::string names = "SELECT PROJECT_NAME AS t FROM delta.PROJECT WHERE PROJECT_ID = 7";
    // The "@" marks where a parameter goes: after a number, after two, and before one. Unbound it
    // is NULL, so the test for NULL holds. If 7 were bound to it, the first shape would lose its
    // row; if 9 were, the last would give "0|".
    const std::pair<std::string, std::string> shapes[] = {
        {names + " AND @ IS NULL", "Haus|"},
        {names + " AND PROJECT_ID <> 9 AND @ IS NULL", "Haus|"},
        {"SELECT @ IS NULL AS t FROM delta.PROJECT WHERE PROJECT_ID = 9", "1|"},
    };
    // The second pass runs every statement from the cache.
    for (int pass = 0; pass < 2; ++pass) {
        // Numbered forms are included because ?1 or ?2 could name the same slot as a number that
        // had been lifted out.
        for (const char* parameter : {"?", "?1", "?2", "?12", ":id", "@id", "$id", "#id"}) {
            for (const auto& [shape, expected] : shapes) {
                // Replaces the first "@" only, in a copy, so the one in "@id" stays and the shape
                // can be used again.
                const std::string sql = std::string(shape).replace(shape.find('@'), 1, parameter);
                SCOPED_TRACE(sql);
                std::string rows;
                for (auto result = query(sql); !result->Eof(); result->Next())
                    rows += result->FieldAsString("t") + "|";
                EXPECT_EQ(rows, expected);
            }
        }
        // The shape that the numbers share still serves the statements without parameters.
        EXPECT_EQ(query(names)->FieldAsString("t"), "Haus");
        EXPECT_EQ(query("SELECT PROJECT_NAME AS t FROM delta.PROJECT WHERE PROJECT_ID = 9")
                      ->FieldAsString("t"),
                  "Büro");
    }
}

TEST_F(SaDatasetTest, ReportsTheMessageOfTheStatementAsWritten) {
    support::DeltaDatabaseBuilder(dir.file("ets.db")).project(7, "Haus");
    connect(dir.file("ets.db"));
    // Messages are compared whole. The first must quote the 8 from the text, which it could not if
    // a parameter had taken its place.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SELECT * FROM delta.PROJECT WHERE PROJECT_ID = 7 8", "near \"8\": syntax error"},
        {"SELECT * FROM delta.PROJEKT WHERE PROJECT_ID = 7", "no such table: delta.PROJEKT"},
        // With a parameter in place of its number this would not even parse.
        {"PRAGMA delta.user_version = 5", "The statement would change the database"},
    };
    for (const auto& [sql, message] : cases) {
        SCOPED_TRACE(sql);
        try {
            query(sql);
            ADD_FAILURE() << "the query ran";
        } catch (const std::runtime_error& failure) {
            EXPECT_EQ(failure.what(), message);
        }
    }
    // A failed statement must leave the connection usable, also for a query with a compared number
    // like those that failed.
    EXPECT_EQ(query("SELECT PROJECT_NAME FROM delta.PROJECT WHERE PROJECT_ID = 7")
                  ->FieldAsString("PROJECT_NAME"),
              "Haus");
}

// While a result set is open its statements read one state of the file, so a writer has to
// wait; once the last one is released, or the connection closed, the file is free again.
TEST_F(SaDatasetTest, HoldsTheFileOnlyWhileAResultSetIsOpen) {
    support::DeltaDatabaseBuilder(dir.file("ets.db")).project(7, "Haus");
    connect(dir.file("ets.db"));
    // A connection of its own, outside TSaDb, so that its locks compete with those of the result
    // sets. It has no busy timeout and therefore gets SQLITE_BUSY at once instead of waiting.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("ets.db").c_str(), &writer), SQLITE_OK);
    const auto rename = [&] {
        return sqlite3_exec(writer, "UPDATE PROJECT SET PROJECT_NAME = 'Neu'", nullptr, nullptr,
                            nullptr);
    };

    // The same text is open twice, so the two results must not share one running statement, and
    // releasing the first must not end the hold of the second.
    auto first = query("SELECT PROJECT_NAME FROM delta.PROJECT WHERE PROJECT_ID = 7");
    auto second = query("SELECT PROJECT_NAME FROM delta.PROJECT WHERE PROJECT_ID = 7");
    EXPECT_EQ(rename(), SQLITE_BUSY);
    first.reset();
    EXPECT_EQ(rename(), SQLITE_BUSY) << "one result set is still open";
    second.reset();
    EXPECT_EQ(rename(), SQLITE_OK);
    EXPECT_EQ(query("SELECT PROJECT_NAME FROM delta.PROJECT")->FieldAsString("PROJECT_NAME"),
              "Neu");

    auto open = query("SELECT PROJECT_NAME FROM delta.PROJECT");
    // The result set named open still exists here, but closing the connection must end its read,
    // or the update would find the file busy.
    db.SetActive(false);
    EXPECT_EQ(rename(), SQLITE_OK);
    connect(dir.file("ets.db"));
    auto reconnected = query("SELECT PROJECT_NAME FROM delta.PROJECT");
    // This result belongs to the connection closed earlier. Releasing it now must not be counted
    // against the new connection, whose own result still holds the file.
    open.reset();
    EXPECT_EQ(rename(), SQLITE_BUSY) << "the new connection's result set is open";
    reconnected.reset();
    EXPECT_EQ(rename(), SQLITE_OK);
    sqlite3_close(writer);
}

TEST_F(SaDatasetTest, OpensTheFileReadOnly) {
    support::DeltaDatabaseBuilder(dir.file("ets.db")).project(1, "Haus");
    connect(dir.file("ets.db"));

    EXPECT_THROW(query("DELETE FROM delta.PROJECT"), std::runtime_error);
    EXPECT_THROW(query("INSERT INTO delta.PROJECT VALUES (2, 'x')"), std::runtime_error);
    // The row is still there after both refused statements, and reading goes on as before.
    EXPECT_FALSE(query("SELECT * FROM delta.PROJECT")->Eof());
}

TEST_F(SaDatasetTest, TakesPathsWithUriCharactersLiterally) {
    // "?" and "#" would end the file name of a URI, "%" would start an escape, and a letter
    // beyond ASCII is escaped byte by byte.
    support::DeltaDatabaseBuilder(dir.file("a%20b?mode=rwc#x é Ω.db")).project(1, "Haus");
    // Taken as a URI, the name would end at "?" and %20 would become a space, leaving "a b", which
    // is not the file just built.
    connect(dir.file("a%20b?mode=rwc#x é Ω.db"));
    EXPECT_EQ(query("SELECT PROJECT_NAME FROM delta.PROJECT")->FieldAsString("PROJECT_NAME"),
              "Haus");
}

TEST_F(SaDatasetTest, FailsToConnectToWhatIsNoDatabase) {
    // Opening with SQLite does not yet read the file, so text like this is noticed only if
    // activating also reads from it.
    support::writeFile(dir.file("plain.txt"), std::string(4096, 'x'));
    // A missing file must fail rather than be created empty, and a folder must fail too. The same
    // db object is tried each time, so a failure must leave it inactive and ready for another
    // attempt.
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
        // Looks only for the table name, which shows that the text from the database reaches the
        // caller without tying the test to its exact wording.
        EXPECT_NE(std::string(failure.what()).find("ETS_DATABASE_VERSION"), std::string::npos)
            << failure.what();
    }
}

TEST_F(SaDatasetTest, QueryNeedsAnActiveConnection) {
    // The fixture does not connect by itself, so db is inactive and activating the result set must
    // raise.
    EXPECT_THROW(query("SELECT 1"), std::runtime_error);
}

}  // namespace
