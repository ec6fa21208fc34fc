/*
 * Finds the version block in an ELF program file and looks up entries in it. readBlock checks the
 * file's identification, sectionOf fetches the named section for either word size, and
 * checkedBlock cuts it to its declared size and walks its entries. The two file functions build on
 * that and each read the file afresh. verQueryValue works on the caller's copy alone and hands out
 * pointers into it, so that copy must outlive them.
 */
#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/TextCase.h"
#include "platform/VersionResource.h"

namespace platform {

namespace {

std::uint32_t readNumber(const unsigned char* at, int width) {
    // Builds the value from the highest byte down: the bytes 34 12 at width 2 give 0x12, then
    // 0x1234. A width above 4 would push bytes out of the 32-bit result.
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

// Calls visit(key, item, itemLength) for each entry; False when the entries do not fill the
// block exactly.
template <class Visit>
bool walkEntries(const unsigned char* block, std::uint32_t size, Visit&& visit) {
    // Entries start behind the 4 bytes of magic and the 4 of total size. From here on at never
    // passes size, so size - at cannot wrap, whereas a sum of at and a length from the file could.
    std::uint32_t at = 8;
    while (at < size) {
        if (size - at < 2) return false;
        const std::uint32_t keyLength = readNumber(block + at, 2);
        at += 2;
        // The extra 4 covers the item length that follows the key, so both can be read after this
        // one test.
        if (size - at < keyLength + 4) return false;
        const std::string_view key(reinterpret_cast<const char*>(block + at), keyLength);
        at += keyLength;
        const std::uint32_t itemLength = readNumber(block + at, 4);
        at += 4;
        if (size - at < itemLength) return false;
        // A visitor that returns true ends the walk at once, and the entries behind it stay
        // unchecked.
        if (visit(key, block + at, itemLength)) return true;
        at += itemLength;
    }
    return at == size;
}

// The bytes of the block when they form one; the section may hold padding after it.
std::optional<std::vector<unsigned char>> checkedBlock(std::vector<unsigned char> section) {
    if (section.size() < 8 ||
        std::memcmp(section.data(), VersionBlockMagic.data(), VersionBlockMagic.size()) != 0) {
        return std::nullopt;
    }
    const std::uint32_t size = readNumber(section.data() + 4, 4);
    // The declared size must cover its own header and lie within the section; a section of 4096
    // bytes that declares 600 is cut to 600.
    if (size < 8 || size > section.size()) return std::nullopt;
    section.resize(size);
    // This visitor never stops the walk, so every entry's lengths are checked before the block is
    // handed on.
    if (!walkEntries(section.data(), size, [](auto, auto, auto) { return false; })) {
        return std::nullopt;
    }
    return section;
}

template <class Header, class Section>
std::optional<std::vector<unsigned char>> sectionOf(std::ifstream& file, std::uint64_t fileSize) {
    Header header{};
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(&header), sizeof header)) return std::nullopt;
    // The table must lie within the file before memory is taken for it. Dividing the room left
    // avoids an overflowing product: with 1000 bytes behind e_shoff and 64-byte section headers,
    // 15 fit and an e_shnum of 16 is refused.
    if (header.e_shentsize != sizeof(Section) || header.e_shnum == 0 ||
        header.e_shstrndx >= header.e_shnum || header.e_shoff > fileSize ||
        (fileSize - header.e_shoff) / sizeof(Section) < header.e_shnum) {
        return std::nullopt;
    }
    std::vector<Section> sections(header.e_shnum);
    file.seekg(static_cast<std::streamoff>(header.e_shoff));
    if (!file.read(reinterpret_cast<char*>(sections.data()),
                   static_cast<std::streamsize>(sections.size() * sizeof(Section)))) {
        return std::nullopt;
    }
    const auto contents = [&](const Section& section) -> std::optional<std::vector<unsigned char>> {
        // SHT_NOBITS sections occupy no bytes in the file. The offset is tested first so that the
        // subtraction cannot wrap, and the size is bounded before it is used to allocate.
        if (section.sh_type == SHT_NOBITS || section.sh_offset > fileSize ||
            section.sh_size > fileSize - section.sh_offset) {
            return std::nullopt;
        }
        std::vector<unsigned char> bytes(section.sh_size);
        file.seekg(static_cast<std::streamoff>(section.sh_offset));
        if (!file.read(reinterpret_cast<char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()))) {
            return std::nullopt;
        }
        return bytes;
    };
    const auto names = contents(sections[header.e_shstrndx]);
    if (!names) return std::nullopt;
    const std::string_view wanted(VersionSectionName);
    for (const Section& section : sections) {
        if (section.sh_name >= names->size()) continue;
        const char* name = reinterpret_cast<const char*>(names->data()) + section.sh_name;
        // strnlen keeps the search inside the name table even when its last name lacks a
        // terminator. Comparing the lengths first rules out longer names that merely start with
        // the wanted one.
        if (strnlen(name, names->size() - section.sh_name) == wanted.size() &&
            wanted == std::string_view(name, wanted.size())) {
            return contents(section);
        }
    }
    return std::nullopt;
}

