#pragma once

#include <string>

#include "platform/NativePath.h"

// The user-visible texts by numeric id, from the current language library.
class TLocalizer {
public:
    TLocalizer();

    platform::NativePath LibraryFileName = "LangENG.dll";

    // Points at "lang" + code + ".dll" without loading it; always True.
    bool SetLanguage(const std::string& code);
    bool LibraryAvailable() const;
    // The converted text of id; empty when the library or the text is missing.
    std::string GetString(int id) const;
};
