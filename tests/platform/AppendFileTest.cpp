#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/AppendFile.h"
#include "platform/FileSystem.h"
#include "platform/SharedReadFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ForeignWriteLock.h"
#include "tests/support/TempDir.h"

namespace {

class AppendFileTest : public ::testing::Test {
protected:
    // Another program's file takes the name by a rename, as editors save.
    void renameOver(const std::string& path) const {
        support::writeFile(dir.file("other"), "OTHER\r\n");
        std::filesystem::rename(dir.file("other"), path);
    }

    // Makes the file, in a folder of its own, and writes its first line.
    static void startWriting(platform::AppendFile& file) {
        support::writeFile(file.path(), "");
        file.createEmpty();
        file.append("one\r\n");
    }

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
        {"append to a device", "/dev/full", append, EINVAL},
        {"create over a device", "/dev/null", create, EINVAL},
        {"append to a full disk", dir.file("full.kvra"),
         [&](platform::AppendFile& file) {
             file.createEmpty();
             const support::FileSizeLimit limit(2);
             EXPECT_EQ(failureOf([&] { append(file); }), EFBIG);
             file.append("");
             file.append("x\r\n");
         },
         EFBIG},
    };
    for (const Case& c : cases) {
        platform::AppendFile file(c.path);
        EXPECT_EQ(failureOf([&] { c.operation(file); }), c.error) << c.what;
    }
}

TEST_F(AppendFileTest, ANameThatNoLongerLeadsToTheFileIsNeverWrittenThrough) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        // Replaces the file at path; gives the file whose bytes must stay, "" for none.
        std::function<std::string(const std::string& path)> replace;
        int error;
    };
    const Case cases[] = {
        {"a file renamed over the name",
         [&](const std::string& path) {
             renameOver(path);
             return path;
         },
         ESTALE},
        {"a link renamed over the name",
         [&](const std::string& path) {
             support::writeFile(dir.file("victim"), "VICTIM\r\n");
             fs::create_symlink(dir.file("victim"), dir.file("link"));
             fs::rename(dir.file("link"), path);
             return dir.file("victim");
         },
         ELOOP},
        {"its folder replaced by another",
         [&](const std::string& path) {
             fs::rename(dir.file("sub"), dir.file("moved"));
             support::writeFile(path, "OTHER\r\n");
             return path;
         },
         ESTALE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("sub/out.kvra");
        platform::AppendFile file(path);
        startWriting(file);
        const std::string kept = c.replace(path);
        const std::string keptBytes = support::readFile(kept);
        EXPECT_EQ(failureOf([&] { file.append("two\r\n"); }), c.error);
        EXPECT_THROW(file.append("three\r\n"), platform::FileTakenOver);
        // Opened again after a close, it is still not this writer's file.
        file.close();
        EXPECT_EQ(failureOf([&] { file.append("four\r\n"); }), c.error);
        EXPECT_EQ(support::readFile(kept), keptBytes);
        fs::remove_all(dir.file("sub"));
        fs::remove_all(dir.file("moved"));
    }
}

// A folder of the path that is a symbolic link: leading it elsewhere, or moving the folder it
// led to, stops the very next line as a replaced name does.
TEST_F(AppendFileTest, AFolderLinkLedElsewhereStopsTheNextLine) {
    namespace fs = std::filesystem;
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"the link replaced by one to another folder",
         [&] {
             fs::create_symlink(dir.file("other"), dir.file("relinked"));
             fs::rename(dir.file("relinked"), dir.file("via"));
         }},
        {"the folder it leads to moved, another in its place",
         [&] {
             fs::rename(dir.file("real"), dir.file("moved"));
             fs::rename(dir.file("other"), dir.file("real"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        support::writeFile(dir.file("other/out.kvra"), "OTHER\r\n");
        fs::create_directories(dir.file("real"));
        fs::create_symlink(dir.file("real"), dir.file("via"));
        platform::AppendFile file(dir.file("via/out.kvra"));
        startWriting(file);
        c.change();
        EXPECT_EQ(failureOf([&] { file.append("two\r\n"); }), ESTALE);
        EXPECT_EQ(support::readFile(dir.file("via/out.kvra")), "OTHER\r\n");
        file.close();
        for (const char* name : {"via", "real", "other", "moved"}) fs::remove_all(dir.file(name));
    }
}

// What happens to the name after the last line still fails the close, so that no export is
// reported for a file that is no longer at its name. A second name for the file is harmless,
// until the first goes.
TEST_F(AppendFileTest, ANameTakenAfterTheLastAppendFailsTheClose) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> change;
        int error;
    };
    const Case cases[] = {
        {"a file renamed over the name", [&](const std::string& path) { renameOver(path); },
         ESTALE},
        {"the name removed", [](const std::string& path) { fs::remove(path); }, ENOENT},
        {"a link to the file renamed over the name",
         [&](const std::string& path) {
             fs::create_hard_link(path, dir.file("second"));
             fs::create_symlink(dir.file("second"), dir.file("link"));
             fs::rename(dir.file("link"), path);
         },
         ELOOP},
        {"its folder moved",
         [&](const std::string&) { fs::rename(dir.file("sub"), dir.file("moved")); }, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("sub/out.kvra");
        platform::AppendFile file(path);
        startWriting(file);
        fs::create_hard_link(path, dir.file("kept"));
        file.append("two\r\n");
        c.change(path);
        EXPECT_EQ(failureOf([&] { file.close(); }), c.error);
        EXPECT_THROW(file.append("three\r\n"), platform::FileTakenOver);
        EXPECT_EQ(support::readFile(dir.file("kept")), "one\r\ntwo\r\n");
        for (const char* name : {"sub", "moved", "kept", "second"}) fs::remove_all(dir.file(name));
    }
}

TEST_F(AppendFileTest, AFileAnotherWriterHoldsIsNeitherEmptiedNorWritten) {
    const std::string path = dir.file("out.kvra");
    platform::AppendFile first(path);
    first.createEmpty();
    first.append("first\r\n");
    platform::AppendFile second(path);
    EXPECT_EQ(failureOf([&] { second.createEmpty(); }), platform::ERROR_SHARING_VIOLATION);
    EXPECT_THROW(second.createEmpty(), platform::FileTakenOver);
    EXPECT_EQ(support::readFile(path), "first\r\n");

    // Once the first has let go, the file is the second's to empty.
    first.close();
    second.createEmpty();
    EXPECT_EQ(support::readFile(path), "");
    second.close();

    // A program that locks with fcntl holds it just as well.
    support::writeFile(path, "held\r\n");
    {
        support::ForeignWriteLock lock(path);
        platform::AppendFile third(path);
        EXPECT_EQ(failureOf([&] { third.createEmpty(); }), platform::ERROR_SHARING_VIOLATION);
        EXPECT_EQ(support::readFile(path), "held\r\n");
    }

    // A link at the name is not followed when the file is made.
    support::writeFile(dir.file("victim"), "VICTIM\r\n");
    std::filesystem::create_symlink(dir.file("victim"), dir.file("link.kvra"));
    platform::AppendFile linked(dir.file("link.kvra"));
    EXPECT_EQ(failureOf([&] { linked.createEmpty(); }), ELOOP);
    EXPECT_EQ(support::readFile(dir.file("victim")), "VICTIM\r\n");
}

}  // namespace
