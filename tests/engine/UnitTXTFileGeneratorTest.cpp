/*
 * Checks how a TTXTFileGenerator writes an export line by line, reading the target back between
 * steps. The first WriteLine opens and empties the file, and later ones append, even after
 * CloseFile. If the file cannot be opened, OpenFile returns false or throws, whereas WriteLine
 * drops the line, counts it in DroppedLines and keeps the cause in DropReason. Losing a file that
 * was already begun raises from WriteLine instead.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "engine/UnitTXTFileGenerator.h"
#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"

namespace {

class UnitTXTFileGeneratorTest : public ::testing::Test {
protected:
    support::TempDir folder;
};

TEST_F(UnitTXTFileGeneratorTest, FirstLineEmptiesTheFileAndEachLineEndsWithCrLf) {
    const std::string path = folder.file("Home.kvraL");
    support::writeFile(path, "old content that must go\r\n");
    TTXTFileGenerator writer;
    writer.FullPath = path;
    writer.WriteLine("-- first");
    EXPECT_TRUE(writer.Opened);
    EXPECT_EQ(support::readFile(path), "-- first\r\n");
    writer.WriteLine("lone\rCR and lone\nLF");
    writer.WriteLine("");
    // The same letter in a one-byte encoding and in UTF-8: both must reach the file unchanged, so
    // no conversion takes place.
    writer.WriteLine("bytes as held: \xE8 \xC3\xA8");
    EXPECT_EQ(support::readFile(path),
              "-- first\r\nlone\rCR and lone\nLF\r\n\r\nbytes as held: \xE8 \xC3\xA8\r\n");
    // Only FullPath was set; the name was taken from it when the file was opened.
    EXPECT_EQ(writer.FileName, "Home.kvraL");
    EXPECT_EQ(writer.DroppedLines, 0);
    // A line after the close goes on appending to the same file.
    writer.CloseFile();
    writer.WriteLine("after close");
    EXPECT_EQ(
        support::readFile(path),
        "-- first\r\nlone\rCR and lone\nLF\r\n\r\nbytes as held: \xE8 \xC3\xA8\r\nafter close\r\n");

    // The next export, once this one has closed its file.
    writer.CloseFile();
    // A generator empties its file only at its first opening, so starting over takes a new one;
    // the old one would append again.
    TTXTFileGenerator second;
    second.FullPath = path;
    second.WriteLine("second export");
    EXPECT_EQ(support::readFile(path), "second export\r\n");
}

TEST_F(UnitTXTFileGeneratorTest, OpenFileSettlesPathAndName) {
    TTXTFileGenerator writer;
    // The name is cut after the last backslash, so a path in Windows form also gives Home.kvraL.
    writer.FullPath = folder.file("C:\\Exports\\Home.kvraL");
    EXPECT_TRUE(writer.OpenFile(true));
    EXPECT_EQ(writer.FileName, "Home.kvraL");

    // The other way to name the target: with Folder and FileName given, OpenFile joins them into
    // FullPath.
    TTXTFileGenerator fromFolder;
    fromFolder.Folder = folder.path();
    fromFolder.FileName = "Export.kvra";
    EXPECT_TRUE(fromFolder.OpenFile(true));
    EXPECT_EQ(fromFolder.FullPath, folder.file("Export.kvra"));
    EXPECT_TRUE(platform::fileExists(folder.file("Export.kvra")));

    // Without Overwrite an existing file keeps its content.
    support::writeFile(folder.file("Keep.kvra"), "kept\r\n");
    TTXTFileGenerator keeping;
    keeping.FullPath = folder.file("Keep.kvra");
    EXPECT_TRUE(keeping.OpenFile(false));
    EXPECT_EQ(support::readFile(folder.file("Keep.kvra")), "kept\r\n");
}

TEST_F(UnitTXTFileGeneratorTest, NoDestinationDropsLinesAndRecordsWhy) {
    struct Case {
        std::string folder;
        const char* message;
    };
    for (const Case& c : {Case{"", "Please insert a valid destination path !"},
                          Case{folder.file("missing/"),
                               "Destination folder doesn't exists or cannot be reached !"}}) {
        TTXTFileGenerator writer;
        writer.Folder = c.folder;
        writer.FileName = "Home.kvraL";
        // An unusable Folder is reported by the result and ErrorMessage, without an exception. The
        // lines that follow carry the same text as their DropReason.
        EXPECT_FALSE(writer.OpenFile(true));
        EXPECT_EQ(writer.ErrorMessage, c.message);
        writer.WriteLine("one");
        writer.WriteLine("two");
        EXPECT_FALSE(writer.Opened);
        EXPECT_EQ(writer.DroppedLines, 2);
        EXPECT_EQ(writer.DropReason, c.message);
    }
}

TEST_F(UnitTXTFileGeneratorTest, ATargetThatCannotBeCreatedDropsLinesUntilItCan) {
    const std::string path = folder.file("later/Home.kvraL");
    TTXTFileGenerator writer;
    writer.FullPath = path;
    // A missing folder inside FullPath throws, unlike the same fault in Folder, which makes
    // OpenFile return false.
    EXPECT_THROW(writer.OpenFile(true), std::runtime_error);
    EXPECT_FALSE(writer.Opened);

    EXPECT_NO_THROW(writer.WriteLine("dropped 1"));
    EXPECT_NO_THROW(writer.WriteLine("dropped 2"));
    EXPECT_FALSE(platform::fileExists(path));
    EXPECT_EQ(writer.DroppedLines, 2);
    // On Linux 2 is ENOENT, raised here because the folder "later" does not exist yet.
    EXPECT_EQ(writer.DropReason, "I/O error 2");

    // Once the obstacle has gone the next line creates the file.
    ASSERT_TRUE(platform::createDirectory(folder.file("later")));
    writer.WriteLine("written");
    EXPECT_EQ(support::readFile(path), "written\r\n");
    // Dropped lines are not kept for later: the file holds only the new line, and the count still
    // tells of the two that were lost.
    EXPECT_EQ(writer.DroppedLines, 2);
}

TEST_F(UnitTXTFileGeneratorTest, AFileRemovedBetweenLinesRaisesAndIsNotMadeAgain) {
    const std::string path = folder.file("Home.kvra");
    TTXTFileGenerator writer;
    writer.FullPath = path;
    writer.WriteLine("# first");
    ASSERT_EQ(std::remove(path.c_str()), 0);
    // Making the file again would leave an export without its beginning, so the loss is raised. A
    // line that raises is not counted as dropped.
    EXPECT_THROW(writer.WriteLine("# second"), std::runtime_error);
    EXPECT_FALSE(platform::fileExists(path));
    EXPECT_EQ(writer.DroppedLines, 0);
}

// Two exports into one file: the second never empties or writes the first one's file, not
// even once the first has closed it.
TEST_F(UnitTXTFileGeneratorTest, ASecondWriterOfTheSameFileDropsEveryLine) {
    const std::string path = folder.file("Home.kvra");
    TTXTFileGenerator first;
    first.FullPath = path;
    first.WriteLine("# first");
    TTXTFileGenerator second;
    second.FullPath = path;

    EXPECT_NO_THROW(second.WriteLine("# second"));
    EXPECT_EQ(second.DroppedLines, 1);
    // 32 is ERROR_SHARING_VIOLATION: the first generator still holds the file.
    EXPECT_EQ(second.DropReason, "I/O error 32");
    first.WriteLine("# first again");
    first.CloseFile();
    // The refusal sticks to this generator, unlike a missing folder, which a later line can get
    // past.
    second.WriteLine("# second again");
    second.CloseFile();

    EXPECT_EQ(second.DroppedLines, 2);
    EXPECT_EQ(support::readFile(path), "# first\r\n# first again\r\n");
}

TEST_F(UnitTXTFileGeneratorTest, AFileReplacedBetweenLinesRaisesOnceThenDropsEveryLine) {
    const std::string path = folder.file("Home.kvra");
    TTXTFileGenerator writer;
    writer.FullPath = path;
    writer.WriteLine("# first");
    support::writeFile(folder.file("other"), "OTHER PROGRAM DATA\r\n");
    // The rename puts a different file at the same path, so the path alone no longer shows whose
    // file it is.
    std::filesystem::rename(folder.file("other"), path);

    EXPECT_THROW(writer.WriteLine("# second"), std::runtime_error);
    EXPECT_NO_THROW(writer.WriteLine("# third"));
    EXPECT_NO_THROW(writer.CloseFile());

    // Only "# third" counts, since "# second" was reported by the exception.
    EXPECT_EQ(writer.DroppedLines, 1);
    // 116 is ESTALE on Linux, here meaning that the name now leads to another file.
    EXPECT_EQ(writer.DropReason, "I/O error 116");
    EXPECT_EQ(support::readFile(path), "OTHER PROGRAM DATA\r\n");
}

}  // namespace
