#pragma once

#include <stdexcept>
#include <string>

#include "platform/NativePath.h"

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
// separate its pieces with "\" as with "/"; a member whose path is absolute, climbs out with
// "..", or is not well-formed UTF-8 (an overlong form, a surrogate, a stray byte) is skipped
// and not counted. Nothing is written through a symbolic link found below
// targetFolder. Raises ExtractionStopped before writing anything when the members' sizes add
// up to more than the free space, and at once when a member's bytes cannot be written; raises
// std::runtime_error when a folder or file cannot be created or the archive's data cannot be
// read. Member names are UTF-8 (libzip decodes the legacy code page of entries not marked so)
// and become the pieces of the files' paths byte for byte.
int extractZip(const NativePath& archiveName, const NativePath& targetFolder);

}  // namespace platform
