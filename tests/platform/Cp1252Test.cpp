/*
 * Checks the conversion between Windows-1252 text and UTF-8. Pairs from one table are run in both
 * directions; the lossy direction to Windows-1252 is then tested alone, on input that has no place
 * in the code page.
 */
#include <gtest/gtest.h>

#include "platform/Cp1252.h"

namespace {

struct Conversion {
    const char* ansi;
    const char* utf8;
};

class Cp1252Test : public ::testing::TestWithParam<Conversion> {};

TEST_P(Cp1252Test, ConvertsBothWays) {
    EXPECT_EQ(platform::ansiToUtf8(GetParam().ansi), GetParam().utf8);
    EXPECT_EQ(platform::utf8ToAnsi(GetParam().utf8), GetParam().ansi);
}

// The literals are split before che because a hex escape swallows the hex digits after it, and c
// is one.
INSTANTIATE_TEST_SUITE_P(Characters, Cp1252Test,
                         ::testing::Values(Conversion{"plain", "plain"},
                                           Conversion{"K\xFC"
                                                      "che",
                                                      "K\xC3\xBC"
                                                      "che"},
                                           Conversion{"\x80 \x92 \x9F",
                                                      "\xE2\x82\xAC \xE2\x80\x99 \xC5\xB8"},
                                           Conversion{"\xA0\xFF", "\xC2\xA0\xC3\xBF"}));

TEST(Cp1252Test, CharacterOutsideTheCodePageBecomesQuestionMark) {
    // Three bytes E4 B8 AD and two bytes CE A9 are one character each, so each gives one question
    // mark.
    EXPECT_EQ(platform::utf8ToAnsi("a\xE4\xB8\xAD"
                                   "b\xCE\xA9"),
              "a?b?");
    // FF starts no UTF-8 sequence; it alone is replaced and the x after it is kept.
    EXPECT_EQ(platform::utf8ToAnsi("\xFF"
                                   "x"),
              "?x");
}

}  // namespace
