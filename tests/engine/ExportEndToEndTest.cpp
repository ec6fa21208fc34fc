/*
 * Runs whole exports, from a store built on disk to the finished text file, and checks the file,
 * the returned message, the message boxes, the log and what the data module still holds. A test
 * writes an archive or a database into stores, opens it with open(), makes the matching project
 * entry and calls exportTo(). The order matters: the entry of an archive and the golden text both
 * use paths that open() sets. Failures are provoked with real means, such as a dropped table, a
 * missing folder or a file-size limit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "engine/UnitConstants.h"
#include "engine/UnitDM.h"
#include "engine/UnitLogger.h"
#include "engine/UnitTXTFileGenerator.h"
#include "engine/VersionInfo.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "tests/support/ArchiveBuilder.h"
#include "tests/support/DeltaDatabaseBuilder.h"
#include "tests/support/DemoHouse.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

namespace {

using support::element;

// The year and month decide the log file's name in these tests, Log/2024_03.txt.
constexpr platform::DateTime FixedTime{2024, 3, 5, 14, 7, 0};

// MELVARIN_TEST_DATA is a string literal fixed at compile time, so the golden files are found
// whatever the working directory is.
std::string expectedFile(const std::string& name) {
    return support::readFile(std::string(MELVARIN_TEST_DATA) + "/" + name);
}

// Replaces each occurrence of pattern in a copy of text. The pattern must not be empty: find would
// match it at each position and the loop would not end.
std::string replaced(std::string text, const std::string& pattern, const std::string& value) {
    // The search goes on behind the inserted value, so a value that contains the pattern is not
    // replaced again: with "a" and "aa", "ba" becomes "baa" and the loop ends.
    for (auto at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at))
        text.replace(at, pattern.size(), value), at += value.size();
    return text;
}

int countOf(const std::string& text, const std::string& piece) {
    int count = 0;
    // The search moves on by one character, so overlapping occurrences count as well: "aa" is
    // found twice in "aaa".
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// The whole road of an export as the main window takes it: open the store, list it, export.
class ExportEndToEndTest : public support::EngineFixture {
protected:
    ExportEndToEndTest() {
        VersionInfoInitialization(platform::programFilePath());
        platform::setFixedTime(FixedTime);
    }
    // The fixed time is set through a free function and outlives the fixture, so it is cleared
    // here; otherwise later tests in the same process would run at it.
    ~ExportEndToEndTest() override { platform::setFixedTime(std::nullopt); }

    // Opens the store at path, closing the connections of the one before, since some tests open a
    // second archive with the same data module. A failed ASSERT leaves only this function, so
    // callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void open(const std::string& path) {
        dm().CloseConnections();
        dm().DBFileName = path;
        std::string message;
        const std::uint8_t kind = dm().CheckDBversion(path, message);
        // A store that the version check cannot name is tried as DBKindSybase8 instead of being
        // refused.
        dm().DBKind = kind == DBKindUnknown ? DBKindSybase8 : kind;
        ASSERT_TRUE(dm().ConnectToDBDirect(message)) << message;
        // An archive takes this further step before a project can be exported from it; a database
        // is ready once connected.
        if (dm().DBKind == DBKindKnxProj) {
            ASSERT_TRUE(dm().ReadHWXml());
        }
    }

    // Describes a project of the archive opened last, so open() must run first. The project is
    // named by its text id, and its path is the folder of that id among the unpacked files.
    // ProjectsFolder ends in a slash, as in ".../Demo-Haus/", so the id is appended as it is.
    TZQ_ListItem archiveEntry(const std::string& id, const std::string& name) const {
        TZQ_ListItem entry;
        entry.ProjectIDText = id;
        entry.Name = name;
        entry.Path = dm_->ProjectsFolder + id;
        entry.ToolVersion = support::DemoToolVersion;
        return entry;
    }

    // A database project is identified by its number; the text id, path and tool version keep
    // their defaults.
    TZQ_ListItem databaseEntry(std::int32_t id, const std::string& name) const {
        TZQ_ListItem entry;
        entry.ProjectID = id;
        entry.Name = name;
        return entry;
    }

    // Runs one export into target. The entry's name is UTF-8 and is converted to 8-bit text for
    // the call, while the entry itself goes along by pointer.
    bool exportTo(const std::string& target, bool sqliteDialect, TZQ_ListItem& project,
                  std::string& message) {
        dm().ExportFileName = target;
        // A text from before the call shows whether the export clears message: a test that expects
        // "" would otherwise pass even if message were left untouched.
        message = "left over";
        return dm().Export2KvraFile(project.ProjectID, platform::utf8ToAnsi(project.Name),
                                    sqliteDialect, message, &project);
    }

    // The demo house's export in the SQLite-style dialect, as the golden file holds it.
    std::string demoArchiveExport() {
        // The header names the store's path, which lies in this test's temporary folder, so the
        // golden file has a placeholder there. DBFileName is set by open(), which must have run.
        return replaced(expectedFile("Demo-Haus-archive.kvraL"), "{{DBFileName}}", dm().DBFileName);
    }

    // Its comment header, up to the first section line the driver writes itself.
    std::string demoArchiveHeader() {
        const std::string demo = demoArchiveExport();
        // The cut falls just before the first line of the "-- DEVICES" block, so the size of this
        // text is also the number of bytes that fit before the driver's own first line.
        return demo.substr(0, demo.find("--\r\n-- DEVICES\r\n"));
    }

    // Exports the demo house into a regular file on a disk that fills up right after the
    // header (EFBIG past the file-size limit, as ENOSPC on a full disk): the first line to fail
    // is the one the driver writes itself after the header. The log file, holding less than
    // the header, still takes the entry for it.
    bool exportFillingTheDiskAfterTheHeader(const std::string& target, TZQ_ListItem& project,
                                            std::string& message) {
        // The limit holds as long as this object lives. It ends with the function, so the caller
        // can read the files and export again without it.
        const support::FileSizeLimit full(demoArchiveHeader().size());
        return exportTo(target, true, project, message);
    }

    // FullFileName is read when the check runs, after the export, and so gives the log file in use
    // by then.
    std::string incompleteExportBox() {
        return "Not all the data has been correctly exported !\r\nPlease check the log file \"" +
               dm().FileLogger->FullFileName + "\" for further details.";
    }

    // The size is asserted first because the lines after it index the first box. Exactly one box
    // is expected, so a failure reported twice would be noticed too.
    void expectIncompleteExportBox() {
        ASSERT_EQ(messageBoxes.size(), 1u);
        EXPECT_EQ(messageBoxes[0].text, incompleteExportBox());
        EXPECT_EQ(messageBoxes[0].icon, platform::MessageIcon::Error);
        EXPECT_EQ(messageBoxes[0].buttons, platform::MessageButtons::Ok);
    }

    // An export that runs to its end drops the parsed XML, the data sets and the unpacked folder,
    // even if it returns false for missing objects. For this reason the same opened archive cannot
    // be exported twice.
    void expectArchiveReleased() {
        EXPECT_FALSE(dm().MasterXml);
        EXPECT_FALSE(dm().ProjectXml);
        EXPECT_FALSE(dm().ManufacturerFiles);
        EXPECT_FALSE(dm().CommObjectsDS);
        EXPECT_FALSE(dm().EIBGroupsDS);
        EXPECT_FALSE(platform::directoryExists(dm().ProjectsFolder));
    }

    support::TempDir stores;
    // The unpacked folder of an exported archive goes to the trash; keep that trash here.
    support::TempDir trash;
    // Members are built in the order of their declaration and destroyed in reverse, so the folder
    // exists before the variable points to it and is removed only after this object is gone.
    support::ScopedEnvironment dataHome{"XDG_DATA_HOME", trash.path()};
};

enum class Store { Archive, Database };

// One pairing of store and dialect. The name becomes the end of the test's name, and expected is a
// golden file in the test data folder.
struct DialectCase {
    const char* name;
    Store store;
    bool sqliteDialect;
    const char* expected;
};

class ExportDialectTest : public ExportEndToEndTest,
                          public ::testing::WithParamInterface<DialectCase> {};

// Exports the demo house and compares the complete file, so a change of one byte in the header, a
// section line or a row fails the test. A successful export must also leave no message, box or log
// entry.
TEST_P(ExportDialectTest, WritesTheDemoHouseByteForByte) {
    const DialectCase& c = GetParam();
    const std::string target =
        stores.file(std::string("Demo-Haus.") + (c.sqliteDialect ? "kvraL" : "kvra"));
    // The target already has content, so the comparison below also proves that an export replaces
    // the old file and does not append to it.
    support::writeFile(target, "an older export, longer than nothing\r\n");
    TZQ_ListItem project;
    if (c.store == Store::Archive) {
        support::writeDemoArchive(stores.file("Demo-Haus.knxproj"));
        ASSERT_NO_FATAL_FAILURE(open(stores.file("Demo-Haus.knxproj")));
        project = archiveEntry(support::DemoProjectId, support::DemoProjectName);
    } else {
        support::writeDemoDatabase(stores.file("Demo-Haus.db"));
        ASSERT_NO_FATAL_FAILURE(open(stores.file("Demo-Haus.db")));
        project = databaseEntry(support::DemoDatabaseProjectId, support::DemoProjectName);
    }

    std::string message;
    ASSERT_TRUE(exportTo(target, c.sqliteDialect, project, message)) << logText();

    EXPECT_EQ(support::readFile(target),
              replaced(expectedFile(c.expected), "{{DBFileName}}", dm().DBFileName));
    EXPECT_EQ(message, "");
    EXPECT_TRUE(messageBoxes.empty());
    EXPECT_EQ(logText(), "");
    EXPECT_EQ(dm().TXTGenerator->FullPath, target);
    EXPECT_EQ(dm().ProjectName, platform::utf8ToAnsi(support::DemoProjectName));
    // CurrentProject must be null again once the call has returned, as the entry passed in is a
    // local of the test.
    EXPECT_EQ(dm().CurrentProject, nullptr);
    // A database has no unpacked files to release.
    if (c.store == Store::Archive) {
        expectArchiveReleased();
    }
}

// Archive and database have golden files of their own, so the two stores need not yield the same
// bytes. GoogleTest requires the names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    BothStoresBothDialects, ExportDialectTest,
    ::testing::Values(
        DialectCase{"ArchiveSQLite", Store::Archive, true, "Demo-Haus-archive.kvraL"},
        DialectCase{"ArchiveMySQL", Store::Archive, false, "Demo-Haus-archive.kvra"},
        DialectCase{"DatabaseSQLite", Store::Database, true, "Demo-Haus-database.kvraL"},
        DialectCase{"DatabaseMySQL", Store::Database, false, "Demo-Haus-database.kvra"}),
    [](const ::testing::TestParamInfo<DialectCase>& info) { return info.param.name; });

// A new user's desktop: TEMP and TMPDIR unset, and beside the archive a folder of its name
// holding the user's own files, one of them named like a member.
TEST_F(ExportEndToEndTest, TheUsersFolderBesideTheArchiveStaysAsItWas) {
    // With both variables unset the private folder is made under /tmp, which the check of made
    // relies on.
    support::ScopedEnvironment noTemp("TEMP", std::nullopt);
    support::ScopedEnvironment noTmpdir("TMPDIR", std::nullopt);
    support::writeDemoArchive(stores.file("Demo-Haus.knxproj"));
    support::writeFile(stores.file("Demo-Haus/my-notes.txt"), "mine");
    // Unpacking beside the archive would overwrite this file.
    support::writeFile(stores.file("Demo-Haus/knx_master.xml"), "mine too");

    ASSERT_NO_FATAL_FAILURE(open(stores.file("Demo-Haus.knxproj")));
    // This is a copy, since the path is needed once more after the export to see that the folder
    // is gone.
    const std::string made = dm().PrivateFolder;
    EXPECT_TRUE(made.starts_with("/tmp/melvarin-")) << made;
    // The mask keeps the nine permission bits, and the rest must equal 0700: the owner may read,
    // write and enter, while group and others have no access.
    EXPECT_EQ(std::filesystem::status(made).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_EQ(dm().ProjectsFolder, made + "/Demo-Haus/");
    // The folder Demo-Haus is the only entry. The empty braces stand for the end iterator, so
    // distance counts the entries.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(made), {}), 1);
    TZQ_ListItem project = archiveEntry(support::DemoProjectId, support::DemoProjectName);
    const std::string target = stores.file("Demo-Haus.kvraL");
    std::string message;
    ASSERT_TRUE(exportTo(target, true, project, message)) << logText();

    EXPECT_EQ(support::readFile(target), demoArchiveExport());
    // Two entries are still the user's own two files: nothing was unpacked here, and the release
    // of the archive removed nothing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(stores.file("Demo-Haus")), {}), 2);
    EXPECT_EQ(support::readFile(stores.file("Demo-Haus/my-notes.txt")), "mine");
    EXPECT_EQ(support::readFile(stores.file("Demo-Haus/knx_master.xml")), "mine too");
    EXPECT_FALSE(std::filesystem::exists(made));
    expectArchiveReleased();
}

// The device and object queries both join DEVICE; the group query does not.
TEST_F(ExportEndToEndTest, FailedQueryLeavesTheTargetUntouchedAfterRunningAllThree) {
    support::DeltaDatabaseBuilder broken(stores.file("Broken.db"));
    // With the table gone two of the three queries fail. Both names in the log prove that the
    // first failure did not keep the later query from running, and the absence of "GetEIBGroups"
    // shows that the third had no error.
    broken.project(1, "Ohne Geräte").exec("DROP TABLE DEVICE");
    ASSERT_NO_FATAL_FAILURE(open(stores.file("Broken.db")));
    const std::string target = stores.file("Broken.kvraL");
    support::writeFile(target, "the previous export\r\n");
    TZQ_ListItem project = databaseEntry(1, "Ohne Geräte");

    std::string message;
    EXPECT_FALSE(exportTo(target, true, project, message));

    // The text is compared exactly, including its spelling and the trailing blank.
    EXPECT_EQ(message, "Not all the data has been retrived ");
    EXPECT_EQ(support::readFile(target), "the previous export\r\n");
    // No writer exists after failed queries, which is why the previous export keeps its content:
    // the target is opened only when the data has been read.
    EXPECT_FALSE(dm().TXTGenerator);
    const std::string log = logText();
    EXPECT_NE(log.find("\"GetDevices\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"GetCommunicationObjects\""), std::string::npos) << log;
    EXPECT_EQ(log.find("\"GetEIBGroups\""), std::string::npos) << log;
    expectIncompleteExportBox();
}

// The first export releases the unpacked files, so the second finds nothing to read. It must fail
// without touching the file that the first one wrote.
TEST_F(ExportEndToEndTest, SecondExportOfOneOpenedArchiveStopsAtOnce) {
    support::writeDemoArchive(stores.file("Demo-Haus.knxproj"));
    ASSERT_NO_FATAL_FAILURE(open(stores.file("Demo-Haus.knxproj")));
    TZQ_ListItem project = archiveEntry(support::DemoProjectId, support::DemoProjectName);
    const std::string target = stores.file("Demo-Haus.kvraL");
    std::string message;
    ASSERT_TRUE(exportTo(target, true, project, message));
    const std::string firstExport = support::readFile(target);
    // The pointer is only compared later, to show that the second call did not put a new writer in
    // place of the first.
    const TTXTFileGenerator* firstWriter = dm().TXTGenerator.get();

    EXPECT_FALSE(exportTo(target, true, project, message));

    EXPECT_EQ(message, "");
    EXPECT_EQ(support::readFile(target), firstExport);
    EXPECT_EQ(dm().TXTGenerator.get(), firstWriter);
    // The box names the log file, which says why.
    expectIncompleteExportBox();
    // The comparison above takes the name from the logger, so an empty name would match on both
    // sides. This line makes sure that the box really names a file.
    EXPECT_EQ(messageBoxes[0].text.find("file \"\" for"), std::string::npos);
    EXPECT_NE(logText().find(support::loggedError(
                  "ReadProjectXml",
                  "The export file was not written: the archive's unpacked files are gone (an "
                  "export releases them); open the archive again")),
              std::string::npos)
        << logText();
}

// The only device has no object references, so no communication objects are read. The export still
// writes the device row and the section headings, then returns false and shows the box.
TEST_F(ExportEndToEndTest, ProjectWithoutObjectReferencesWritesDevicesAndGroupsAndFails) {
    support::ArchiveBuilder archive("P-0C01", "Garage");
    archive.masterData = element("Manufacturers", {},
                                 element("Manufacturer", {{"Id", "M-0083"}, {"Name", "Lumetra"}}));
    archive.topology =
        element("Area", {{"Address", "1"}},
                element("Line", {{"Address", "1"}},
                        element("DeviceInstance", {{"Address", "7"},
                                                   {"Description", "Torantrieb Garage"},
                                                   {"ProductRefId", "M-0083_H-0001-1_P-0001"}})));
    archive.groupAddresses = support::groupRange(
        1, support::groupRange(1, support::groupAddress("P-0C01-0_GA-1", 1, "Tor auf/zu")));
    archive.writeKnxproj(stores.file("Garage.knxproj"));
    ASSERT_NO_FATAL_FAILURE(open(stores.file("Garage.knxproj")));
    const std::string target = stores.file("Garage.kvra");
    support::writeFile(target, "a much longer file that the first header line must empty\r\n");
    TZQ_ListItem project = archiveEntry("P-0C01", "Garage");

    std::string message;
    EXPECT_FALSE(exportTo(target, false, project, message));

    const std::string written = support::readFile(target);
    EXPECT_EQ(written.find("a much longer file"), std::string::npos);
    EXPECT_NE(written.find("#ETS Project name: `Garage`\r\n#\r\n# DEVICES\r\nINSERT INTO "
                           "`xoops_kelvora_eib_import_device`"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("( '1', '1.1.7', 'Torantrieb Garage', 'Lumetra', '', '', '', '' );"),
              std::string::npos)
        << written;
    // The one group address is linked by no object, so its section stays empty too.
    const std::string tail = "\r\n#\r\n# EIB GROUPS\r\n#\r\n# COMMUNICATION OBJECTS\r\n";
    // This guards the subtraction that follows: sizes are unsigned, so for a file shorter than
    // tail the difference would wrap round to a huge offset and substr would throw.
    ASSERT_GE(written.size(), tail.size());
    EXPECT_EQ(written.substr(written.size() - tail.size()), tail);
    EXPECT_EQ(message, "");
    expectIncompleteExportBox();
    EXPECT_NE(logText().find(support::loggedError(
                  "AppendCommunicationObjects",
                  "The communication objects were not written: no objects were read")),
              std::string::npos)
        << logText();
    // This failure still releases the archive, unlike an error that ends in the driver's guard.
    expectArchiveReleased();
}

// The entry the box sends the user to is lost when the log cannot be written, but the box still
// names the file the program tried, and the event log has why.
TEST_F(ExportEndToEndTest, ABoxForALogThatCannotBeWrittenNamesTheFileTried) {
    const std::string logFile = programFolder.file("Log/2024_03.txt");
    std::filesystem::create_directories(logFile);  // a folder in the file's place
    support::writeDemoArchive(stores.file("Demo-Haus.knxproj"));
    ASSERT_NO_FATAL_FAILURE(open(stores.file("Demo-Haus.knxproj")));
    TZQ_ListItem project = archiveEntry(support::DemoProjectId, support::DemoProjectName);
    std::string message;
    // The first export succeeds and uses up the unpacked files, so the second one fails and has an
    // error to log.
    ASSERT_TRUE(exportTo(stores.file("Demo-Haus.kvraL"), true, project, message));

    EXPECT_FALSE(exportTo(stores.file("Demo-Haus.kvraL"), true, project, message));

    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].text,
              "Not all the data has been correctly exported !\r\nPlease check the log file \"" +
                  logFile + "\" for further details.");
    // The event log takes over when the log file fails: one entry, naming the path that could not
    // be created.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].text.find("@UnitDM.LogToFile: Could not create log file " + logFile),
              std::string::npos)
        << events[0].text;
}

// A store under a folder whose bytes are no UTF-8 ("x", two overlong dots, "y"): its 8-bit
// text has a "?" for each byte, in the header and in the log, never "x..y".
TEST_F(ExportEndToEndTest, APathOfMalformedBytesShowsAQuestionMarkForEach) {
    // The bytes C0 AE stand here twice, so the expected text has four question marks between x and
    // y. The last escape ends by itself before y, which is not a hex digit.
    const std::string folder = stores.file("x\xC0\xAE\xC0\xAEy/");
    const std::string folderText = stores.path() + "x????y/";
    std::filesystem::create_directory(folder);
    support::writeDemoDatabase(folder + "Demo-Haus.db");
    ASSERT_NO_FATAL_FAILURE(open(folder + "Demo-Haus.db"));
    TZQ_ListItem project = databaseEntry(support::DemoDatabaseProjectId, support::DemoProjectName);
    std::string message;

    // Only the displayed text is changed. The database is read and the export written under the
    // raw bytes of the folder's name.
    ASSERT_TRUE(exportTo(folder + "Demo-Haus.kvraL", true, project, message));
    EXPECT_NE(support::readFile(folder + "Demo-Haus.kvraL")
                  .find("\r\n--ETS Database file name: `" + folderText + "Demo-Haus.db`\r\n"),
              std::string::npos);

    // The missing subfolder makes this export fail, which brings the path into the log.
    EXPECT_FALSE(exportTo(folder + "missing/Demo-Haus.kvraL", true, project, message));
    EXPECT_NE(logText().find("The export file \"" + folderText + "missing/Demo-Haus.kvraL\""),
              std::string::npos)
        << logText();
    // A decoder that accepts the overlong form turns C0 AE into 2E, a dot, and the pair into "..".
    // No such text may appear anywhere in the log.
    EXPECT_EQ(logText().find(".."), std::string::npos) << logText();
}

// Exports two different archives one after the other with the same data module. The second file
// must hold its own single object and none of the demo house's.
TEST_F(ExportEndToEndTest, TwoArchiveExportsEachHoldOnlyTheirOwnObjects) {
    support::writeDemoArchive(stores.file("Demo-Haus.knxproj"));
    ASSERT_NO_FATAL_FAILURE(open(stores.file("Demo-Haus.knxproj")));
    TZQ_ListItem house = archiveEntry(support::DemoProjectId, support::DemoProjectName);
    std::string message;
    ASSERT_TRUE(exportTo(stores.file("Demo-Haus.kvraL"), true, house, message));

    support::ArchiveBuilder shed("P-0C02", "Gartenhaus");
    shed.addApplication("M-0083_A-0A09-10-0001",
                        element("ComObjectTable", {},
                                element("ComObject", {{"Id", "M-0083_A-0A09-10-0001_O-0"},
                                                      {"Name", "Gartenlicht"},
                                                      {"Number", "0"},
                                                      {"ObjectSize", "1 Bit"}})) +
                            "<ComObjectRefs>" +
                            element("ComObjectRef", {{"Id", "M-0083_A-0A09-10-0001_O-0_R-1"},
                                                     {"RefId", "M-0083_A-0A09-10-0001_O-0"}}) +
                            "</ComObjectRefs>");
    shed.topology =
        element("Area", {{"Address", "1"}},
                element("Line", {{"Address", "1"}},
                        element("DeviceInstance",
                                {{"Address", "1"}, {"Description", "Schaltaktor Gartenhaus"}},
                                element("ComObjectInstanceRefs", {},
                                        element("ComObjectInstanceRef",
                                                {{"RefId", "M-0083_A-0A09-10-0001_O-0_R-1"}},
                                                support::connectors({"P-0C02-0_GA-1"}))))));
    shed.groupAddresses = support::groupRange(
        1, support::groupRange(1, support::groupAddress("P-0C02-0_GA-1", 1, "Gartenlicht")));
    shed.writeKnxproj(stores.file("Gartenhaus.knxproj"));
    ASSERT_NO_FATAL_FAILURE(open(stores.file("Gartenhaus.knxproj")));
    TZQ_ListItem garden = archiveEntry("P-0C02", "Gartenhaus");
    ASSERT_TRUE(exportTo(stores.file("Gartenhaus.kvraL"), true, garden, message)) << logText();

    const std::string written = support::readFile(stores.file("Gartenhaus.kvraL"));
    EXPECT_EQ(countOf(written, "INSERT INTO KVRAD_EIB_IMPORT_COMMOBJECT"), 1) << written;
    // The last field is the group linked by the connector: address 1 in three levels is 0/0/1.
    EXPECT_NE(written.find("VALUES( '1','1','0','Gartenlicht','','0','1','1','1','0/0/1' );"),
              std::string::npos)
        << written;
    EXPECT_TRUE(messageBoxes.empty());
}

// An export that stops in the driver's guard keeps what it read of the application files; the
// next export, of another archive using the same application, must read that archive's file.
TEST_F(ExportEndToEndTest, AStoppedExportLeavesNoApplicationFileForTheNext) {
    // Both archives must use this same id, or the second export would have no reason to meet the
    // file read by the first.
    const std::string application = "M-0083_A-0A01-10-1F2E";
    support::writeDemoArchive(stores.file("Demo-Haus.knxproj"));
    ASSERT_NO_FATAL_FAILURE(open(stores.file("Demo-Haus.knxproj")));
    TZQ_ListItem house = archiveEntry(support::DemoProjectId, support::DemoProjectName);
    std::string message;
    EXPECT_FALSE(exportFillingTheDiskAfterTheHeader(stores.file("full.kvraL"), house, message));
    // These two checks secure the starting point: the stopped export did read the file and still
    // holds it. Without them the test could pass with nothing left over.
    ASSERT_TRUE(dm().ManufacturerFiles);
    ASSERT_EQ(dm().ManufacturerFiles->count(application), 1u);

    support::ArchiveBuilder shed("P-0C02", "Gartenhaus");
    shed.addApplication(
        application,
        element("ComObjectTable", {},
                element("ComObject",
                        {{"Id", application + "_O-0"}, {"Name", "Gartenlicht"}, {"Number", "0"}})) +
            "<ComObjectRefs>" + element("ComObjectRef", {{"Id", application + "_O-0_R-1"}}) +
            "</ComObjectRefs>");
    shed.topology = element("Area", {{"Address", "1"}},
                            element("Line", {{"Address", "1"}},
                                    element("DeviceInstance", {{"Address", "1"}},
                                            element("ComObjectInstanceRefs", {},
                                                    element("ComObjectInstanceRef",
                                                            {{"RefId", application + "_O-0_R-1"}},
                                                            support::connectors({}))))));
    shed.writeKnxproj(stores.file("Gartenhaus.knxproj"));
    ASSERT_NO_FATAL_FAILURE(open(stores.file("Gartenhaus.knxproj")));
    TZQ_ListItem garden = archiveEntry("P-0C02", "Gartenhaus");
    ASSERT_TRUE(exportTo(stores.file("Gartenhaus.kvraL"), true, garden, message)) << logText();

    const std::string written = support::readFile(stores.file("Gartenhaus.kvraL"));
    // The name Gartenlicht comes from the shed's own application file, so the row proves that this
    // file was read. The group list is empty because the object has no connectors.
    EXPECT_NE(written.find("VALUES( '1','1','0','Gartenlicht','','0','1','1','','' );"),
              std::string::npos)
        << written;
}

TEST_F(ExportEndToEndTest, TargetThatCannotBeCreatedIsAFailure) {
    support::writeDemoDatabase(stores.file("Demo-Haus.db"));
    ASSERT_NO_FATAL_FAILURE(open(stores.file("Demo-Haus.db")));
    // The parent folder does not exist, and the export is expected to fail rather than create it.
    const std::string target = stores.file("no such folder/Demo-Haus.kvraL");
    TZQ_ListItem project = databaseEntry(support::DemoDatabaseProjectId, support::DemoProjectName);

    std::string message;
    EXPECT_FALSE(exportTo(target, true, project, message));

    EXPECT_FALSE(platform::fileExists(target));
    // The reason is found in the log and the box points there; message stays empty, in contrast to
    // an export whose queries fail.
    EXPECT_EQ(message, "");
    EXPECT_NE(logText().find(target), std::string::npos) << logText();
    expectIncompleteExportBox();
}

// A section line the driver writes itself fails to append.
TEST_F(ExportEndToEndTest, ErrorReachingTheDriverIsLoggedWithoutBoxAndKeepsTheArchive) {
    support::writeDemoArchive(stores.file("Demo-Haus.knxproj"));
    ASSERT_NO_FATAL_FAILURE(open(stores.file("Demo-Haus.knxproj")));
    TZQ_ListItem project = archiveEntry(support::DemoProjectId, support::DemoProjectName);

    std::string message;
    EXPECT_FALSE(exportFillingTheDiskAfterTheHeader(stores.file("full.kvraL"), project, message));

    // The partial file is not removed. It ends exactly where the limit was reached, after the
    // header.
    EXPECT_EQ(support::readFile(stores.file("full.kvraL")), demoArchiveHeader());
    EXPECT_EQ(message, "");
    EXPECT_TRUE(messageBoxes.empty());
    const std::string log = logText();
    EXPECT_NE(log.find("@@Module: \"UnitDM\""), std::string::npos) << log;
    EXPECT_NE(log.find("@@Procedure: \"Export2KvraFile\""), std::string::npos) << log;
    // The XML and the unpacked folder are still there, which the second export below depends on.
    EXPECT_TRUE(dm().MasterXml);
    EXPECT_TRUE(platform::directoryExists(dm().ProjectsFolder));
    EXPECT_EQ(dm().CurrentProject, nullptr);

    // The archive is still open; an export from it holds this export's objects only.
    ASSERT_TRUE(exportTo(stores.file("Demo-Haus.kvraL"), true, project, message));
    EXPECT_EQ(support::readFile(stores.file("Demo-Haus.kvraL")), demoArchiveExport());
}

TEST_F(ExportEndToEndTest, ArchiveExportWithoutProjectEntryFailsInTheGuard) {
    support::writeDemoArchive(stores.file("Demo-Haus.knxproj"));
    ASSERT_NO_FATAL_FAILURE(open(stores.file("Demo-Haus.knxproj")));
    // The target is set by hand and the export called directly, because exportTo always passes an
    // entry.
    dm().ExportFileName = stores.file("Demo-Haus.kvraL");

    std::string message;
    // A database could be exported by its number, but an archive needs the entry. Without it the
    // call ends in the driver's guard: the log names the procedure, no box appears and the target
    // is not created.
    EXPECT_FALSE(dm().Export2KvraFile(0, "Demo-Haus", true, message, nullptr));

    EXPECT_TRUE(messageBoxes.empty());
    EXPECT_NE(logText().find("@@Procedure: \"Export2KvraFile\""), std::string::npos);
    EXPECT_FALSE(platform::fileExists(dm().ExportFileName));
}

// How the layouts of later ETS versions come out, as the README's list of what is not read says.
struct LayoutCase {
    const char* name;
    bool linksAttribute;  // the object's groups in a Links attribute, as ETS 5.7 and later write
    bool segment;         // devices inside a Segment of their line, as ETS 6 writes them
    int rangeLevels;      // ranges above each group address: 2 three-level, 1 two-level, 0 free
    // The expected numbers of INSERT lines, for groups here and for objects in the next field.
    int groupRows;
    int objectRows;
    const char* objectGroups;  // the object row's group list
};

class ArchiveLayoutTest : public ExportEndToEndTest,
                          public ::testing::WithParamInterface<LayoutCase> {};

// Builds one device with one object linked to one group address, laid out as the case asks, and
// counts the rows that come out. The device row is expected in each case; groups and objects
// depend on the layout.
TEST_P(ArchiveLayoutTest, ReadsWhatItsReadersKnow) {
    const LayoutCase& c = GetParam();
    const std::string app = "M-0083_A-0A09-10-0001";
    support::ArchiveBuilder archive("P-0C03", "Werkstatt");
    archive.masterData = element("Manufacturers", {},
                                 element("Manufacturer", {{"Id", "M-0083"}, {"Name", "Lumetra"}}));
    archive.addApplication(
        app, element("ComObjectTable", {},
                     element("ComObject", {{"Id", app + "_O-0"},
                                           {"Name", "Licht"},
                                           {"Number", "0"},
                                           {"ObjectSize", "1 Bit"}})) +
                 "<ComObjectRefs>" +
                 element("ComObjectRef", {{"Id", app + "_O-0_R-1"}, {"RefId", app + "_O-0"}}) +
                 "</ComObjectRefs>");
    // The two forms differ in their ids as well: with Links they are short, "O-0_R-1" and "GA-1",
    // while the connector form spells out the application and project in front.
    const std::string reference =
        c.linksAttribute
            ? element("ComObjectInstanceRef", {{"RefId", "O-0_R-1"}, {"Links", "GA-1"}})
            : element("ComObjectInstanceRef", {{"RefId", app + "_O-0_R-1"}},
                      support::connectors({"P-0C03-0_GA-1"}));
    std::string device =
        element("DeviceInstance",
                {{"Address", "1"}, {"Description", "Aktor"}, {"ProductRefId", "M-0083_H-1_P-1"}},
                element("ComObjectInstanceRefs", {}, reference));
    if (c.segment) device = element("Segment", {{"Id", "P-0C03-0_S-1"}, {"Number", "0"}}, device);
    archive.topology =
        element("Area", {{"Address", "1"}}, element("Line", {{"Address", "1"}}, device));
    std::string groups = support::groupAddress("P-0C03-0_GA-1", 1, "Licht");
    // Each turn wraps one more range around the address: with 2 it lies in a range within a range,
    // with 0 directly under GroupRanges.
    for (int level = 0; level < c.rangeLevels; ++level) groups = support::groupRange(1, groups);
    archive.groupAddresses = "<GroupRanges>" + groups + "</GroupRanges>";
    archive.writeKnxproj(stores.file("Werkstatt.knxproj"));
    ASSERT_NO_FATAL_FAILURE(open(stores.file("Werkstatt.knxproj")));
    TZQ_ListItem project = archiveEntry("P-0C03", "Werkstatt");

    std::string message;
    // The export succeeds even where the layout leaves out rows, and the log stays empty. A device
    // with no object references at all, by contrast, makes an export fail.
    ASSERT_TRUE(exportTo(stores.file("Werkstatt.kvraL"), true, project, message)) << logText();

    const std::string written = support::readFile(stores.file("Werkstatt.kvraL"));
    EXPECT_EQ(countOf(written, "INSERT INTO KVRAD_EIB_IMPORT_DEVICE"), 1) << written;
    EXPECT_NE(written.find("VALUES( '1', '1.1.1', 'Aktor', 'Lumetra' );"), std::string::npos);
    EXPECT_EQ(countOf(written, "INSERT INTO KVRAD_EIB_IMPORT_EIBGROUP"), c.groupRows) << written;
    EXPECT_EQ(countOf(written, "INSERT INTO KVRAD_EIB_IMPORT_COMMOBJECT"), c.objectRows) << written;
    // The row ends with the object's group list, so an empty objectGroups checks that the object
    // is written without any group.
    if (c.objectRows > 0) {
        EXPECT_NE(written.find(std::string("'1','1','1','") + c.objectGroups + "' );"),
                  std::string::npos)
            << written;
    }
    EXPECT_TRUE(messageBoxes.empty());
    EXPECT_EQ(logText(), "");
}

// Segments change nothing in the result. With the Links attribute neither the object nor its group
// is written. With fewer than two range levels the object row remains but its group list is empty,
// and the group row is missing.
INSTANTIATE_TEST_SUITE_P(
    LaterEtsVersions, ArchiveLayoutTest,
    ::testing::Values(LayoutCase{"ConnectorsThreeLevels", false, false, 2, 1, 1, "0/0/1"},
                      LayoutCase{"DevicesInSegments", false, true, 2, 1, 1, "0/0/1"},
                      LayoutCase{"LinksAttribute", true, false, 2, 0, 0, ""},
                      LayoutCase{"LinksAttributeInSegments", true, true, 2, 0, 0, ""},
                      LayoutCase{"TwoLevelRanges", false, false, 1, 0, 1, ""},
                      LayoutCase{"FreeAddresses", false, false, 0, 0, 1, ""}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

}  // namespace
