/*
 * Checks how the bytes of a file system path become Windows-1252 text, and whether the UTF-8 check
 * judges the same bytes alike. A case is run through both functions. Malformed input costs one
 * question mark per bad byte, while a well-formed character that the code page lacks costs one in
 * total.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/NativePath.h"
#include "platform/Utf8.h"

namespace {

// The flag is needed beside the text because a question mark does not tell malformed bytes from a
// valid character without a place in the code page.
struct PathBytes {
    const char* label;
    std::string path;  // the file system's bytes
    std::string text;  // as the program's 8-bit text
    bool wellFormed;
};

// Names a failing case by its label, since the paths hold bytes that do not print well.
void PrintTo(const PathBytes& bytes, std::ostream* out) {
    *out << bytes.label;
}

class PathTextTest : public ::testing::TestWithParam<PathBytes> {};

// Every byte of a malformed sequence is a "?", never the letter a lenient reading spells; the
// member-name rule reads the same bytes the same way.
TEST_P(PathTextTest, ReadsUtf8Strictly) {
    EXPECT_EQ(platform::pathText(GetParam().path), GetParam().text);
    EXPECT_EQ(platform::wellFormedUtf8(GetParam().path), GetParam().wellFormed);
}

// Read leniently, C0 AE is a dot and E0 80 AF a slash, so the first case would spell two dots
// inside a path. ED A0 80 would be the surrogate D800, and F4 90 80 80 would be 110000, one past
// the last code point. A sequence that breaks off gives up just its own bytes: E2 82 z becomes two
// question marks and the z stays.
INSTANTIATE_TEST_SUITE_P(
    Malformed, PathTextTest,
    ::testing::Values(PathBytes{"overlong dots in two bytes",
                                "/home/x\xC0\xAE\xC0\xAEy/Plan.knxproj",
                                "/home/x????y/Plan.knxproj", false},
                      PathBytes{"overlong slash in three bytes",
                                "a\xE0\x80\xAF"
                                "b",
                                "a???b", false},
                      PathBytes{"overlong dot in four bytes",
                                "a\xF0\x80\x80\xAE"
                                "b",
                                "a????b", false},
                      PathBytes{"surrogate",
                                "a\xED\xA0\x80"
                                "b",
                                "a???b", false},
                      PathBytes{"past U+10FFFF",
                                "a\xF4\x90\x80\x80"
                                "b",
                                "a????b", false},
                      PathBytes{"cut short at the end", "K\xC3", "K?", false},
                      PathBytes{"cut short by a letter", "a\xE2\x82z", "a??z", false},
                      PathBytes{"stray continuation byte", "\x80z", "?z", false},
                      PathBytes{"byte that starts nothing", "\xFFz", "?z", false}));

// Six bytes that form two Japanese characters give two question marks, not six. The euro sign E2
// 82 AC maps to the single byte 80. A byte order mark is converted like other characters, not
// skipped, so it shows as a question mark before the x.
INSTANTIATE_TEST_SUITE_P(
    WellFormed, PathTextTest,
    ::testing::Values(PathBytes{"letters of the code page", "/home/B\xC3\xBCro/K\xC3\xB6ln",
                                "/home/B\xFCro/K\xF6ln", true},
                      PathBytes{"the code page's high controls", "\xE2\x82\xAC \xE2\x80\x93",
                                "\x80 \x96", true},
                      PathBytes{"letters it lacks", "\xE6\x97\xA5\xE6\x9C\xAC", "??", true},
                      PathBytes{"one letter past the plane", "\xF0\x9F\x98\x80", "?", true},
                      PathBytes{"a mark of order at the start", "\xEF\xBB\xBFx", "?x", true},
                      PathBytes{"the replacement character itself", "\xEF\xBF\xBD", "?", true}));

}  // namespace
