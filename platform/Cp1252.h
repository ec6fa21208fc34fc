#pragma once

#include <string>

namespace platform {

// The program's 8-bit texts are Windows-1252; the desktop and the file system speak UTF-8.
// These are the only conversions between the two.

// Windows-1252 bytes to UTF-8. The five bytes the code page leaves undefined map to U+FFFD.
std::string ansiToUtf8(const std::string& ansi);

// UTF-8 to Windows-1252; a character the code page lacks becomes "?", and so does each byte
// of a malformed sequence (read strictly, as platform/Utf8.h says).
std::string utf8ToAnsi(const std::string& utf8);

}  // namespace platform
