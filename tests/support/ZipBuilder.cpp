/*
 * Builds zip archives through libzip and then spoils them by editing their bytes. Building opens
 * an archive, adds each member and writes the file on closing; a failure on the way discards the
 * archive. The forging and damaging functions read the whole file, find the end record in its last
 * 22 bytes and patch little-endian fields from there, which works only for archives without a
 * comment.
 */
#include "tests/support/ZipBuilder.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "tests/support/TempDir.h"

namespace support {

namespace {

// The end record (libzip writes no comment) closes the archive.
constexpr std::size_t EndRecordSize = 22;

std::runtime_error zipError(zip_t* archive, const std::string& what) {
    return std::runtime_error(what + ": " + zip_strerror(archive));
}

void addMember(zip_t* archive, const std::string& name, const std::string& bytes) {
    // A folder entry has no data, so bytes given with such a name are ignored.
    if (!name.empty() && name.back() == '/') {
        if (zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8) < 0)
            throw zipError(archive, "cannot add folder " + name);
        return;
    }
    // libzip reads the source when the archive is closed, so it gets its own copy.
    void* copy = bytes.empty() ? nullptr : std::malloc(bytes.size());
    if (copy != nullptr) std::memcpy(copy, bytes.data(), bytes.size());
    // The last argument hands the copy to the source, which frees it later; if no source was made,
    // the copy is still ours to free.
    zip_source_t* source = zip_source_buffer(archive, copy, bytes.size(), 1);
    if (source == nullptr) {
        std::free(copy);
        throw zipError(archive, "cannot buffer " + name);
    }
    // libzip takes over the source only when the add succeeds, so a refused one can serve the
    // second try and must be freed after that. A repeated name replaces the earlier member.
    zip_int64_t index =
        zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    // A name that libzip will not take for UTF-8 goes in unmarked, as old zip tools write their
    // code page's names.
    if (index < 0) index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        throw zipError(archive, "cannot add " + name);
    }
    // A fixed time stamp, so the same members always make the same archive bytes.
    constexpr time_t fixedTime = 1767225600;  // 2026-01-01 00:00 UTC
    if (zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), fixedTime, 0) < 0)
        throw zipError(archive, "cannot stamp " + name);
}

// libzip writes no file for an archive without members; an empty archive is just its
// end-of-central-directory record.
void writeEmptyZip(const std::string& zipPath) {
    // The bytes not listed are zero: no members, a directory of no size and no comment.
    const char record[EndRecordSize] = {'P', 'K', 5, 6};
    writeFile(zipPath, std::string(record, sizeof record));
}

std::uint32_t readLittleEndian(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    // Starts at the highest byte: 34 12 (hex) becomes 12, then 1234. Reading past the end throws
    // from at().
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    }
    return value;
}

void writeLittleEndian(std::string& bytes, std::size_t at, std::uint32_t value,
                       std::size_t size = 4) {
    for (std::size_t i = 0; i < size; ++i)
        bytes.at(at + i) = static_cast<char>(value >> (8 * i) & 0xFF);
}

}  // namespace

void forgeDeclaredField(const std::string& zipPath, const std::string& name, DeclaredField field,
                        std::uint32_t value) {
    std::string bytes = readFile(zipPath);
    // The end record gives the central directory.
    if (bytes.size() < EndRecordSize) throw std::runtime_error("no zip archive: " + zipPath);
    const std::size_t end = bytes.size() - EndRecordSize;
    // In the end record, the total member count is at offset 10 and the central directory's
    // position at 16.
    const std::uint32_t entries = readLittleEndian(bytes, end + 10, 2);
    std::size_t central = readLittleEndian(bytes, end + 16, 4);
    // The checksum is at offset 16 in the central header and 14 in the local one; the unpacked
    // size follows 8 bytes later, at 24 and 22, with the packed size between them.
    const std::size_t fieldOffset = field == DeclaredField::Crc32 ? 0 : 8;
    for (std::uint32_t entry = 0; entry < entries; ++entry) {
        const std::uint32_t nameLength = readLittleEndian(bytes, central + 28, 2);
        // A central entry is 46 fixed bytes, then name, extra field and comment, whose lengths
        // vary.
        const std::size_t next = central + 46 + nameLength +
                                 readLittleEndian(bytes, central + 30, 2) +
                                 readLittleEndian(bytes, central + 32, 2);
        if (bytes.compare(central + 46, nameLength, name) == 0) {
            const std::size_t local = readLittleEndian(bytes, central + 42, 4);
            writeLittleEndian(bytes, central + 16 + fieldOffset, value);
            writeLittleEndian(bytes, local + 14 + fieldOffset, value);
            writeFile(zipPath, bytes);
            return;
        }
        central = next;
    }
    throw std::runtime_error("no member " + name + " in " + zipPath);
}

void damageZip(const std::string& zipPath, ZipDamage damage) {
    std::string bytes = readFile(zipPath);
    if (bytes.size() < EndRecordSize) throw std::runtime_error("no zip archive: " + zipPath);
    if (damage == ZipDamage::CutShort) {
        bytes.resize(bytes.size() / 2);
    } else {
        // The members on this disk and in all, two bytes each.
        const std::size_t end = bytes.size() - EndRecordSize;
        // Both counts go up by one, so they still agree with each other and differ only from the
        // directory.
        for (const std::size_t at : {end + 8, end + 10}) {
            writeLittleEndian(bytes, at, readLittleEndian(bytes, at, 2) + 1, 2);
        }
    }
    writeFile(zipPath, bytes);
}

std::string libzipReason(int zipErrorCode) {
    zip_error_t error;
    zip_error_init_with_code(&error, zipErrorCode);
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    return reason;
}

void writeZip(const std::string& zipPath,
              const std::vector<std::pair<std::string, std::string>>& members) {
    if (members.empty()) return writeEmptyZip(zipPath);
    int error = 0;
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) throw std::runtime_error("cannot create " + zipPath);
    try {
        for (const auto& [name, bytes] : members) addMember(archive, name, bytes);
    } catch (...) {
        // Discarding frees the archive without writing the members added so far.
        zip_discard(archive);
        throw;
    }
    // The file is written here. A failed close leaves the archive open, so its message is copied
    // before the discard frees it.
    if (zip_close(archive) < 0) {
        const std::string message = zip_strerror(archive);
        zip_discard(archive);
        throw std::runtime_error("cannot write " + zipPath + ": " + message);
    }
}

}  // namespace support
