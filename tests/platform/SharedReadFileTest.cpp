#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/SharedReadFile.h"
#include "tests/support/ForeignWriteLock.h"
#include "tests/support/TempDir.h"

namespace {

int openingError(const std::string& path) {
    try {
        platform::SharedReadFile file(path);
    } catch (const platform::EInOutError& failure) {
        EXPECT_EQ(failure.what(), "I/O error " + std::to_string(failure.ErrorCode));
        return failure.ErrorCode;
    }
    return 0;
}

TEST(SharedReadFileTest, ReadsTheWholeFile) {
    support::TempDir dir;
    support::writeFile(dir.file("db"), "abc");
    platform::SharedReadFile file(dir.file("db"));
    char buffer[8];
    ASSERT_EQ(file.read(buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(file.read(buffer, sizeof buffer), 0u);
}

TEST(SharedReadFileTest, AFileLockedForWritingIsASharingViolation) {
    support::TempDir dir;
    support::writeFile(dir.file("db"), "abc");
    {
        support::ForeignWriteLock lock(dir.file("db"));
        EXPECT_EQ(openingError(dir.file("db")), platform::ERROR_SHARING_VIOLATION);
    }
    EXPECT_EQ(openingError(dir.file("db")), 0);
}

TEST(SharedReadFileTest, OtherFailuresCarryTheSystemErrorNumber) {
    support::TempDir dir;
    EXPECT_EQ(openingError(dir.file("missing")), ENOENT);
    platform::SharedReadFile folder(dir.path());
    char buffer[8];
    try {
        folder.read(buffer, sizeof buffer);
        FAIL() << "a folder was read";
    } catch (const platform::EInOutError& failure) {
        EXPECT_EQ(failure.ErrorCode, EISDIR);
    }
}

}  // namespace
