#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/ZipExtractor.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipBuilder.h"

namespace {

namespace fs = std::filesystem;

class ZipExtractorTest : public ::testing::Test {
protected:
    support::TempDir dir;
    std::string archive = dir.file("plan.knxproj");
    std::string target = dir.file("out/");
};

TEST_F(ZipExtractorTest, UnpacksMembersWithTheirFolders) {
    support::writeZip(archive, {{"knx_master.xml", "<m/>"},
                                {"P-0001/", ""},
                                {"P-0001/0.xml", "<p/>"},
                                {"M-0083/deep/M-0083_A.xml", "<a/>"},
                                {"README", "no dot"}});

    EXPECT_EQ(platform::extractZip(archive, target), 5);
    EXPECT_EQ(support::readFile(target + "knx_master.xml"), "<m/>");
    EXPECT_EQ(support::readFile(target + "P-0001/0.xml"), "<p/>");
    EXPECT_EQ(support::readFile(target + "M-0083/deep/M-0083_A.xml"), "<a/>");
    EXPECT_EQ(support::readFile(target + "README"), "no dot");
}

TEST_F(ZipExtractorTest, OverwritesMembersAndKeepsOtherFiles) {
    support::writeZip(archive, {{"a.xml", "new"}});
    support::writeFile(target + "a.xml", "old and longer");
    support::writeFile(target + "other.txt", "mine");

    EXPECT_EQ(platform::extractZip(archive, target), 1);
    EXPECT_EQ(support::readFile(target + "a.xml"), "new");
    EXPECT_EQ(support::readFile(target + "other.txt"), "mine");
}

TEST_F(ZipExtractorTest, SkipsMembersThatWouldLeaveTheTarget) {
    const std::string outside = dir.file("escaped.xml");
    const std::string absolute = dir.file("absolute.xml");
    support::writeZip(archive, {{"../escaped.xml", "x"},
                                {"P-1/../../escaped.xml", "x"},
                                {absolute, "x"},
                                {"P-1/ok.xml", "ok"}});

    EXPECT_EQ(platform::extractZip(archive, target), 1);
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(absolute));
    EXPECT_EQ(support::readFile(target + "P-1/ok.xml"), "ok");
}

TEST_F(ZipExtractorTest, KeepsUtf8MemberNamesAndWritesToEightBitTargets) {
    support::writeZip(archive, {{"Büro/ä.xml", "u"}});
    const std::string ansiTarget = dir.file("Gr\xFC\xDF/");  // "Grüß/" in Windows-1252

    EXPECT_EQ(platform::extractZip(archive, ansiTarget), 1);
    EXPECT_EQ(support::readFile(dir.file("Grüß/Büro/ä.xml")), "u");
}

TEST_F(ZipExtractorTest, GivesANegativeCountWhenItCannotWork) {
    support::writeZip(archive, {{"a.xml", "x"}});
    support::writeFile(dir.file("not.zip"), "just text");
    EXPECT_LT(platform::extractZip("", target), 0);
    EXPECT_LT(platform::extractZip(archive, ""), 0);
    EXPECT_LT(platform::extractZip(dir.file("missing.zip"), target), 0);
    EXPECT_LT(platform::extractZip(dir.file("not.zip"), target), 0);
}

TEST_F(ZipExtractorTest, CountsNothingInAnEmptyArchive) {
    support::writeZip(archive, {});
    EXPECT_EQ(platform::extractZip(archive, target), 0);
}

TEST_F(ZipExtractorTest, RaisesWhenAMemberCannotBeWritten) {
    support::writeZip(archive, {{"a.xml", "x"}});
    support::writeFile(dir.file("file"), "in the way");
    EXPECT_THROW(platform::extractZip(archive, dir.file("file/")), std::runtime_error);
}

struct NamesCase {
    const char* label;
    std::vector<std::pair<std::string, std::string>> members;
    int count;
    std::vector<std::string> written;  // below the target; a name ending in "/" is a folder
};

void PrintTo(const NamesCase& names, std::ostream* out) {
    *out << names.label;
}

class ZipMemberNamesTest : public ZipExtractorTest,
                           public ::testing::WithParamInterface<NamesCase> {};

