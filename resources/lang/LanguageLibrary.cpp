/*
 * Finds a text by its id with a linear search of languageTexts and copies it, cut to fit, into the
 * caller's buffer.
 */
#include "resources/lang/LanguageLibrary.h"

#include <algorithm>
#include <cstring>

extern "C" int MelvarinLoadString(unsigned id, char* buffer, int bufferSize) {
    if (buffer == nullptr || bufferSize <= 0) return 0;
    buffer[0] = '\0';
    const auto found = std::find_if(languageTexts.begin(), languageTexts.end(),
                                    [id](const LanguageText& entry) { return entry.id == id; });
    if (found == languageTexts.end()) return 0;
    // One byte stays free for the NUL: with bufferSize 5, "Projekte" becomes "Proj" and 4 is
    // returned.
    const int length = std::min(static_cast<int>(std::strlen(found->text)), bufferSize - 1);
    std::memcpy(buffer, found->text, static_cast<std::size_t>(length));
    buffer[length] = '\0';
    return length;
}
