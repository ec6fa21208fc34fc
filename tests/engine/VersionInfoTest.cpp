/*
 * Checks the version texts read from a program file. VersionInfoInitialization loads the file's
 * version block, the two getters answer from what it loaded, and VersionInfoFinalization clears
 * it, after which they give empty texts.
 */
#include <gtest/gtest.h>

#include "engine/VersionInfo.h"
#include "platform/Environment.h"
#include "tests/support/TempDir.h"

namespace {

class VersionInfoTest : public ::testing::Test {
protected:
    // The loaded block lives outside the fixture, so it is cleared here even when a test fails
    // halfway.
    ~VersionInfoTest() override { VersionInfoFinalization(); }
};

TEST_F(VersionInfoTest, SwapWordsExchangesTheHalves) {
    EXPECT_EQ(SwapWords(0x04E40410u), 0x041004E4u);
    EXPECT_EQ(SwapWords(0x0000FFFFu), 0xFFFF0000u);
}

// This test program links the version block, as the program does.
TEST_F(VersionInfoTest, ReadsTheRunningProgramsBlock) {
    VersionInfoInitialization(platform::programFilePath());
    EXPECT_EQ(GetVersionInfoString("ProductName"), "Melvarin");
    EXPECT_EQ(GetVersionInfoString("ProductVersion"), MELVARIN_VERSION);
    EXPECT_EQ(GetVersionInfoString("NoSuchValue"), "");
    // The project version, four parts (1.0.0.1: a part of 0 is written as 0, none is padded).
    const std::string version = MELVARIN_VERSION;
    const std::string twoParts = version.substr(0, version.find('.', version.find('.') + 1));
    EXPECT_EQ(GetFileVersionString(0), twoParts);
    EXPECT_EQ(GetFileVersionString(1), version);
    EXPECT_EQ(GetFileVersionString(2), twoParts);
    EXPECT_EQ(GetFileVersionString(3), version);
    // Kinds 0 to 3 are the known ones; others give an empty text, up to 255, the largest a uint8_t
    // holds.
    for (int kind : {4, 5, 255})
        EXPECT_EQ(GetFileVersionString(static_cast<std::uint8_t>(kind)), "");

    VersionInfoFinalization();
    EXPECT_EQ(GetVersionInfoString("ProductName"), "");
    EXPECT_EQ(GetFileVersionString(1), "");
}

TEST_F(VersionInfoTest, AFileWithoutABlockAnswersEmptyTexts) {
    support::TempDir folder;
    support::writeFile(folder.file("plain.exe"), "MZ no version here");
    for (const std::string& file : {folder.file("plain.exe"), folder.file("missing.exe")}) {
        VersionInfoInitialization(file);
        EXPECT_EQ(GetVersionInfoString("ProductName"), "") << file;
        for (int kind = 0; kind < 5; ++kind) {
            EXPECT_EQ(GetFileVersionString(static_cast<std::uint8_t>(kind)), "") << file;
        }
    }
}

}  // namespace
