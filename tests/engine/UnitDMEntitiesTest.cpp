/*
 * Feeds byte strings to UTF8ToHtmlEntities() and compares the text that comes back, one test per
 * row of a table. The rows pin down which two-byte characters become decimal entities, which bytes
 * are dropped, how the ends are trimmed, and when the input is returned unchanged. Each conversion
 * must also leave the log empty.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "tests/support/EngineFixture.h"

namespace {

// The text in what also becomes the test name, reduced to its letters and digits.
struct EntityCase {
    const char* what;
    std::string input;
    std::string expected;
};

class UnitDMEntitiesTest : public support::EngineFixture,
                           public ::testing::WithParamInterface<EntityCase> {};

TEST_P(UnitDMEntitiesTest, ConvertsTheNameBytes) {
    EXPECT_EQ(dm().UTF8ToHtmlEntities(GetParam().input), GetParam().expected);
    EXPECT_EQ(logText(), "");
}

// An entity holds the decimal code point: C3 BC gives 3 * 64 + 60 = 252. Ideographs alone come
// back as bytes, but with a blank between them the blank counts as kept and is then trimmed,
// leaving nothing. A hex escape swallows every hex digit after it, so literals are split, or the
// next letter is escaped too, where an A, b or c follows.
const EntityCase Cases[] = {
    {"empty", "", ""},
    {"blanks alone", "   ", ""},
    {"ascii", "Light 1", "Light 1"},
    // The first and last code point of each kept range.
    {"U+00A0", "a\xC2\xA0", "a&#160;"},
    {"U+00BF", "\xC2\xBF", "&#191;"},
    {"U+00C0", "\xC3\x80", "&#192;"},
    {"U+00FF", "\xC3\xBF", "&#255;"},
    {"U+0391", "\xCE\x91", "&#913;"},
    {"U+03A1", "\xCE\xA1", "&#929;"},
    {"U+03A3", "\xCE\xA3", "&#931;"},
    {"U+03BF", "\xCE\xBF", "&#959;"},
    {"U+03C0", "\xCF\x80", "&#960;"},
    {"U+03E1", "\xCF\xA1", "&#993;"},
    {"U+0400", "\xD0\x80", "&#1024;"},
    {"U+043F", "\xD0\xBF", "&#1087;"},
    {"U+0440", "\xD1\x80", "&#1088;"},
    {"U+047F", "\xD1\xBF", "&#1151;"},
    // The neighbours just outside the ranges are dropped when anything else is kept...
    {"U+009F dropped", "a\xC2\x9F", "a"},
    {"U+0100 dropped", "a\xC4\x80", "a"},
    {"U+0390 dropped", "a\xCE\x90", "a"},
    {"U+03A2 dropped", "a\xCE\xA2", "a"},
    {"U+03E2 dropped", "a\xCF\xA2", "a"},
    {"U+03FF dropped", "a\xCF\xBF", "a"},
    {"U+0480 dropped", "a\xD2\x80", "a"},
    // ...and a name of nothing else comes back as its own bytes.
    {"U+009F alone", "\xC2\x9F", "\xC2\x9F"},
    {"U+0100 alone", "\xC4\x80", "\xC4\x80"},
    {"U+03A2 alone", "\xCE\xA2", "\xCE\xA2"},
    {"U+0480 alone", "\xD2\x80", "\xD2\x80"},
    {"two ideographs", "\xE5\xAE\xA2\xE5\x8E\x85", "\xE5\xAE\xA2\xE5\x8E\x85"},
    {"ideographs around a blank", "\xE5\xAE\xA2 \xE5\x8E\x85", ""},
    {"three-byte form dropped whole", "20 \xE2\x82\xAC", "20"},
    {"four-byte form dropped whole", "x\xF0\x9F\x98\x80y", "xy"},
    {"no-break space at the end stays", "Bad\xC2\xA0", "Bad&#160;"},
    {"lone first byte at the end", "a\xC3", "a"},
    {"first byte before an ascii letter",
     "\xC3"
     "A",
     "A"},
    {"first byte before a complete pair", "\xC2\xC3\xA9", "&#233;"},
    {"stray second byte",
     "a\xA9"
     "b",
     "ab"},
    {"order kept", "K\xC3\xBC\x63he", "K&#252;che"},
    {"seven cyrillic letters", "\xD0\x9A\xD1\x83\xD1\x85\xD0\xBD\xD1\x8F\xD1\x97\xD0\x81",
     "&#1050;&#1091;&#1093;&#1085;&#1103;&#1111;&#1025;"},
    {"epsilon with tonos kept", "\xCE\xAD", "&#941;"},
    {"capital alpha with tonos dropped", "x\xCE\x86", "x"},
    {"markup copied", "a&b 'c' \"d\" <e>", "a&b 'c' \"d\" <e>"},
    {"controls inside stay, at the ends go", "\t\r\na\tb\r\nc\r\n\t ", "a\tb\r\nc"},
    {"nul bytes add nothing", std::string("a\0b", 3), "ab"},
};

INSTANTIATE_TEST_SUITE_P(Names, UnitDMEntitiesTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<EntityCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs unique names, so "U+00A0" becomes "U00A0". Two rows differing
                             // only in blanks or signs would collide.
                             std::string name;
                             for (const char* c = info.param.what; *c != '\0'; ++c) {
                                 // The cast is needed because isalnum is undefined for negative
                                 // char values.
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

}  // namespace
