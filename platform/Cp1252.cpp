/*
 * Converts texts between Windows-1252 and UTF-8 by way of Unicode code points. Both directions
 * share one table for the bytes 0x80 to 0x9F; outside that range a byte's value is its code point.
 * A character that cannot be mapped is replaced by a substitute.
 */
#include "platform/Cp1252.h"

#include <array>

#include "platform/Utf8.h"

namespace platform {
namespace {

// Unicode code points of the bytes 0x80 to 0x9F; 0 marks the bytes the code page leaves out.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The lead byte tells the length and each following byte carries six bits: 0x20AC comes out as
// 0xE2 0x82 0xAC.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

char ansiOf(char32_t code) {
    // Code points 0x80 to 0x9F are not let through here, since those bytes mean other characters
    // in the code page; U+0085 ends as "?".
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] != 0 && kHighControls[i] == code) return static_cast<char>(0x80 + i);
    }
    return '?';
}

}  // namespace

std::string ansiToUtf8(const std::string& ansi) {
    std::string out;
    out.reserve(ansi.size());
    // The byte must be unsigned: as a negative char, 0xE9 would widen to a huge code point.
    for (unsigned char byte : ansi) {
        char32_t code = byte;
        if (byte >= 0x80 && byte <= 0x9F) {
            code = kHighControls[byte - 0x80] != 0 ? kHighControls[byte - 0x80] : 0xFFFD;
        }
        appendUtf8(out, code);
    }
    return out;
}

std::string utf8ToAnsi(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (const char32_t code : decodeUtf8(utf8)) out += ansiOf(code);
    return out;
}

}  // namespace platform
