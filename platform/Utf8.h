#pragma once

#include <string>
#include <string_view>

namespace platform {

// The program's one reading of UTF-8 bytes, Qt's strict decoder: an overlong form, a surrogate,
// a code point past U+10FFFF, a sequence cut short or a stray byte is malformed, and each of its
// bytes reads as U+FFFD, never as the letter a lenient reading would make of it ("\xC0\xAE" is
// no "."). A byte-order mark at the start is a character like any other.

// The code points of text.
std::u32string decodeUtf8(std::string_view text);

// True when text holds no malformed sequence.
bool wellFormedUtf8(std::string_view text);

}  // namespace platform
