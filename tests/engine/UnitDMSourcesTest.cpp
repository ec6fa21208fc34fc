#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/UnitConstants.h"
#include "engine/UnitDM.h"
#include "engine/UnitLocalizer.h"
#include "engine/UnitUtilities.h"
#include "platform/Environment.h"
#include "platform/SaDataset.h"
#include "tests/support/DeltaDatabaseBuilder.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ForeignWriteLock.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipBuilder.h"

namespace {

namespace fs = std::filesystem;

const std::string Watcom = "WATCOM International Corp.";
const std::string Sybase = "Sybase Inc., Copyright (c)2000 8.0";

std::string lines(int count, const std::string& line = "x\n") {
    std::string text;
    for (int i = 0; i < count; ++i) text += line;
    return text;
}

struct DetectionCase {
    const char* label;
    const char* fileName;
    std::string content;  // not written when empty and the name is an archive's
    std::uint8_t kind;
    const char* lastDBType;
};

void PrintTo(const DetectionCase& detection, std::ostream* out) {
    *out << detection.label;
}

class CheckDBversionTest : public support::EngineFixture,
                           public ::testing::WithParamInterface<DetectionCase> {
protected:
    support::TempDir dir;
};

TEST_P(CheckDBversionTest, TellsTheKindOfStore) {
    const DetectionCase& detection = GetParam();
    const std::string file = dir.file(detection.fileName);
    if (detection.kind != DBKindKnxProj) support::writeFile(file, detection.content);
    dm().LastDBType = "?";
    std::string message = "untouched";

    EXPECT_EQ(dm().CheckDBversion(file, message), detection.kind);
    EXPECT_EQ(dm().LastDBType, detection.lastDBType);
    EXPECT_EQ(message, "untouched");
    EXPECT_EQ(logText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, CheckDBversionTest,
    ::testing::Values(
        DetectionCase{"banner on line 101", "a.db", lines(100) + Watcom + "\n", DBKindWatcom, "1"},
        DetectionCase{"banner on line 102", "a.db", lines(101) + Watcom + "\n", DBKindUnknown, "1"},
        DetectionCase{"CR LF ends one line", "a.db", lines(100, "x\r\n") + Sybase, DBKindSybase8,
                      "1"},
        DetectionCase{"lone CR is dropped", "a.db", "WATCOM Inter\rnational Corp.", DBKindWatcom,
                      "1"},
        DetectionCase{"both banners on one line", "a.db", "x " + Sybase + " " + Watcom + "\n",
                      DBKindWatcom, "1"},
        DetectionCase{"first banner line wins", "a.db", Sybase + "\n" + Watcom + "\n",
                      DBKindSybase8, "1"},
        DetectionCase{"banner split by LF", "a.db", "WATCOM International\n Corp.", DBKindUnknown,
                      "1"},
        DetectionCase{"banner in other case", "a.db", "watcom international corp.", DBKindUnknown,
                      "1"},
        DetectionCase{"Ctrl-Z at line start", "a.db", "x\n\x1A" + Watcom, DBKindUnknown, "1"},
        DetectionCase{"Ctrl-Z skips its line", "a.db", "x\x1A" + Watcom + "\n" + Sybase,
                      DBKindSybase8, "1"},
        DetectionCase{"Ctrl-Z while skipping", "a.db", "x\x1Ajunk\x1A\n" + Watcom, DBKindUnknown,
                      "1"},
        DetectionCase{"banner before Ctrl-Z", "a.db", Watcom + "\x1A", DBKindWatcom, "1"},
        DetectionCase{"banner across a long binary line", "a.db",
                      std::string(70000, '\0') + std::string(65530, 'z') + Watcom, DBKindWatcom,
                      "1"},
        DetectionCase{"empty file", "a.db", "", DBKindUnknown, "1"},
        DetectionCase{"archive by extension in any case", "Plan.KNXPROJ", "", DBKindKnxProj, "2"},
        DetectionCase{"archive name with another extension", "Plan.knxproj.bak", Sybase,
                      DBKindSybase8, "1"}));

class SourcesTest : public support::EngineFixture {
protected:
    std::string connect(std::uint8_t kind, const std::string& file) {
        dm().DBKind = kind;
        dm().DBFileName = file;
        std::string message = "stale";
        connected = dm().ConnectToDBDirect(message);
        return message;
    }

    std::string projectNames() {
        std::string errorText;
        auto projects = OpenSaQuery(
            dm().SaDbConnection, "SELECT PROJECT_ID, PROJECT_NAME FROM delta.PROJECT", errorText);
        EXPECT_EQ(errorText, "");
        std::string names;
        for (; projects && !projects->Eof(); projects->Next())
            names += projects->FieldAsString("PROJECT_NAME") + ";";
        return names;
    }

    support::TempDir dir;
    bool connected = false;
};

TEST_F(SourcesTest, AWriteLockedFileIsASharingViolation) {
    support::writeFile(dir.file("ets.db"), Sybase);
    support::ForeignWriteLock lock(dir.file("ets.db"));
    std::string message;

    EXPECT_EQ(dm().CheckDBversion(dir.file("ets.db"), message), DBKindOpenError);
    EXPECT_EQ(message, "Error Opening DB: probably opened in ETS or other application !");
    EXPECT_EQ(dm().LastDBType, "1");
    EXPECT_NE(logText().find("\"CheckDBversion\""), std::string::npos) << logText();
    EXPECT_NE(logText().find("I/O error 32"), std::string::npos) << logText();
}

TEST_F(SourcesTest, AnUnreadableFileGivesTheSystemErrorNumber) {
    std::string message;
    EXPECT_EQ(dm().CheckDBversion(dir.file("missing.db"), message), DBKindOpenError);
    EXPECT_EQ(message, "Error: I/O error 2");
    EXPECT_NE(logText().find("\"UnitDM\""), std::string::npos) << logText();
}

TEST_F(SourcesTest, ConnectsEveryDatabaseKindAndListsItsProjects) {
    support::DeltaDatabaseBuilder(dir.file("ets.db")).project(1, "Haus").project(2, "Büro");
    dm().DBLoginUid = "user";
    for (std::uint8_t kind : {DBKindWatcom, DBKindSybase8, DBKindUnknown, DBKindOpenError}) {
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_EQ(connect(kind, dir.file("ets.db")), "");
        ASSERT_TRUE(connected);
        const platform::TSaDb& connection = dm().SaDbConnection;
        EXPECT_TRUE(connection.Active());
        const bool watcom = kind == DBKindWatcom;
        EXPECT_EQ(connection.SaVersion,
                  watcom ? platform::TSaVersion::sa50 : platform::TSaVersion::sa80);
        EXPECT_EQ(connection.SaSysDllPath, watcom ? "" : programFolder.path());
        EXPECT_EQ(connection.ConnectParams.DatabaseName, "ETS");
        EXPECT_EQ(connection.ConnectParams.LoginUid, "user");
        EXPECT_EQ(projectNames(), "Haus;Büro;");
    }
    EXPECT_EQ(logText(), "");
}

TEST_F(SourcesTest, ReconnectsToTheNextDatabase) {
    support::DeltaDatabaseBuilder(dir.file("one.db")).project(1, "One");
    support::DeltaDatabaseBuilder(dir.file("two.db")).project(2, "Two");
    connect(DBKindSybase8, dir.file("one.db"));
    connect(DBKindSybase8, dir.file("two.db"));
    EXPECT_TRUE(connected);
    EXPECT_EQ(projectNames(), "Two;");
}

TEST_F(SourcesTest, AFileThatIsNoDatabaseFailsWithALogEntry) {
    support::writeFile(dir.file("plain.db"), lines(300, "not a database\n"));
    dm().DBLoginPwd = "pa55-word";

    EXPECT_EQ(connect(DBKindSybase8, dir.file("plain.db")), "");
    EXPECT_FALSE(connected);
    EXPECT_FALSE(dm().SaDbConnection.Active());
    const std::string log = logText();
    EXPECT_NE(log.find("\"ConnectToDBDirect\""), std::string::npos) << log;
    EXPECT_NE(log.find("file is not a database"), std::string::npos) << log;
    EXPECT_EQ(log.find("pa55-word"), std::string::npos) << log;
}

TEST_F(SourcesTest, WithoutARuntimeFolderOnlyWatcomDatabasesConnect) {
    support::DeltaDatabaseBuilder(dir.file("ets.db")).project(1, "Haus");
    // The language library is found in the program folder, so it is loaded before that goes.
    const std::string text107 = dm().Localizer->GetString(107);
    EXPECT_NE(text107, "");
    platform::setProgramFolderForTesting("");
    std::string runtime = "stale";
    dm().GetPathRunTimeSQLAnyWhere8(runtime);
    EXPECT_EQ(runtime, "");

    EXPECT_EQ(connect(DBKindSybase8, dir.file("ets.db")), text107);
    EXPECT_FALSE(connected);
    EXPECT_FALSE(dm().SaDbConnection.Active());
    EXPECT_EQ(connect(DBKindWatcom, dir.file("ets.db")), "");
    EXPECT_TRUE(connected);
    EXPECT_EQ(logText(), "");
}

TEST_F(SourcesTest, RuntimeFolderIsTheProgramFolder) {
    std::string runtime;
    dm().GetPathRunTimeSQLAnyWhere8(runtime);
    EXPECT_EQ(runtime, programFolder.path());
}

TEST_F(SourcesTest, ClosingDisconnectsSilently) {
    support::DeltaDatabaseBuilder(dir.file("ets.db"));
    connect(DBKindSybase8, dir.file("ets.db"));
    ASSERT_TRUE(dm().SaDbConnection.Active());
    dm().CloseConnections();
    EXPECT_FALSE(dm().SaDbConnection.Active());
    dm().CloseConnections();
    EXPECT_FALSE(dm().DBConn.Connected());
    EXPECT_EQ(logText(), "");
}

class ArchiveTest : public SourcesTest {
protected:
    support::TempDir temp;
    support::ScopedEnvironment tempVariable{"TEMP", temp.path()};
};

TEST_F(ArchiveTest, UnpacksIntoAFolderNamedAfterTheArchive) {
    const std::string archive = dir.file("Office.knxproj");
    support::writeZip(archive, {{"knx_master.xml", "<m/>"}, {"P-0001/0.xml", "<p/>"}});

    EXPECT_EQ(connect(DBKindKnxProj, archive), "");
    EXPECT_TRUE(connected);
    EXPECT_EQ(dm().ProjectsFolder, temp.path() + "/Office/");
    EXPECT_EQ(support::readFile(temp.path() + "Office/knx_master.xml"), "<m/>");
    EXPECT_EQ(support::readFile(temp.path() + "Office/P-0001/0.xml"), "<p/>");
}

TEST_F(ArchiveTest, NamesTheFolderAfterTheTrimmedNameWithoutItsExtension) {
    const struct {
        const char* file;
        const char* folder;
    } cases[] = {{"Office.knxproj.knxproj", "Office"},
                 {"  Office.knxproj", "Office"},
                 {"Plan.KNXPROJ", "Plan"},
                 {".knxproj", "knxproj"},
                 {"..knxproj", "knxproj"}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.file);
        support::writeZip(dir.file(each.file), {{"a.xml", "a"}});
        connect(DBKindKnxProj, dir.file(each.file));
        EXPECT_TRUE(connected);
        EXPECT_EQ(dm().ProjectsFolder, temp.path() + "/" + each.folder + "/");
        EXPECT_TRUE(fs::exists(temp.path() + each.folder + "/a.xml"));
    }
    EXPECT_FALSE(fs::exists(temp.path() + "a.xml"));
}

TEST_F(ArchiveTest, WithoutTempUnpacksBesideTheArchive) {
    const std::string archive = dir.file("Office.knxproj");
    support::writeZip(archive, {{"a.xml", "a"}});
    for (const std::optional<std::string>& value :
         {std::optional<std::string>(""), std::optional<std::string>()}) {
        support::ScopedEnvironment noTemp("TEMP", value);
        support::ScopedEnvironment noTmpdir("TMPDIR", std::nullopt);
        connect(DBKindKnxProj, archive);
        EXPECT_TRUE(connected);
        EXPECT_EQ(dm().ProjectsFolder, dir.path() + "/Office/");
        EXPECT_TRUE(fs::exists(dir.file("Office/a.xml")));
    }
}

TEST_F(ArchiveTest, AnArchiveWithoutMembersFailsWithoutMessage) {
    support::writeZip(dir.file("Empty.knxproj"), {});
    support::writeFile(dir.file("Broken.knxproj"), "no zip at all");
    for (const char* name : {"Empty", "Broken"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(connect(DBKindKnxProj, dir.file(std::string(name) + ".knxproj")), "");
        EXPECT_FALSE(connected);
        EXPECT_EQ(dm().ProjectsFolder, temp.path() + "/" + name + "/");
    }
    EXPECT_EQ(logText(), "");
}

TEST_F(ArchiveTest, ASecondOpeningOverwritesMembersAndKeepsOtherFiles) {
    const std::string archive = dir.file("Office.knxproj");
    support::writeZip(archive, {{"P-1/0.xml", "first version, longer"}});
    connect(DBKindKnxProj, archive);
    support::writeFile(temp.path() + "Office/mine.txt", "mine");
    support::writeZip(archive, {{"P-1/0.xml", "second"}});

    connect(DBKindKnxProj, archive);
    EXPECT_TRUE(connected);
    EXPECT_EQ(support::readFile(temp.path() + "Office/P-1/0.xml"), "second");
    EXPECT_EQ(support::readFile(temp.path() + "Office/mine.txt"), "mine");
}

TEST_F(ArchiveTest, MembersOutsideTheFolderAreNotWritten) {
    const std::string archive = dir.file("Office.knxproj");
    const std::string absolute = dir.file("absolute.xml");
    support::writeZip(archive, {{"../x", "x"}, {absolute, "x"}, {"P-1/0.xml", "p"}});

    connect(DBKindKnxProj, archive);
    EXPECT_TRUE(connected);
    EXPECT_FALSE(fs::exists(temp.path() + "x"));
    EXPECT_FALSE(fs::exists(absolute));
    EXPECT_TRUE(fs::exists(temp.path() + "Office/P-1/0.xml"));
}

TEST_F(ArchiveTest, AFailedUnpackingReportsItsTextWithoutLogging) {
    const std::string archive = dir.file("Office.knxproj");
    support::writeZip(archive, {{"a.xml", "a"}});
    support::writeFile(temp.path() + "Office", "a file where the folder belongs");

    EXPECT_NE(connect(DBKindKnxProj, archive), "");
    EXPECT_FALSE(connected);
    EXPECT_EQ(logText(), "");
}

}  // namespace
