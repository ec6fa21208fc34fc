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

inline bool equalWithoutCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (asciiLower(left[i]) != asciiLower(right[i])) return false;
    }
    return true;
}

inline bool startsWithoutCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalWithoutCase(text.substr(0, prefix.size()), prefix);
}

// Hashes a text as its lower-case form would hash, so lookups need no lowered copy. Eight
// bytes at a time: archive identifiers are long, and an export hashes them for every object
// reference.
struct CaselessHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ text.size();
        for (std::size_t at = 0; at < text.size(); at += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + at, std::min<std::size_t>(8, text.size() - at));
            hash = (hash ^ lowered(word)) * 0xD6E8FEB86659FD93ull;
            hash ^= hash >> 32;
        }
        return static_cast<std::size_t>(hash);
    }

private:
    // The eight bytes with 'A' to 'Z' turned into 'a' to 'z', every other byte kept.
    static std::uint64_t lowered(std::uint64_t word) {
        constexpr std::uint64_t ones = 0x0101010101010101ull;
        constexpr std::uint64_t high = 0x8080808080808080ull;
        const std::uint64_t low7 = word & ~high;
        const std::uint64_t atLeastA = low7 + (0x80 - 'A') * ones;
        const std::uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * ones;
        const std::uint64_t upper = atLeastA & ~pastZ & ~word & high;
        return word | (upper >> 2);
    }
};

struct CaselessEqual {
    using is_transparent = void;
    bool operator()(std::string_view left, std::string_view right) const {
        return equalWithoutCase(left, right);
    }
};

}  // namespace platform