// The version block of a program file: the section named VersionSectionName of an ELF file.
std::optional<std::vector<unsigned char>> readBlock(const NativePath& fileName) {
    std::ifstream file(fileName, std::ios::binary | std::ios::ate);
    // Opening at the end makes tellg report the file's size; a failed open becomes -1 and ends
    // below.
    const std::streamoff end = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    if (end < 0) return std::nullopt;
    const auto fileSize = static_cast<std::uint64_t>(end);
    unsigned char ident[EI_NIDENT] = {};
    file.seekg(0);
    // Only little-endian files are accepted, because sectionOf copies the headers into their
    // structs without swapping bytes.
    if (!file.read(reinterpret_cast<char*>(ident), EI_NIDENT) ||
        std::memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != ELFDATA2LSB) {
        return std::nullopt;
    }
    std::optional<std::vector<unsigned char>> section;
    // A class other than these two leaves section empty, which reads as no block.
    if (ident[EI_CLASS] == ELFCLASS64) section = sectionOf<Elf64_Ehdr, Elf64_Shdr>(file, fileSize);
    if (ident[EI_CLASS] == ELFCLASS32) section = sectionOf<Elf32_Ehdr, Elf32_Shdr>(file, fileSize);
    return section ? checkedBlock(std::move(*section)) : std::nullopt;
}

}  // namespace

std::uint32_t getFileVersionInfoSize(const NativePath& fileName) {
    const auto block = readBlock(fileName);
    return block ? static_cast<std::uint32_t>(block->size()) : 0;
}

bool getFileVersionInfo(const NativePath& fileName, std::uint32_t size, void* data) {
    const auto block = readBlock(fileName);
    // The file may have changed since the caller asked for the size, so the block just read is
    // measured again before it is copied.
    if (!block || block->size() > size) return false;
    std::memcpy(data, block->data(), block->size());
    return true;
}

bool verQueryValue(const void* block, const std::string& subBlock, const void** item,
                   std::uint32_t* length) {
    const auto* bytes = static_cast<const unsigned char*>(block);
    // Kept apart from the result of walkEntries, which is also true when the walk reaches the end
    // without a match.
    bool found = false;
    // The size comes from the block itself, so block must be one that getFileVersionInfo filled.
    // Without a match, item and length keep their old values.
    walkEntries(bytes, readNumber(bytes + 4, 4),
                [&](std::string_view key, const unsigned char* at, std::uint32_t itemLength) {
                    found = equalWithoutCase(key, subBlock);
                    if (found) {
                        *item = at;
                        *length = itemLength;
                    }
                    return found;
                });
    return found;
}

}  // namespace platform
