#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/NativePath.h"

namespace platform {

// A doubled "/" in a path is harmless.

bool fileExists(const NativePath& path);
bool directoryExists(const NativePath& path);

// One level; False when it could not be made.
bool createDirectory(const NativePath& path);

// Makes a new folder inside parent that the user alone may enter (0700), named "melvarin-" and
// six random characters, never one that existed; ends with "/". Raises std::runtime_error.
NativePath createPrivateFolder(const NativePath& parent);

// Moves a file or folder and all it holds to the user's desktop trash ($XDG_DATA_HOME/Trash, by
// default ~/.local/share/Trash), making the trash with the user's rights alone where it is
// missing. False, with nothing moved, when the trash cannot be used or path is not absolute.
bool moveToTrash(const NativePath& path);

// Deletes a folder and all it holds, following no symbolic link; False when something stayed.
bool removeFolder(const NativePath& path);

// Bytes free for the user on the file system that holds folder; the largest number when it
// cannot be told, so that nothing is refused for want of an answer.
std::uintmax_t freeSpace(const NativePath& folder);

// Tests fake the free space of every file system; nullopt gives the real one back.
void setFreeSpaceForTesting(std::optional<std::uintmax_t> bytes);

// The existing path whose every piece below baseFolder matches relativePath's pieces without
// regard to case; nullopt when there is none. relativePath's pieces are taken as names only:
// an absolute path, or one with a "." or ".." piece, finds nothing.
std::optional<NativePath> findWithoutCase(const NativePath& baseFolder,
                                          const NativePath& relativePath);

// The names of the entries directly in folder whose names begin with prefix, compared without
// regard to case; hidden entries (a leading ".") are left out. Sorted by name.
std::vector<NativePath> entriesStartingWith(const NativePath& folder, const std::string& prefix);

// Starts the desktop's text viewer on one file (one argument, no shell); False when it could
// not be started.
bool openInTextViewer(const NativePath& path);

}  // namespace platform
