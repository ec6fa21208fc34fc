#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/NativePath.h"

namespace platform {

// An extraction ended before its end for want of room: a member's bytes could not be written
// (a full disk), or the archive unpacked would not fit in the free space of the target.
class ExtractionStopped : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A member left out for its name, and why, in the program's words.
struct SkippedMember {
    std::string name;  // as the archive holds it: UTF-8 bytes, perhaps malformed
    std::string reason;

    bool operator==(const SkippedMember&) const = default;
};

// Unpacks a zip archive. Every member (the original component's "*.*" matches them all) is
// written below targetFolder with its folder path kept, missing folders created and existing
// files overwritten. Returns the number of members extracted, folder entries included, or a
// negative number when archiveName or targetFolder is empty. A member name may separate its
// pieces with "\" as with "/"; a member that has no name, whose path is absolute, climbs out
// with "..", names nothing below the folder, or is not well-formed UTF-8 (an overlong form, a
// surrogate, a stray byte) is skipped, not counted, and added to skipped when that is given,
// also when the extraction then fails. Nothing is written through a symbolic link found below
// targetFolder. Raises std::runtime_error with libzip's reason ("Not a zip archive", "Zip
// archive inconsistent", ...) when the archive cannot be opened; raises ExtractionStopped
// before writing anything when the members' sizes add up to more than the free space, and at
// once when a member's bytes cannot be written; raises std::runtime_error when a folder or file
// cannot be created or the archive's data cannot be read. Member names are UTF-8 (libzip
// decodes the legacy code page of entries not marked so) and become the pieces of the files'
// paths byte for byte.
int extractZip(const NativePath& archiveName, const NativePath& targetFolder,
               std::vector<SkippedMember>* skipped = nullptr);

}  // namespace platform
