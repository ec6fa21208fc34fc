/*
 * Looks up user-visible texts by number in the library that SetLanguage names, and prepares them
 * for use. The name alone is kept, so a wrong language code shows only at LibraryAvailable or
 * GetString.
 */
#include "engine/UnitLocalizer.h"

#include <algorithm>

#include "engine/UnitUtilities.h"
#include "platform/LanguageLibrary.h"

namespace {

// Texts longer than this are cut, as the string table's reader does.
constexpr int TextBufferSize = 256;

}  // namespace

TLocalizer::TLocalizer() = default;

bool TLocalizer::SetLanguage(const std::string& code) {
    LibraryFileName = "lang" + code + ".dll";
    return true;
}

bool TLocalizer::LibraryAvailable() const {
    try {
        return platform::loadLanguageLibrary(LibraryFileName) != nullptr;
    } catch (...) {
        return false;
    }
}

std::string TLocalizer::GetString(int id) const {
    const platform::LanguageLibrary* library = platform::loadLanguageLibrary(LibraryFileName);
    std::string text;
    char buffer[TextBufferSize] = {};
    // The check on id comes before the cast, which would turn -1 into a huge unsigned number.
    if (library != nullptr && id >= 0 &&
        platform::loadString(*library, static_cast<unsigned>(id), buffer, TextBufferSize) > 0) {
        text = buffer;
    }
    const bool onlyBlanks = std::all_of(text.begin(), text.end(),
                                        [](char c) { return static_cast<unsigned char>(c) <= 32; });
    // An empty text also counts as blank, and a text of blanks is returned untrimmed.
    if (onlyBlanks) return text;
    // ReplaceString trims before replacing: trim, line breaks, trim again, apostrophes.
    return ReplaceString(TrimControl(ReplaceString(text, "\\n", "\r\n")), "'", "''");
}
