#pragma once

#include <bit>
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

// Up to eight bytes of text from at, as one word; missing bytes are zero. The last bytes of a
// text of eight or more are read as the word ending with it, shifted: a copy of a length known
// only at run time would be a call for every word.
inline std::uint64_t wordAt(std::string_view text, std::size_t at) {
    std::uint64_t word = 0;
    const std::size_t left = text.size() - at;
    if (left >= 8) {
        std::memcpy(&word, text.data() + at, 8);
    } else if (text.size() >= 8) {
        std::memcpy(&word, text.data() + text.size() - 8, 8);
        if constexpr (std::endian::native == std::endian::little) {
            word >>= (8 - left) * 8;
        } else {
            word <<= (8 - left) * 8;
        }
    } else {
        std::memcpy(&word, text.data() + at, left);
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
