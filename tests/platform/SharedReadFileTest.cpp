/*
 * Opens files, links, a folder, a FIFO and a device through SharedReadFile and checks which
 * succeed and which error number the others give. Most tests go through openingError, which turns
 * the exception into its number and gives 0 for success.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/SharedReadFile.h"
#include "tests/support/ForeignWriteLock.h"
#include "tests/support/TempDir.h"

namespace {

// The file is closed again at once, as the object lives only inside the try block. On failure the
// message must agree with the number, as in "I/O error 2" for code 2.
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
    // The buffer is larger than the file, so the read returns 3 and not 8; the next one returns 0,
    // which marks the end.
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
    // With the lock gone the same file opens, so the violation came from the lock alone.
    EXPECT_EQ(openingError(dir.file("db")), 0);
}

TEST(SharedReadFileTest, OtherFailuresCarryTheSystemErrorNumber) {
    support::TempDir dir;
    EXPECT_EQ(openingError(dir.file("missing")), ENOENT);
}

// A FIFO without a writer would block the opening, a device never end: only regular files are
// read, and the others fail at once.
TEST(SharedReadFileTest, OnlyARegularFileOpens) {
    support::TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // The target of a link decides, not the link: this one fails like the FIFO, while the link to
    // a regular file below opens.
    ASSERT_EQ(symlink(dir.file("fifo").c_str(), dir.file("link").c_str()), 0);
    // A folder has an error number of its own; the other kinds share EINVAL.
    EXPECT_EQ(openingError(dir.path()), EISDIR);
    EXPECT_EQ(openingError(dir.file("fifo")), EINVAL);
    EXPECT_EQ(openingError(dir.file("link")), EINVAL);
    EXPECT_EQ(openingError("/dev/zero"), EINVAL);
    support::writeFile(dir.file("db"), "abc");
    ASSERT_EQ(symlink(dir.file("db").c_str(), dir.file("db-link").c_str()), 0);
    EXPECT_EQ(openingError(dir.file("db-link")), 0);
}

}  // namespace
