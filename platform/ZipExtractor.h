#pragma once

#include <string>

namespace platform {

// Unpacks a zip archive. Every member (the original component's "*.*" matches them all) is
// written below targetFolder with its folder path kept, missing folders created and existing
// files overwritten. Returns the number of files extracted (folder entries are created, not
// counted), or a negative number when the archive cannot be read at all or a name is empty.
// A member whose path is absolute or climbs out with ".." is skipped and not counted.
// Raises std::runtime_error when a member cannot be written. Member names are UTF-8; the two
// paths are 8-bit engine paths.
int extractZip(const std::string& archiveName, const std::string& targetFolder);

}  // namespace platform
