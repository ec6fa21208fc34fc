#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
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

TEST_F(AppendFileTest, EachAppendIsInTheFileWhenItReturns) {
    const std::string path = dir.file("out.kvra");
    support::writeFile(path, "old content\r\n");
    platform::AppendFile file(path);
    file.createEmpty();
    EXPECT_EQ(support::readFile(path), "");
    file.append("first\r\n");
    // Read by another open while the writer's descriptor stays open.
    EXPECT_EQ(support::readFile(path), "first\r\n");
    file.append("");
    file.append(std::string("nul \0 and \xE8\r\n", 13));
    EXPECT_EQ(support::readFile(path), std::string("first\r\nnul \0 and \xE8\r\n", 20));

    // Something else appending in between keeps its bytes; ours follow them.
    std::FILE* other = std::fopen(path.c_str(), "ab");
    ASSERT_NE(other, nullptr);
    std::fputs("foreign\r\n", other);
    std::fclose(other);
    file.append("last\r\n");
    EXPECT_EQ(support::readFile(path),
              std::string("first\r\nnul \0 and \xE8\r\nforeign\r\nlast\r\n", 35));
    file.close();

    platform::AppendFile again(path);
    again.createEmpty();
    again.append("again\r\n");
    EXPECT_EQ(support::readFile(path), "again\r\n");
}

TEST_F(AppendFileTest, AFileRemovedBetweenAppendsRaisesAndIsNotMadeAgain) {
    const std::string path = dir.file("gone.kvra");
    platform::AppendFile file(path);
    file.createEmpty();
    file.append("one\r\n");
    ASSERT_EQ(std::remove(path.c_str()), 0);
    EXPECT_EQ(failureOf([&] { file.append("two\r\n"); }), ENOENT);
    EXPECT_EQ(failureOf([&] { file.append("three\r\n"); }), ENOENT);
    EXPECT_FALSE(platform::fileExists(path));

    // A file that has taken the name since is another's: it is never written.
    support::writeFile(path, "new\r\n");
    EXPECT_EQ(failureOf([&] { file.append("four\r\n"); }), ESTALE);
    EXPECT_EQ(support::readFile(path), "new\r\n");

    platform::AppendFile never(dir.file("never.kvra"));
    EXPECT_EQ(failureOf([&] { never.append("line\r\n"); }), ENOENT);
    EXPECT_FALSE(platform::fileExists(dir.file("never.kvra")));
}

TEST_F(AppendFileTest, FailuresCarryTheSystemErrorNumber) {
    struct Case {
        const char* what;
        std::string path;
        std::function<void(platform::AppendFile&)> operation;
        int error;
    };
    const auto create = [](platform::AppendFile& file) { file.createEmpty(); };
    const auto append = [](platform::AppendFile& file) { file.append("x\r\n"); };
    const Case cases[] = {
        {"create in a missing folder", dir.file("missing/out.kvra"), create, ENOENT},
        {"create over a folder", dir.path(), create, EISDIR},
        {"append to a folder", dir.path(), append, EISDIR},
        {"append to a full device", "/dev/full", append, ENOSPC},
        {"append to a full device again", "/dev/full",
         [&](platform::AppendFile& file) {
             EXPECT_EQ(failureOf([&] { append(file); }), ENOSPC);
             append(file);
         },
         ENOSPC},
    };
    for (const Case& c : cases) {
        platform::AppendFile file(c.path);
        EXPECT_EQ(failureOf([&] { c.operation(file); }), c.error) << c.what;
    }
}

}  // namespace
