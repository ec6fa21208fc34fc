#pragma once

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

}  // namespace platform
