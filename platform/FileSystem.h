#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Paths are 8-bit (Windows-1252) texts; a doubled "/" is harmless.

bool fileExists(const std::string& path);
bool directoryExists(const std::string& path);

// One level; False when it could not be made.
bool createDirectory(const std::string& path);

// Moves a folder and all it holds to the desktop trash; False when that failed.
bool moveToTrash(const std::string& path);

// The existing path whose every piece below baseFolder matches relativePath's pieces without
// regard to case; nullopt when there is none. relativePath's pieces are taken as names only:
// an absolute path, or one with a "." or ".." piece, finds nothing.
std::optional<std::string> findWithoutCase(const std::string& baseFolder,
                                           const std::string& relativePath);

// The names of the entries directly in folder whose names begin with prefix, compared without
// regard to case; hidden entries (a leading ".") are left out. Sorted by name.
std::vector<std::string> entriesStartingWith(const std::string& folder, const std::string& prefix);

// Starts the desktop's text viewer on one file (one argument, no shell); False when it could
// not be started.
bool openInTextViewer(const std::string& path);

}  // namespace platform
