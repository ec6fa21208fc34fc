/*
 * Checks the separators and short month names read under a locale that is set by name through a
 * testing override.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Locale.h"

namespace {

struct RegionalCase {
    const char* locale;
    const char* dateSeparator;
    const char* timeSeparator;
    const char* january;
    const char* march;  // Windows-1252
};

class LocaleTest : public ::testing::TestWithParam<RegionalCase> {
protected:
    // Clearing the override here also covers a test that fails, so the next one does not inherit
    // its locale.
    ~LocaleTest() override { platform::setLocaleForTesting(std::nullopt); }
};

TEST_P(LocaleTest, ReadsTheRegionalSettings) {
    platform::setLocaleForTesting(GetParam().locale);
    EXPECT_EQ(platform::dateSeparator(), GetParam().dateSeparator);
    EXPECT_EQ(platform::timeSeparator(), GetParam().timeSeparator);
    EXPECT_EQ(platform::shortMonthName(1), GetParam().january);
    // Months count from 1. German March shows the encoding: its umlaut is the single byte E4, not
    // two bytes of UTF-8.
    EXPECT_EQ(platform::shortMonthName(3), GetParam().march);
}

// Finnish has a full stop in times and month names longer than three letters, so neither may be
// assumed fixed.
INSTANTIATE_TEST_SUITE_P(Locales, LocaleTest,
                         ::testing::Values(RegionalCase{"en_US", "/", ":", "Jan", "Mar"},
                                           RegionalCase{"it_IT", "/", ":", "gen", "mar"},
                                           RegionalCase{"de_DE", ".", ":", "Jan", "M\xE4r"},
                                           RegionalCase{"fi_FI", ".", ".", "tammi", "maalis"}));

}  // namespace
