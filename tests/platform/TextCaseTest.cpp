#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/TextCase.h"

namespace {

using platform::asciiLower;
using platform::CaselessHash;
using platform::equalWithoutCase;

std::string lowered(std::string text) {
    for (char& c : text) c = asciiLower(c);
    return text;
}

// The hash takes eight bytes at a time: every length around those steps, every byte value
// next to the letters' bounds and above 7F must hash as its lower-case form does, and only
// the letters may be folded.
TEST(TextCaseTest, CaselessHashFoldsTheLettersAlone) {
    const CaselessHash hash;
    const std::string bytes = "@AZ[`az{\x80\xC1\xDA\xFF M-00FA_A-1022-11-1BBE_O-3_R-1";
    for (std::size_t start = 0; start < bytes.size(); ++start) {
        for (std::size_t length = 0; start + length <= bytes.size() && length <= 20; ++length) {
            const std::string text = bytes.substr(start, length);
            EXPECT_EQ(hash(text), hash(lowered(text))) << start << " " << length;
        }
    }
    for (const auto& [one, other] : {std::pair{"@", "`"},
                                     {"[", "{"},
                                     {"\xC1", "\xE1"},
                                     {"A-1022-11-1BBE_O", "A-1022-11-1BBE_P"}}) {
        EXPECT_NE(hash(one), hash(other)) << one;
    }
    EXPECT_NE(hash("x"), hash(std::string_view("x\0", 2)));
}

// The comparison also goes eight bytes at a time, the last ones taken by reads that overlap:
// a byte changed anywhere, at every length around those steps, must be seen.
TEST(TextCaseTest, EqualWithoutCaseSeesEveryByteAndFoldsOnlyTheLetters) {
    const std::string bytes = "M-00FA_A-1022-11-1BBE_O-3_R-1";
    for (std::size_t length = 0; length <= 20; ++length) {
        const std::string text = bytes.substr(0, length);
        EXPECT_TRUE(equalWithoutCase(text, lowered(text))) << length;
        for (std::size_t at = 0; at < length; ++at) {
            std::string changed = text;
            changed[at] = '\xC1';
            EXPECT_FALSE(equalWithoutCase(text, changed)) << length << " " << at;
            EXPECT_FALSE(equalWithoutCase(changed, text)) << length << " " << at;
        }
        EXPECT_FALSE(equalWithoutCase(text, text + "x")) << length;
    }
    EXPECT_FALSE(equalWithoutCase("\xC1", "\xE1"));
    EXPECT_FALSE(equalWithoutCase("[", "{"));
}

}  // namespace
