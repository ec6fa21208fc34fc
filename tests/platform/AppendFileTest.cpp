#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "platform/AppendFile.h"
#include "platform/FileSystem.h"
#include "platform/SharedReadFile.h"
#include "tests/support/TempDir.h"

namespace {

class AppendFileTest : public ::testing::Test {
protected:
    support::TempDir dir;
};

int failureOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const platform::EInOutError& failure) {
        EXPECT_EQ(failure.what(), "I/O error " + std::to_string(failure.ErrorCode));
        return failure.ErrorCode;
    }
    return 0;
}

TEST_F(AppendFileTest, AppendsBytesAsGivenAfterWhatIsThere) {
    const std::string path = dir.file("out.kvra");
    platform::createEmptyFile(path);
    EXPECT_EQ(support::readFile(path), "");
    platform::appendToFile(path, "first\r\n");
    platform::appendToFile(path, "");
    platform::appendToFile(path, std::string("nul \0 and \xE8\r\n", 13));
    EXPECT_EQ(support::readFile(path), std::string("first\r\nnul \0 and \xE8\r\n", 20));

    platform::createEmptyFile(path);
    EXPECT_EQ(support::readFile(path), "");
    platform::appendToFile(path, "again\r\n");
    EXPECT_EQ(support::readFile(path), "again\r\n");
}

TEST_F(AppendFileTest, AFileThatHasGoneIsNotMadeAgain) {
    const std::string path = dir.file("gone.kvra");
    EXPECT_EQ(failureOf([&] { platform::appendToFile(path, "line\r\n"); }), ENOENT);
    EXPECT_FALSE(platform::fileExists(path));
}

TEST_F(AppendFileTest, FailuresCarryTheSystemErrorNumber) {
    struct Case {
        const char* what;
        std::function<void()> operation;
        int error;
    };
    const Case cases[] = {
        {"create in a missing folder",
         [&] { platform::createEmptyFile(dir.file("missing/out.kvra")); }, ENOENT},
        {"create over a folder", [&] { platform::createEmptyFile(dir.path()); }, EISDIR},
        {"append to a folder", [&] { platform::appendToFile(dir.path(), "x"); }, EISDIR},
        {"append to a full device", [] { platform::appendToFile("/dev/full", "x\r\n"); }, ENOSPC},
    };
    for (const Case& c : cases) EXPECT_EQ(failureOf(c.operation), c.error) << c.what;
}

}  // namespace
