#pragma once

#include <string>
#include <string_view>

namespace platform {

// Whole-file writes for a file that must be complete after every line: each call opens, writes
// and closes. Both raise EInOutError with the system's error number.

// Creates the file, or empties it when it exists.
void createEmptyFile(const std::string& path);

// Appends bytes at the end of an existing file; a file that has gone is not made again.
void appendToFile(const std::string& path, std::string_view bytes);

}  // namespace platform
