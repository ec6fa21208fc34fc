#pragma once

#include <span>

// One text of a language library, as Windows-1252 bytes; "\n" written as the two characters
// backslash and "n" stands for a line break.
struct LanguageText {
    unsigned id;
    const char* text;
};

// The texts of the library being built; each library's Texts file defines them.
extern const std::span<const LanguageText> languageTexts;

// The library's one export: copies the text of id into buffer, at most bufferSize - 1
// characters and a NUL, and returns the characters copied; 0 when there is no such text.
extern "C" int MelvarinLoadString(unsigned id, char* buffer, int bufferSize);
