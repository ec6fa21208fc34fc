#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/Cp1252.h"
#include "platform/ZipExtractor.h"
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

    EXPECT_EQ(platform::extractZip(archive, target), 4);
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

}  // namespace
