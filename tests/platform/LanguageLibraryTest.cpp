/*
 * Checks that language libraries are loaded by file name from the program folder and that numbered
 * texts are copied from them into a caller's buffer. The fixture links the English library into a
 * temporary folder and overrides the program folder with it for the length of a test. A missing
 * library gives a null pointer, a missing text a length of zero.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Environment.h"
#include "platform/LanguageLibrary.h"
#include "tests/support/LanguageLibraries.h"
#include "tests/support/TempDir.h"

namespace {

class LanguageLibraryTest : public ::testing::Test {
protected:
    LanguageLibraryTest() {
        support::linkLanguageLibrary("ENG", programFolder.path());
        platform::setProgramFolderForTesting(programFolder.path());
    }
    // This body runs before the members are destroyed, so the override is gone before its folder
    // is.
    ~LanguageLibraryTest() override { platform::setProgramFolderForTesting(std::nullopt); }

    support::TempDir programFolder;
};

TEST_F(LanguageLibraryTest, LoadsFromTheProgramFolderWithoutRegardToCase) {
    const platform::LanguageLibrary* library = platform::loadLanguageLibrary("LangENG.dll");
    ASSERT_NE(library, nullptr);
    // Another spelling of the name must give the very same object, not a second load.
    EXPECT_EQ(platform::loadLanguageLibrary("langENG.dll"), library);
    char buffer[256];
    // The result counts the seven letters of Version without the terminating zero.
    EXPECT_EQ(platform::loadString(*library, 119, buffer, sizeof buffer), 7);
    EXPECT_EQ(std::string(buffer), "Version");
}

TEST_F(LanguageLibraryTest, LoadsFromAProgramFolderWithAnyLetters) {
    // Cyrillic letters have no place in Windows-1252, so a path converted to it on the way would
    // no longer name this folder.
    const std::string lettered = programFolder.file("Программа Ωmega/");
    std::filesystem::create_directories(lettered);
    support::linkLanguageLibrary("ITA", lettered);
    platform::setProgramFolderForTesting(lettered);
    const platform::LanguageLibrary* library = platform::loadLanguageLibrary("langITA.dll");
    ASSERT_NE(library, nullptr);
    char buffer[256];
    EXPECT_GT(platform::loadString(*library, 119, buffer, sizeof buffer), 0);
}

TEST_F(LanguageLibraryTest, MissingLibraryOrTextGivesNothing) {
    EXPECT_EQ(platform::loadLanguageLibrary("langXYZ.dll"), nullptr);
    // Not in the program folder and not on the library search path.
    EXPECT_EQ(platform::loadLanguageLibrary("langDEU.dll"), nullptr);
    EXPECT_EQ(platform::loadLanguageLibrary(""), nullptr);
    const platform::LanguageLibrary* library = platform::loadLanguageLibrary("langENG.dll");
    ASSERT_NE(library, nullptr);
    // The old content shows that the buffer is set to an empty string even when there is no text.
    char buffer[256] = "stale";
    EXPECT_EQ(platform::loadString(*library, 104, buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), "");
}

TEST_F(LanguageLibraryTest, TextIsCutToTheBuffer) {
    const platform::LanguageLibrary* library = platform::loadLanguageLibrary("langENG.dll");
    ASSERT_NE(library, nullptr);
    // Five bytes hold four letters and the terminating zero; the result is the length copied, 4,
    // not the full 7.
    char buffer[5];
    EXPECT_EQ(platform::loadString(*library, 119, buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer), "Vers");
}

}  // namespace
