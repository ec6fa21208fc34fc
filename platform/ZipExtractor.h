#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// An extraction ended before its end for want of room: a member's bytes could not be written
// (a full disk), or the archive unpacked would not fit in the free space of the target.
class ExtractionStopped : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Unpacks a zip archive. Every member (the original component's "*.*" matches them all) is
// written below targetFolder with its folder path kept, missing folders created and existing
// files overwritten. Returns the number of members extracted, folder entries included, or a
// negative number when the archive cannot be read at all or a name is empty. A member name may
// separate its pieces with "\" as with "/"; a member whose path is absolute or climbs out with
// ".." is skipped and not counted. Nothing is written through a symbolic link found below
// targetFolder. Raises ExtractionStopped before writing anything when the members' sizes add
// up to more than the free space, and at once when a member's bytes cannot be written; raises
// std::runtime_error when a folder or file cannot be created or the archive's data cannot be
// read. Member names are UTF-8; the two paths are 8-bit engine paths.
int extractZip(const std::string& archiveName, const std::string& targetFolder);

}  // namespace platform
