#pragma once

#include <cstddef>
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

// Hashes a text as its lower-case form would hash, so lookups need no lowered copy.
struct CaselessHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        std::size_t hash = 14695981039346656037ull;
        for (char c : text)
            hash = (hash ^ static_cast<unsigned char>(asciiLower(c))) * 1099511628211ull;
        return hash;
    }
};

struct CaselessEqual {
    using is_transparent = void;
    bool operator()(std::string_view left, std::string_view right) const {
        return equalWithoutCase(left, right);
    }
};

}  // namespace platform
