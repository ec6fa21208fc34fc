/*
 * Checks the log file that a TZQ_File_Logger writes, by reading it back from disk after the Log
 * calls. The fixture fixes the clock and the locale, on which the expected texts depend, and
 * points the logger at a temporary folder. The first successful Log settles the file's name and
 * later ones append to that file, so fields such as FileMode are set before it. Failures are
 * expected as std::runtime_error, and the tests then look at what is left on disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/UnitLogger.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

namespace {

// The one-digit month, day, hour and minute show where zeros are added: mode 0 writes
// 2009_3_7_9_5_0, mode 1 writes 2009_03_07.
const platform::DateTime March7 = {2009, 3, 7, 9, 5, 0};
// As wide as the stamp "07/03/2009 09:05.00 - ": 10 characters of date, a space, 8 of time and 3
// for the dash with its spaces make 22.
const std::string Indent(22, ' ');

class UnitLoggerTest : public ::testing::Test {
protected:
    UnitLoggerTest() {
        platform::setFixedTime(March7);
        platform::setLocaleForTesting("en_US");
        // Mode 2 names the file by year and month, which is why the tests below look for
        // 2009_03.txt.
        logger.FileMode = 2;
        logger.SetLogFolder(folder.path());
    }
    // The clock and the locale are set outside the logger, so without this reset later tests would
    // go on running with the fixed values.
    ~UnitLoggerTest() override {
        platform::setFixedTime(std::nullopt);
        platform::setLocaleForTesting(std::nullopt);
    }

    // Declared before the logger, so the logger is destroyed first, while its folder still exists.
    support::TempDir folder;
    TZQ_File_Logger logger;
};

TEST_F(UnitLoggerTest, FileNameFollowsTheFileMode) {
    const std::pair<std::uint8_t, std::string> cases[] = {
        {0, "2009_3_7_9_5_0.txt"}, {1, "2009_03_07.txt"}, {2, "2009_03.txt"}};
    for (const auto& [mode, name] : cases) {
        // Each mode needs a new logger, because one that has written keeps its first file name.
        TZQ_File_Logger fresh;
        fresh.FileMode = mode;
        fresh.FilePrefix = "run_";
        fresh.SetLogFolder(folder.path());
        fresh.Log("x");
        EXPECT_EQ(fresh.FileName, "run_" + name) << int(mode);
        EXPECT_EQ(fresh.FullFileName, folder.path() + "run_" + name);
        EXPECT_TRUE(fresh.Initialized);
    }
}

struct Entry {
    const char* message;
    std::string written;  // after "07/03/2009 09:05.00 - "
};

class UnitLoggerEntryTest : public UnitLoggerTest, public ::testing::WithParamInterface<Entry> {};

// Only the pair CR LF starts a continuation line; a lone CR or LF passes through without an
// indent. A message ending in CR LF still gets the 22 spaces, followed by the entry's own line
// end.
TEST_P(UnitLoggerEntryTest, IndentsContinuationLinesOnly) {
    logger.Log(GetParam().message);
    EXPECT_EQ(support::readFile(logger.FullFileName),
              "07/03/2009 09:05.00 - " + GetParam().written + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Messages, UnitLoggerEntryTest,
    ::testing::Values(Entry{"one line", "one line"}, Entry{"a\r\nb", "a\r\n" + Indent + "b"},
                      Entry{"ends\r\n", "ends\r\n" + Indent},
                      Entry{"lone\rCR and\nLF", "lone\rCR and\nLF"},
                      Entry{"\r\n\r\nx", "\r\n" + Indent + "\r\n" + Indent + "x"}));

// The locale changes the date's separator, not its order: the day comes first under en_US as well.
TEST_F(UnitLoggerTest, StampUsesTheRegionalSeparators) {
    platform::setLocaleForTesting("de_DE");
    platform::setFixedTime(platform::DateTime{2010, 12, 31, 23, 59, 58});
    logger.Log("x");
    EXPECT_EQ(support::readFile(logger.FullFileName), "31.12.2010 23:59.58 - x\r\n");
}

TEST_F(UnitLoggerTest, WithoutTimeStampTheMessageStandsAlone) {
    logger.WithTimeStamp = false;
    logger.Log("a\r\nb");
    // The indent stays 22 wide even though no stamp stands above it.
    EXPECT_EQ(support::readFile(logger.FullFileName), "a\r\n" + Indent + "b\r\n");
}

TEST_F(UnitLoggerTest, RunKeepsItsFirstFileAndAppends) {
    support::writeFile(folder.file("2009_03.txt"), "earlier run\r\n");
    logger.Log("first");
    // A new logger would now choose 2009_04.txt. This one keeps the March file, while the stamp of
    // the second entry follows the clock.
    platform::setFixedTime(platform::DateTime{2009, 4, 1, 0, 0, 1});
    logger.Log("second");
    EXPECT_EQ(logger.FileName, "2009_03.txt");
    EXPECT_FALSE(std::filesystem::exists(folder.file("2009_04.txt")));
    EXPECT_EQ(support::readFile(folder.file("2009_03.txt")),
              "earlier run\r\n07/03/2009 09:05.00 - first\r\n01/04/2009 00:00.01 - second\r\n");
}

TEST_F(UnitLoggerTest, DeletedFileIsCreatedAgain) {
    logger.Log("first");
    // The logger is already initialized here, so the second Log has to cope with a file that has
    // gone.
    std::filesystem::remove(logger.FullFileName);
    logger.Log("second");
    EXPECT_EQ(support::readFile(logger.FullFileName), "07/03/2009 09:05.00 - second\r\n");
}

TEST_F(UnitLoggerTest, MissingOrEmptyFolderGivesTemp) {
    support::TempDir temp;
    support::ScopedEnvironment setTemp("TEMP", temp.path());
    for (const std::string& folderName : {folder.file("missing/"), std::string()}) {
        logger.SetLogFolder(folderName);
        EXPECT_EQ(logger.LogFolder, temp.path()) << folderName;
    }
    // The path without its last character, the separator, which the logger is expected to put
    // back.
    logger.SetLogFolder(folder.path().substr(0, folder.path().size() - 1));
    EXPECT_EQ(logger.LogFolder, folder.path());
}

TEST_F(UnitLoggerTest, WithoutTempGivesTheSystemsTemporaryFolder) {
    support::ScopedEnvironment setTemp("TEMP", std::string());
    // A TMPDIR from the surroundings of the test run could name another folder than the /tmp/
    // expected below.
    support::ScopedEnvironment noTmpdir("TMPDIR", std::nullopt);
    logger.SetLogFolder("");
    EXPECT_EQ(logger.LogFolder, "/tmp/");
}

TEST_F(UnitLoggerTest, FileThatCannotBeCreatedRaisesAndStaysUninitialized) {
    std::filesystem::create_directory(folder.file("2009_03.txt"));  // a folder in its place
    try {
        logger.Log("lost");
        FAIL() << "no failure";
    } catch (const std::runtime_error& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "Could not create log file " + folder.file("2009_03.txt"));
    }
    // Staying uninitialized lets a later Log try again, which succeeds once the folder is out of
    // the way. The lost entry is not written then.
    EXPECT_FALSE(logger.Initialized);
    // What a box that sends the user to the log names.
    EXPECT_EQ(logger.FullFileName, folder.file("2009_03.txt"));
    std::filesystem::remove(folder.file("2009_03.txt"));
    logger.Log("next");
    EXPECT_EQ(support::readFile(folder.file("2009_03.txt")), "07/03/2009 09:05.00 - next\r\n");
}

TEST_F(UnitLoggerTest, FailedWriteRaises) {
    logger.Log("first");
    // Linux fails writes to this device as if the disk were full. The path changes after the first
    // entry, so the failure meets a logger that is already initialized.
    logger.FullFileName = "/dev/full";
    EXPECT_THROW(logger.Log("no room"), std::runtime_error);
}

TEST_F(UnitLoggerTest, ANewFileIsTheUsersAlone) {
    logger.Log("x");
    // The mask drops special bits such as set-user-ID, leaving the ordinary permissions, which
    // must be exactly 0600.
    EXPECT_EQ(
        std::filesystem::status(logger.FullFileName).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// The log's folder may be TEMP, where others can plant what they like at its predictable name.
TEST_F(UnitLoggerTest, WhatIsPlantedAtTheNameIsNeverWritten) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> plant;
        // Tells whether the logger has written its file before the plant, which decides between
        // the "create" and the "open" failure text.
        bool afterFirstEntry;
        std::string failure;  // "{path}" stands for the log file's path
    };
    const std::string victim = folder.file("victim.txt");
    // The text about symbolic links is the system's message for ELOOP. Opening a FIFO for writing
    // normally waits for a reader, so the logger has to fail here without blocking.
    const Case cases[] = {
        {"a link", [&](const std::string& path) { fs::create_symlink(victim, path); }, false,
         "Could not create log file {path}"},
        {"a link in place of the file",
         [&](const std::string& path) {
             // The log file must go first, since create_symlink fails when the name exists.
             fs::remove(path);
             fs::create_symlink(victim, path);
         },
         true, "Could not open log file {path}: Too many levels of symbolic links"},
        {"a FIFO", [&](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         false, "Could not create log file {path}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::writeFile(victim, "VICTIM DATA\r\n");
        const std::string path = folder.file("2009_03.txt");
        TZQ_File_Logger fresh;
        fresh.FileMode = 2;
        fresh.SetLogFolder(folder.path());
        if (c.afterFirstEntry) fresh.Log("first");
        c.plant(path);
        try {
            fresh.Log("planted");
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& failure) {
            std::string expected = c.failure;
            expected.replace(expected.find("{path}"), 6, path);
            EXPECT_EQ(std::string(failure.what()), expected);
        }
        EXPECT_EQ(support::readFile(victim), "VICTIM DATA\r\n");
        // Removes the link itself and not the victim it points to, which frees the name for the
        // next case.
        fs::remove(path);
    }
}

}  // namespace