TEST_P(ZipMemberNamesTest, ExtractsWhatStaysInsideTheTarget) {
    support::writeZip(archive, GetParam().members);

    EXPECT_EQ(platform::extractZip(archive, target), GetParam().count);
    for (const std::string& path : GetParam().written) {
        EXPECT_TRUE(path.back() == '/' ? fs::is_directory(target + path)
                                       : fs::is_regular_file(target + path))
            << path;
    }
    std::vector<std::string> outside;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        outside.push_back(entry.path().filename().string());
    }
    std::sort(outside.begin(), outside.end());
    EXPECT_EQ(outside, (std::vector<std::string>{"out", "plan.knxproj"}));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ZipMemberNamesTest,
    ::testing::Values(NamesCase{"backslash separators",
                                {{"P-1\\0.xml", "p"}, {"M-1\\deep\\M-1_A.xml", "a"}},
                                2,
                                {"P-1/0.xml", "M-1/deep/M-1_A.xml"}},
                      NamesCase{"backslash paths that escape are skipped",
                                {{"..\\escaped.xml", "x"},
                                 {"P-1\\..\\..\\escaped.xml", "x"},
                                 {"\\absolute.xml", "x"},
                                 {"P-1\\ok.xml", "ok"}},
                                1,
                                {"P-1/ok.xml"}},
                      NamesCase{"folders alone count",
                                {{"P-1/", ""}, {"P-1/sub/", ""}, {"Other\\", ""}},
                                3,
                                {"P-1/", "P-1/sub/", "Other/"}}));

// The target is the program's own, so a link below it was planted; it is never followed.
TEST_F(ZipExtractorTest, WritesThroughNoSymbolicLink) {
    support::writeFile(dir.file("elsewhere/mine.txt"), "mine");
    fs::create_directories(target);
    fs::create_directory_symlink(dir.file("elsewhere"), target + "P-1");
    fs::create_symlink(dir.file("elsewhere/mine.txt"), target + "a.xml");

    support::writeZip(archive, {{"a.xml", "planted"}});
    EXPECT_THROW(platform::extractZip(archive, target), std::runtime_error);
    support::writeZip(archive, {{"P-1/0.xml", "planted"}});
    EXPECT_THROW(platform::extractZip(archive, target), std::runtime_error);
    support::writeZip(archive, {{"P-1/", ""}});
    EXPECT_THROW(platform::extractZip(archive, target), std::runtime_error);

    EXPECT_EQ(support::readFile(dir.file("elsewhere/mine.txt")), "mine");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("elsewhere")), {}), 1);
}

class ZipFreeSpaceTest : public ZipExtractorTest {
protected:
    ~ZipFreeSpaceTest() override { platform::setFreeSpaceForTesting(std::nullopt); }
};

TEST_F(ZipFreeSpaceTest, AnArchiveThatDoesNotFitIsNotExtracted) {
    support::writeZip(
        archive,
        {{"P-1/", ""}, {"a.bin", std::string(600000, '\0')}, {"b.bin", std::string(400000, '\0')}});
    platform::setFreeSpaceForTesting(999999);
    try {
        platform::extractZip(archive, target);
        FAIL() << "extracted";
    } catch (const platform::ExtractionStopped& stopped) {
        EXPECT_EQ(std::string(stopped.what()),
                  "The archive needs 1000000 bytes unpacked, more than the 999999 bytes free in " +
                      target);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(target), {}), 0);

    platform::setFreeSpaceForTesting(1000000);
    EXPECT_EQ(platform::extractZip(archive, target), 3);
}

TEST_F(ZipExtractorTest, AFailedWriteEndsTheExtractionAtOnce) {
    support::writeZip(archive, {{"big.bin", std::string(4 << 20, 'x')}, {"after.xml", "a"}});
    std::string reason;
    {
        support::FileSizeLimit limit(1 << 20);
        try {
            platform::extractZip(archive, target);
        } catch (const platform::ExtractionStopped& stopped) {
            reason = stopped.what();
        }
    }
    EXPECT_EQ(reason, "Could not write file " + target + "big.bin: File too large");
    EXPECT_LE(fs::file_size(target + "big.bin"), 1u << 20);
    EXPECT_FALSE(fs::exists(target + "after.xml"));
}

}  // namespace
