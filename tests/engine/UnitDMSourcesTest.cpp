/*
 * Checks how dm() recognises a store, opens it and cleans up after it. CheckDBversion takes an
 * archive by its name and a database by a banner near the start of the file; ConnectToDBDirect
 * then acts on DBKind and DBFileName, connecting SaDbConnection or unpacking the archive.
 * Unpacking sets PrivateFolder, a new folder under TEMP, and ProjectsFolder inside it, and
 * DeleteFolder later removes both. Outcomes arrive as a returned value, a message and log entries,
 * and the tests check which of these are used. The fixtures build on one another, and the order of
 * their members matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/UnitConstants.h"
#include "engine/UnitDM.h"
#include "engine/UnitLocalizer.h"
#include "engine/UnitUtilities.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/SaDataset.h"
#include "tests/support/DeltaDatabaseBuilder.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ForeignWriteLock.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipBuilder.h"

namespace {

namespace fs = std::filesystem;

// These are the texts CheckDBversion looks for. The match is exact in case and the whole banner
// has to stand on one line.
const std::string Watcom = "WATCOM International Corp.";
const std::string Sybase = "Sybase Inc., Copyright (c)2000 8.0";

std::string lines(int count, const std::string& line = "x\n") {
    std::string text;
    for (int i = 0; i < count; ++i) text += line;
    return text;
}

// The label serves only to name a failing case. The expected LastDBType is "2" for an archive and
// "1" for a file read as a database, whether or not a banner was found.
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
    // No file is created for the archive case, which shows that the extension alone decides and
    // nothing is opened.
    if (detection.kind != DBKindKnxProj) support::writeFile(file, detection.content);
    // Both start values differ from anything expected of a write, so LastDBType has to be set by
    // the call and the message has to be left alone when the file could be read.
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
    // Returns the message and leaves the result in connected. The message starts as "stale", so a
    // test that expects "" also proves that ConnectToDBDirect cleared it, whereas CheckDBversion
    // leaves the message untouched on success.
    std::string connect(std::uint8_t kind, const std::string& file) {
        dm().DBKind = kind;
        dm().DBFileName = file;
        std::string message = "stale";
        connected = dm().ConnectToDBDirect(message);
        return message;
    }

    // Runs a query of its own over the open connection, so the names prove which database is
    // really behind it. Each name is followed by a semicolon; a query that fails gives a null set,
    // reports its error text and returns "".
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
    // The file holds a valid banner, so a check that ignored the lock would return DBKindSybase8
    // and fail the first expectation.
    support::writeFile(dir.file("ets.db"), Sybase);
    support::ForeignWriteLock lock(dir.file("ets.db"));
    std::string message;

    EXPECT_EQ(dm().CheckDBversion(dir.file("ets.db"), message), DBKindOpenError);
    // Error 32, the sharing violation, gets a text of its own for the user, while the number goes
    // to the log. Other errors put the number into the message itself, as the next test shows with
    // 2 for a missing file.
    EXPECT_EQ(message, "Error Opening DB: probably opened in ETS or other application !");
    // LastDBType is set from the name before the file is read, so it holds "1" even though the
    // reading failed.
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
    // Only DBKindWatcom selects sa50 and an empty library path; the other three kinds, unknown and
    // open error among them, connect as sa80 with the program folder. The rounds reconnect without
    // closing, so each setting has to be written again and not just left over from the round
    // before.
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
    // The first connection is still open here. ConnectToDBDirect has to drop it by itself, or the
    // query below would still list "One;".
    connect(DBKindSybase8, dir.file("two.db"));
    EXPECT_TRUE(connected);
    EXPECT_EQ(projectNames(), "Two;");
}

TEST_F(SourcesTest, AFileThatIsNoDatabaseFailsWithALogEntry) {
    support::writeFile(dir.file("plain.db"), lines(300, "not a database\n"));
    dm().DBLoginPwd = "pa55-word";

    // The message stays empty, so the caller learns of the failure from the returned value and the
    // reason is only in the log.
    EXPECT_EQ(connect(DBKindSybase8, dir.file("plain.db")), "");
    EXPECT_FALSE(connected);
    EXPECT_FALSE(dm().SaDbConnection.Active());
    const std::string log = logText();
    EXPECT_NE(log.find("\"ConnectToDBDirect\""), std::string::npos) << log;
    EXPECT_NE(log.find("file is not a database"), std::string::npos) << log;
    // Connection parameters may end up in an error text, and the password must not reach the log
    // with them.
    EXPECT_EQ(log.find("pa55-word"), std::string::npos) << log;
}

TEST_F(SourcesTest, WithoutARuntimeFolderOnlyWatcomDatabasesConnect) {
    support::DeltaDatabaseBuilder(dir.file("ets.db")).project(1, "Haus");
    // The language library is found in the program folder, so it is loaded before that goes.
    const std::string text107 = dm().Localizer->GetString(107);
    // An empty text would make the comparison with the connect message below pass without proving
    // anything.
    EXPECT_NE(text107, "");
    platform::setProgramFolderForTesting("");
    // The start value shows that the method clears its argument when there is no program folder,
    // instead of leaving it as it was.
    std::string runtime = "stale";
    dm().GetPathRunTimeSQLAnyWhere8(runtime);
    EXPECT_EQ(runtime, "");

    // Without a runtime folder the connect stops with the localized text and writes no log entry.
    // A Watcom database does not use that folder, so it still opens afterwards.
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
    // The second call finds nothing open and has to pass without an error or a log entry, so
    // callers need not track the state.
    dm().CloseConnections();
    EXPECT_FALSE(dm().DBConn.Connected());
    EXPECT_EQ(logText(), "");
}

class ArchiveTest : public SourcesTest {
protected:
    // The folder the opening made in TEMP, after checking it is new and the user's alone.
    std::string privateFolder(const std::string& tempFolder) {
        const std::string folder = dm().PrivateFolder;
        EXPECT_TRUE(folder.starts_with(tempFolder + "melvarin-")) << folder;
        EXPECT_EQ(folder.size(), tempFolder.size() + 16) << folder;
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
        return folder;
    }

    // The folder is declared before the variable that points to it. The base class has already
    // built dir by then, so the archives lie outside this TEMP and the tests can count what an
    // opening leaves in it.
    support::TempDir temp;
    support::ScopedEnvironment tempVariable{"TEMP", temp.path()};
};

TEST_F(ArchiveTest, UnpacksIntoAPrivateFolderNamedAfterTheArchive) {
    const std::string archive = dir.file("Office.knxproj");
    support::writeZip(archive, {{"knx_master.xml", "<m/>"}, {"P-0001/0.xml", "<p/>"}});

    EXPECT_EQ(connect(DBKindKnxProj, archive), "");
    EXPECT_TRUE(connected);
    const std::string folder = privateFolder(temp.path());
    // PrivateFolder already ends in a slash and another one is put before the name, so
    // ProjectsFolder contains a double slash. Paths built from it still work, but a text
    // comparison has to expect it.
    EXPECT_EQ(dm().ProjectsFolder, folder + "/Office/");
    EXPECT_EQ(support::readFile(folder + "Office/knx_master.xml"), "<m/>");
    EXPECT_EQ(support::readFile(folder + "Office/P-0001/0.xml"), "<p/>");
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), {}), 1);
}

TEST_F(ArchiveTest, NamesTheFolderAfterTheTrimmedNameWithoutItsExtension) {
    // A repeated extension is removed completely, and leading blanks go too. Where nothing or just
    // a dot would be left, the folder is called knxproj, since an empty name or "." would mean the
    // private folder itself.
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
        EXPECT_EQ(dm().ProjectsFolder, dm().PrivateFolder + "/" + each.folder + "/");
        EXPECT_TRUE(fs::exists(dm().PrivateFolder + each.folder + "/a.xml"));
    }
}

// TEMP and TMPDIR are normally unset on Linux; the archive still never goes beside itself.
TEST_F(ArchiveTest, WithoutTempUnpacksIntoTheSystemsTemporaryFolder) {
    const std::string archive = dir.file("Office.knxproj");
    support::writeZip(archive, {{"a.xml", "a"}});
    support::ScopedEnvironment noTemp("TEMP", std::nullopt);
    support::ScopedEnvironment noTmpdir("TMPDIR", std::nullopt);

    connect(DBKindKnxProj, archive);
    EXPECT_TRUE(connected);
    const std::string folder = privateFolder("/tmp/");
    EXPECT_TRUE(fs::exists(folder + "Office/a.xml"));
    // The archive is still the only entry beside itself, so nothing was unpacked into its own
    // folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);

    // This folder lies in the real /tmp, outside the folders the fixture removes, so the test has
    // to clear it away. The call names ProjectsFolder, but the private folder around it goes as
    // well.
    dm().DeleteFolder(dm().ProjectsFolder);
    EXPECT_FALSE(fs::exists(folder));
}

// An archive libzip cannot open fails the same way, with libzip's reason as the message.
TEST_F(ArchiveTest, AnArchiveWithoutMembersFailsWithoutMessage) {
    support::writeZip(dir.file("Empty.knxproj"), {});
    support::writeFile(dir.file("Broken.knxproj"), "no zip at all");
    const struct {
        const char* name;
        std::string message;
    } cases[] = {{"Empty", ""}, {"Broken", support::libzipReason(ZIP_ER_NOZIP)}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(connect(DBKindKnxProj, dir.file(std::string(each.name) + ".knxproj")),
                  each.message);
        EXPECT_FALSE(connected);
        // After a failure ProjectsFolder still names the path that was meant, while PrivateFolder
        // is emptied. A filled ProjectsFolder is therefore no sign that the opening succeeded.
        EXPECT_TRUE(dm().ProjectsFolder.starts_with(temp.path() + "melvarin-"));
        EXPECT_TRUE(dm().ProjectsFolder.ends_with("//" + std::string(each.name) + "/"));
        // The folder made for the opening has gone with it.
        EXPECT_EQ(dm().PrivateFolder, "");
        EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), {}), 0);
    }
    EXPECT_EQ(logText(), "");
}

TEST_F(ArchiveTest, ASecondOpeningUnpacksIntoANewFolder) {
    const std::string archive = dir.file("Office.knxproj");
    support::writeZip(archive, {{"P-1/0.xml", "first"}});
    connect(DBKindKnxProj, archive);
    const std::string first = dm().ProjectsFolder;
    // The archive is replaced under the same path, so a reused folder would show up as mixed or
    // overwritten content.
    support::writeZip(archive, {{"P-1/0.xml", "second"}});

    connect(DBKindKnxProj, archive);
    EXPECT_TRUE(connected);
    EXPECT_NE(dm().ProjectsFolder, first);
    EXPECT_EQ(support::readFile(dm().ProjectsFolder + "P-1/0.xml"), "second");
    // A new opening does not remove the folder of the one before; that is left to DeleteFolder.
    EXPECT_EQ(support::readFile(first + "P-1/0.xml"), "first");
}

TEST_F(ArchiveTest, MembersOutsideTheFolderAreNotWritten) {
    const std::string archive = dir.file("Office.knxproj");
    const std::string absolute = dir.file("absolute.xml");
    // From the folder Office, "../x" would land in the private folder, and so would "..\y" if the
    // backslash is taken as a separator. The third name is an absolute path. They are left out one
    // by one, and the opening succeeds with the member that remains.
    support::writeZip(archive,
                      {{"../x", "x"}, {"..\\y", "y"}, {absolute, "x"}, {"P-1/0.xml", "p"}});

    connect(DBKindKnxProj, archive);
    EXPECT_TRUE(connected);
    EXPECT_FALSE(fs::exists(dm().PrivateFolder + "x"));
    EXPECT_FALSE(fs::exists(dm().PrivateFolder + "y"));
    EXPECT_FALSE(fs::exists(absolute));
    EXPECT_TRUE(fs::exists(dm().ProjectsFolder + "P-1/0.xml"));
}

// Each member left out for its name gets its entry, the name in its "?" form: an application
// file skipped this way would otherwise show only as one that was not found.
TEST_F(ArchiveTest, EachMemberSkippedForItsNameIsLogged) {
    const std::string archive = dir.file("Office.knxproj");
    // The four bytes before "xml" in the second name are not well-formed UTF-8, and each is logged
    // as one question mark. The third name goes down one folder and up two, which ends one level
    // above the archive's folder.
    support::writeZip(archive, {{"knx_master.xml", "<m/>"},
                                {"M-0083/M-0083_A-0001\xC0\xAE\xC0\xAExml", "<a/>"},
                                {"P-1\\..\\..\\escaped.xml", "x"},
                                {"P-1/0.xml", "<p/>"}});

    connect(DBKindKnxProj, archive);
    EXPECT_TRUE(connected);
    const std::string log = logText();
    for (const char* entry :
         {"M-0083/M-0083_A-0001????xml\" was not unpacked: its name is not well-formed UTF-8",
          "P-1\\..\\..\\escaped.xml\" was not unpacked: its path leads out of the archive's "
          "folder"}) {
        EXPECT_NE(log.find(support::loggedError("ConnectToDBDirect",
                                                std::string("The archive member \"") + entry)),
                  std::string::npos)
            << log;
    }
    // Two entries, each with two lines that start with "@@".
    EXPECT_EQ(std::count(log.begin(), log.end(), '@'), 2 * 2 * 2) << log;
    EXPECT_TRUE(fs::exists(dm().ProjectsFolder + "P-1/0.xml"));
}

// The folder the archive's name would give is taken by another user's link to somewhere else.
TEST_F(ArchiveTest, APlantedLinkIsNeverWrittenThrough) {
    const std::string archive = dir.file("Office.knxproj");
    support::writeZip(archive, {{"knx_master.xml", "<m/>"}, {"P-1/0.xml", "<p/>"}});
    support::TempDir victim;
    // Unpacking straight into TEMP under the archive's name would follow this link and fill the
    // other folder. The new private folder has a name of its own, so the link is never on the
    // path.
    fs::create_directory_symlink(victim.path(), temp.path() + "Office");

    connect(DBKindKnxProj, archive);
    EXPECT_TRUE(connected);
    EXPECT_EQ(std::distance(fs::directory_iterator(victim.path()), {}), 0);
    EXPECT_TRUE(fs::exists(privateFolder(temp.path()) + "Office/P-1/0.xml"));
}

TEST_F(ArchiveTest, AFailedUnpackingReportsItsTextWithoutLogging) {
    const std::string archive = dir.file("Office.knxproj");
    // The first member is written as a file named "a", so the second can no longer get its folder
    // of that name. The order in the archive is what produces the error.
    support::writeZip(archive, {{"a", "a file"}, {"a/b.xml", "where a folder must be"}});

    const std::string message = connect(DBKindKnxProj, archive);
    // A failure that has a text for the user goes into the message and not into the log; the next
    // test shows the reverse, an empty message with the reason logged.
    EXPECT_EQ(message, "Cannot create folder " + dm().ProjectsFolder + "a");
    EXPECT_FALSE(connected);
    EXPECT_EQ(logText(), "");
}

// Where TEMP cannot hold a folder (here it names a file), no folder of another's is used.
TEST_F(ArchiveTest, ATempThatCannotHoldAFolderFailsWithALogEntry) {
    support::writeFile(temp.file("file"), "");
    support::ScopedEnvironment blockedTemp("TEMP", temp.file("file"));
    // An old path left in ProjectsFolder could later be handed to DeleteFolder, so the failed
    // opening has to clear it.
    dm().ProjectsFolder = "stale";
    support::writeZip(dir.file("Office.knxproj"), {{"a.xml", "a"}});

    EXPECT_EQ(connect(DBKindKnxProj, dir.file("Office.knxproj")), "");
    EXPECT_FALSE(connected);
    EXPECT_EQ(dm().ProjectsFolder, "");
    EXPECT_EQ(dm().PrivateFolder, "");
    const std::string log = logText();
    EXPECT_NE(log.find("\"ConnectToDBDirect\""), std::string::npos) << log;
    EXPECT_NE(log.find("Could not create a private folder in " + temp.file("file/") + ": "),
              std::string::npos)
        << log;
}

// The value for XDG_DATA_HOME comes from a function because the data folder exists only once the
// test's fixture is built. The flag trashed tells whether the folder is expected in the trash or
// deleted outright; it has to be gone in both cases.
struct CleanUpCase {
    const char* label;
    std::function<std::string(const support::TempDir& data)> dataHome;  // XDG_DATA_HOME
    bool trashed;
};

void PrintTo(const CleanUpCase& cleanUp, std::ostream* out) {
    *out << cleanUp.label;
}

class CleanUpTest : public ArchiveTest, public ::testing::WithParamInterface<CleanUpCase> {
protected:
    // TEMP is already redirected when these are built, so both folders lie inside temp, and the
    // test has to allow for them there. The current folder is an empty one so that a file written
    // by a relative path would be noticed.
    support::TempDir data;
    support::TempDir working;
    support::ScopedCurrentFolder inWorking{working.path()};
};

TEST_P(CleanUpTest, TakesTheWholePrivateFolderAndNothingElse) {
    support::ScopedEnvironment dataHome("XDG_DATA_HOME", GetParam().dataHome(data));
    support::writeZip(dir.file("Office.knxproj"), {{"P-1/0.xml", "<p/>"}});
    connect(DBKindKnxProj, dir.file("Office.knxproj"));
    ASSERT_TRUE(connected);
    // The path ends in a slash, so its last component is empty and parent_path only strips the
    // slash. Both values are taken before DeleteFolder, which empties PrivateFolder.
    const fs::path made = fs::path(dm().PrivateFolder).parent_path();
    const std::string name = made.filename().string();

    dm().DeleteFolder(dm().ProjectsFolder);

    // TEMP holds the test's own folders alone.
    for (const fs::directory_entry& entry : fs::directory_iterator(temp.path())) {
        // Directory entries come without a closing slash while TempDir paths have one, so it is
        // added for the comparison.
        EXPECT_TRUE(entry.path().string() + "/" == data.path() ||
                    entry.path().string() + "/" == working.path())
            << entry.path();
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_EQ(dm().PrivateFolder, "");
    if (GetParam().trashed) {
        // The trash keeps the folder under its own name in files, with a record of the same name
        // in info, so the whole private folder moved and not just the projects folder in it.
        EXPECT_EQ(support::readFile(data.file("Trash/files/" + name + "/Office/P-1/0.xml")),
                  "<p/>");
        EXPECT_TRUE(fs::exists(data.file("Trash/info/" + name + ".trashinfo")));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(working.path()), {}), 0);
    EXPECT_EQ(logText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Trashes, CleanUpTest,
    ::testing::Values(CleanUpCase{"an empty folder",
                                  [](const support::TempDir& data) { return data.path(); }, true},
                      CleanUpCase{"a folder that cannot be written",
                                  [](const support::TempDir&) { return std::string("/sys"); },
                                  false},
                      CleanUpCase{"a trash taken by a file",
                                  [](const support::TempDir& data) {
                                      // With a file in the place of the Trash folder, nothing can
                                      // be created below it, although the data folder itself can
                                      // be written.
                                      support::writeFile(data.file("Trash"), "");
                                      return data.path();
                                  },
                                  false}));

// Only the folder an opening made is ever deleted; any other only goes to the trash.
TEST_F(ArchiveTest, AFolderTheOpeningDidNotMakeIsNeverDeleted) {
    support::ScopedEnvironment noTrash("XDG_DATA_HOME", std::string("/sys"));
    support::writeZip(dir.file("Office.knxproj"), {{"P-1/0.xml", "<p/>"}});
    connect(DBKindKnxProj, dir.file("Office.knxproj"));
    const std::string opened = dm().PrivateFolder;
    support::writeFile(dir.file("Office/my-notes.txt"), "mine");

    // The first call names a folder that is not the current ProjectsFolder. The second follows
    // after ProjectsFolder was pointed at it, which must not be enough: the permission to delete
    // comes from PrivateFolder. With no usable trash, the folder simply stays.
    dm().DeleteFolder(dir.file("Office/"));
    dm().ProjectsFolder = dir.file("Office/");
    dm().DeleteFolder(dm().ProjectsFolder);

    EXPECT_EQ(support::readFile(dir.file("Office/my-notes.txt")), "mine");
    EXPECT_EQ(dm().PrivateFolder, opened);
    EXPECT_TRUE(fs::exists(opened + "Office/P-1/0.xml"));
}

// The text {ProjectsFolder} in a message is a placeholder, because the folder gets a new name at
// each opening and is known only afterwards.
struct HostileCase {
    const char* label;
    std::function<std::string(const support::TempDir&)> store;  // makes it, gives its path
    bool opened;
    std::string message;
    std::string logged;    // a piece of the log; "" for an empty log
    std::string unpacked;  // a path below the projects folder that must exist; "" for none
};

void PrintTo(const HostileCase& hostile, std::ostream* out) {
    *out << hostile.label;
}

class HostileStoreTest : public ArchiveTest, public ::testing::WithParamInterface<HostileCase> {
protected:
    // The free space setting is global to the process, so it is reset here even when a test ends
    // early.
    ~HostileStoreTest() override { platform::setFreeSpaceForTesting(std::nullopt); }

    // The open action's steps: the check, then the connect when the file could be read.
    std::string open(const std::string& path) {
        std::string message;
        const std::uint8_t kind = dm().CheckDBversion(path, message);
        if (kind != DBKindOpenError)
            return connect(kind == DBKindUnknown ? DBKindSybase8 : kind, path);
        connected = false;
        return message;
    }
};

TEST_P(HostileStoreTest, OpensOnlyWhatIsSafe) {
    const HostileCase& hostile = GetParam();
    // The limit is 100 << 20, which is 104857600 bytes, the number the archive case expects in its
    // message.
    platform::setFreeSpaceForTesting(std::uintmax_t{100} << 20);
    const std::string path = hostile.store(dir);

    const std::string message = open(path);
    // The placeholder is filled in after the opening, since ProjectsFolder has no value for this
    // store before it.
    EXPECT_EQ(message, ReplaceString(hostile.message, "{ProjectsFolder}", dm().ProjectsFolder));
    EXPECT_EQ(connected, hostile.opened);
    const std::string log = logText();
    if (hostile.logged.empty()) {
        EXPECT_EQ(log, "");
    } else {
        EXPECT_NE(log.find(hostile.logged), std::string::npos) << log;
    }
    if (!hostile.unpacked.empty()) {
        EXPECT_TRUE(fs::exists(dm().ProjectsFolder + hostile.unpacked));
    }
    // Nothing is written beside the store, nor beside the projects folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
    // TEMP may hold the private folder and nothing else; a store that was refused early leaves it
    // empty.
    EXPECT_LE(std::distance(fs::directory_iterator(temp.path()), {}), 1);
    if (!dm().PrivateFolder.empty()) {
        // The one entry allowed is the projects folder, so a member that climbed a single level
        // out of it would raise the count.
        EXPECT_EQ(std::distance(fs::directory_iterator(dm().PrivateFolder), {}), 1);
    }
}

// The name is the same for each archive case, and the helper writes exactly one file, which the
// count of entries in dir relies on.
std::string archiveOf(const support::TempDir& dir,
                      const std::vector<std::pair<std::string, std::string>>& members) {
    support::writeZip(dir.file("Hostile.knxproj"), members);
    return dir.file("Hostile.knxproj");
}

// The first case also shows that a backslash separates folders, as "P-1\0.xml" arrives as
// P-1/0.xml. An archive of folders alone opens, unlike one without members. The last three are not
// regular files: opening a FIFO normally waits for a writer, and /dev/zero never ends, so both
// have to be refused before any reading, here with error 22. A folder gives error 21.
INSTANTIATE_TEST_SUITE_P(
    Stores, HostileStoreTest,
    ::testing::Values(
        HostileCase{"backslash members",
                    [](const support::TempDir& dir) {
                        return archiveOf(dir, {{"..\\escaped.xml", "x"},
                                               {"P-1\\..\\..\\..\\escaped.xml", "x"},
                                               {"P-1\\0.xml", "p"}});
                    },
                    true, "",
                    "Error : The archive member \"..\\escaped.xml\" was not unpacked: its path "
                    "leads out of the archive's folder",
                    "P-1/0.xml"},
        HostileCase{"zip bomb",
                    [](const support::TempDir& dir) {
                        // 300 << 20 is 314572800 bytes of zeros, which compress to a small file,
                        // so the size has to be judged by what the members need unpacked and not
                        // by the archive's own size.
                        return archiveOf(dir, {{"P-1/0.xml", std::string(300 << 20, '\0')}});
                    },
                    false,
                    "The archive needs 314572800 bytes unpacked, more than the 104857600 bytes "
                    "free in {ProjectsFolder}",
                    "", ""},
        HostileCase{"folders alone",
                    [](const support::TempDir& dir) {
                        return archiveOf(dir, {{"P-1/", ""}, {"P-1/empty/", ""}});
                    },
                    true, "", "", "P-1/empty/"},
        HostileCase{"FIFO",
                    [](const support::TempDir& dir) {
                        EXPECT_EQ(mkfifo(dir.file("ets.db").c_str(), 0600), 0);
                        return dir.file("ets.db");
                    },
                    false, "Error: I/O error 22", "\"CheckDBversion\"", ""},
        HostileCase{"folder",
                    [](const support::TempDir& dir) {
                        fs::create_directory(dir.file("ets.db"));
                        return dir.file("ets.db");
                    },
                    false, "Error: I/O error 21", "\"CheckDBversion\"", ""},
        HostileCase{"device",
                    [](const support::TempDir& dir) {
                        fs::create_symlink("/dev/zero", dir.file("ets.db"));
                        return dir.file("ets.db");
                    },
                    false, "Error: I/O error 22", "\"CheckDBversion\"", ""}));

}  // namespace
