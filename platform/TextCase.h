#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace platform {

// Names in the program's stores (columns, XML names, file names, SQL words) are compared
// without regard to the case of the ASCII letters, as Windows compares them.

inline char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The eight bytes with 'A' to 'Z' turned into 'a' to 'z', every other byte kept.
inline std::uint64_t asciiLowerWord(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t high = 0x8080808080808080ull;
    const std::uint64_t low7 = word & ~high;
    const std::uint64_t atLeastA = low7 + (0x80 - 'A') * ones;
    const std::uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * ones;
    const std::uint64_t upper = atLeastA & ~pastZ & ~word & high;
    return word | (upper >> 2);
}

// The eight bytes of text from at, as one word. Where fewer are left, the word is made of reads
// that overlap bytes read before: the last eight bytes of a long text, else the first and last
// four, or three bytes, of what is left. Texts of one length are read at the same places, so
// every byte counts once at least and the letters can still be lowered word by word. Each read
// has a length fixed when compiling: a copy of a length known only at run time is a call.
inline std::uint64_t wordAt(std::string_view text, std::size_t at) {
    const std::size_t left = text.size() - at;
    std::uint64_t word = 0;
    if (text.size() >= 8) {
        std::memcpy(&word, text.data() + std::min(at, text.size() - 8), 8);
    } else if (left >= 4) {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::memcpy(&first, text.data() + at, 4);
        std::memcpy(&last, text.data() + at + left - 4, 4);
        word = std::uint64_t{first} << 32 | last;
    } else if (left > 0) {
        const auto byte = [&](std::size_t i, int lane) {
            return std::uint64_t{static_cast<unsigned char>(text[at + i])} << lane * 8;
        };
        word = byte(0, 0) | byte(left / 2, 1) | byte(left - 1, 2);
    }
    return word;
}

// Eight bytes at a time: archive identifiers are long, and an export compares them for every
// object reference.
inline bool equalWithoutCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    for (std::size_t at = 0; at < left.size(); at += 8) {
        const std::uint64_t a = wordAt(left, at);
        const std::uint64_t b = wordAt(right, at);
        if (a != b && asciiLowerWord(a) != asciiLowerWord(b)) return false;
    }
    return true;
}

inline bool startsWithoutCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalWithoutCase(text.substr(0, prefix.size()), prefix);
}

// Hashes a text as its lower-case form would hash, so lookups need no lowered copy; eight bytes
// at a time, as equalWithoutCase compares them.
struct CaselessHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ text.size();
        for (std::size_t at = 0; at < text.size(); at += 8) {
            hash = (hash ^ asciiLowerWord(wordAt(text, at))) * 0xD6E8FEB86659FD93ull;
            hash ^= hash >> 32;
        }
        return static_cast<std::size_t>(hash);
    }
};

struct CaselessEqual {
    using is_transparent = void;
    bool operator()(std::string_view left, std::string_view right) const {
        return equalWithoutCase(left, right);
    }
};

}  // namespace platform
