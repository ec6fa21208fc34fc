#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace support {

// Writes a zip archive with libzip holding the members in order; a name ending in "/" is a
// folder entry. Names are marked UTF-8, except those libzip refuses as UTF-8 (stray bytes),
// which go in unmarked. Raises std::runtime_error on failure.
void writeZip(const std::string& zipPath,
              const std::vector<std::pair<std::string, std::string>>& members);

// What an archive's headers (the local one and the central directory's) declare of a member.
enum class DeclaredField { Crc32, UnpackedSize };

// Rewrites one declared field of the member named name in both its headers, as a damaged or
// forged archive holds it; the member's data stay. Raises std::runtime_error when the archive
// holds no such member.
void forgeDeclaredField(const std::string& zipPath, const std::string& name, DeclaredField field,
                        std::uint32_t value);

// The ways an archive can be damaged past opening.
enum class ZipDamage {
    CutShort,       // its second half is gone, the central directory's end record with it
    EntryCountOff,  // the end record counts one member more than the central directory holds
};

// Damages the archive at zipPath (one libzip wrote, without a comment) in place.
void damageZip(const std::string& zipPath, ZipDamage damage);

// libzip's own text for one of its error codes (ZIP_ER_NOZIP, ...), as zip_error_strerror
// gives it.
std::string libzipReason(int zipErrorCode);

}  // namespace support
