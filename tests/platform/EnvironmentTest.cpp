/*
 * Checks what the platform layer derives from environment variables and from the running program:
 * a language number, the temporary folder, the program folder and the current folder. Variables
 * are changed through scoped objects, where nullopt stands for an unset variable. The folders are
 * expected to end in a slash, so callers can append a file name directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/Environment.h"
#include "tests/support/ScopedEnvironment.h"

namespace {

// An unset variable (nullopt) and one set to an empty string are separate inputs, though the table
// expects both to be passed over.
struct LocaleCase {
    std::optional<std::string> lcAll;
    std::optional<std::string> lcMessages;
    std::optional<std::string> lang;
    // A Windows language identifier, with the language in the low ten bits and the region above
    // them: 2064 is 2 * 1024 + 16, Italian in Switzerland.
    std::uint16_t langID;
};

class EnvironmentLangIDTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(EnvironmentLangIDTest, MapsTheMessagesLocale) {
    // Setting the three variables for each case keeps the locale of the machine running the tests
    // out of the result.
    support::ScopedEnvironment lcAll("LC_ALL", GetParam().lcAll);
    support::ScopedEnvironment lcMessages("LC_MESSAGES", GetParam().lcMessages);
    support::ScopedEnvironment lang("LANG", GetParam().lang);
    EXPECT_EQ(platform::systemDefaultLangID(), GetParam().langID);
}

const std::nullopt_t unset = std::nullopt;

// LC_ALL comes before LC_MESSAGES, and that before LANG: de_AT.UTF-8 wins over fr_FR and it_IT and
// gives 3079. An empty LC_ALL falls through to fr_CA, 3084. Encoding and @euro suffixes do not
// matter, and es_ES, C and no locale at all end at 1033.
INSTANTIATE_TEST_SUITE_P(
    Locales, EnvironmentLangIDTest,
    ::testing::Values(
        LocaleCase{unset, unset, "it_IT.UTF-8", 1040}, LocaleCase{unset, unset, "it_CH", 2064},
        LocaleCase{unset, unset, "it", 1040}, LocaleCase{unset, unset, "de_DE.UTF-8", 1031},
        LocaleCase{unset, unset, "de_CH.UTF-8", 2055}, LocaleCase{unset, unset, "de_AT", 3079},
        LocaleCase{unset, unset, "de_LU", 4103}, LocaleCase{unset, unset, "de_LI", 5127},
        LocaleCase{unset, unset, "de_DE@euro", 1031}, LocaleCase{unset, unset, "fr_FR", 1036},
        LocaleCase{unset, unset, "fr_BE", 2060}, LocaleCase{unset, unset, "fr_CA.UTF-8", 3084},
        LocaleCase{unset, unset, "fr_CH", 4108}, LocaleCase{unset, unset, "fr_LU", 5132},
        LocaleCase{unset, unset, "fr_MC", 6156}, LocaleCase{unset, unset, "fr", 1036},
        LocaleCase{unset, unset, "en_GB.UTF-8", 1033}, LocaleCase{unset, unset, "C", 1033},
        LocaleCase{unset, unset, unset, 1033}, LocaleCase{unset, unset, "es_ES", 1033},
        LocaleCase{"de_AT.UTF-8", "fr_FR", "it_IT", 3079},
        LocaleCase{std::string(), "fr_CA", "it_IT", 3084},
        LocaleCase{unset, std::string(), "it_CH", 2064}));

TEST(EnvironmentTest, TempFolderIsTempThenTmpdirThenTheSystemsAndNeverEmpty) {
    // One value lacks the final slash and the other has it, so a slash must be added to the first
    // and not doubled on the second.
    support::ScopedEnvironment temp("TEMP", std::string("/tmp/a"));
    support::ScopedEnvironment tmpdir("TMPDIR", std::string("/tmp/b/"));
    EXPECT_EQ(platform::tempFolder(), "/tmp/a/");
    {
        support::ScopedEnvironment emptyTemp("TEMP", std::string());
        EXPECT_EQ(platform::tempFolder(), "/tmp/b/");
    }
    support::ScopedEnvironment noTemp("TEMP", std::nullopt);
    EXPECT_EQ(platform::tempFolder(), "/tmp/b/");
    {
        support::ScopedEnvironment emptyTmpdir("TMPDIR", std::string());
        EXPECT_EQ(platform::tempFolder(), "/tmp/");
    }
    support::ScopedEnvironment noTmpdir("TMPDIR", std::nullopt);
    EXPECT_EQ(platform::tempFolder(), "/tmp/");
}

TEST(EnvironmentTest, ProgramFolderIsTheRunningProgramsUnlessOverridden) {
    const std::string program = platform::programFilePath();
    EXPECT_TRUE(std::filesystem::is_regular_file(program)) << program;
    EXPECT_EQ(platform::programFolder(),
              std::filesystem::path(program).parent_path().string() + "/");
    // The override holds for the whole process, so it has to be taken back with nullopt, or later
    // tests would look for the program in /some/where.
    platform::setProgramFolderForTesting("/some/where");
    EXPECT_EQ(platform::programFolder(), "/some/where/");
    platform::setProgramFolderForTesting(std::nullopt);
    EXPECT_EQ(platform::programFolder(),
              std::filesystem::path(program).parent_path().string() + "/");
}

TEST(EnvironmentTest, CurrentFolderEndsWithSeparator) {
    EXPECT_EQ(platform::currentFolder(), std::filesystem::current_path().string() + "/");
}

}  // namespace
