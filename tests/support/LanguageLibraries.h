#pragma once

#include <string>

namespace support {

// The folder of the running test program, where the build puts the language libraries.
std::string buildBinFolder();

// Links the build's language library "lang" + code + ".dll" into folder.
void linkLanguageLibrary(const std::string& code, const std::string& folder);

}  // namespace support
