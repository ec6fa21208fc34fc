#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/NativePath.h"

namespace platform {

// The version block in place of the Windows version resource. The build writes it into the
// program file's section VersionSectionName (resources/version); the functions below find it in
// a program file and answer queries on it as the Windows version functions do.
//
// Layout, little-endian: the 4 bytes of VersionBlockMagic, the block's total size (32 bits),
// then entries up to that size, each a query path (16-bit length, bytes) and its item (32-bit
// length, bytes). Query paths are those of VerQueryValue: "\" for the fixed part,
// "\VarFileInfo\Translation" for the translation list (16-bit language, 16-bit code page),
// "\StringFileInfo\<language><code page in 8 hex digits>\<name>" for a zero-terminated value.

inline constexpr const char* VersionSectionName = ".melvarin_version";
inline constexpr std::string_view VersionBlockMagic = "MVVB";

// The fixed part, as the Windows structure of that name.
struct VS_FIXEDFILEINFO {
    std::uint32_t dwSignature = 0xFEEF04BD;
    std::uint32_t dwStrucVersion = 0x00010000;
    std::uint32_t dwFileVersionMS = 0;
    std::uint32_t dwFileVersionLS = 0;
    std::uint32_t dwProductVersionMS = 0;
    std::uint32_t dwProductVersionLS = 0;
    std::uint32_t dwFileFlagsMask = 0x3F;
    std::uint32_t dwFileFlags = 0;
    std::uint32_t dwFileOS = 0;
    std::uint32_t dwFileType = 1;  // an application
    std::uint32_t dwFileSubtype = 0;
    std::uint32_t dwFileDateMS = 0;
    std::uint32_t dwFileDateLS = 0;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 13 * 4);

// Size of the version block of a program file; 0 when the file cannot be read or has no
// well-formed block.
std::uint32_t getFileVersionInfoSize(const NativePath& fileName);
// Copies the block into data; False when there is none or size is smaller than the block.
bool getFileVersionInfo(const NativePath& fileName, std::uint32_t size, void* data);
// The item that subBlock names (compared without regard to case) inside a block read by
// getFileVersionInfo; False when the block holds no such item.
bool verQueryValue(const void* block, const std::string& subBlock, const void** item,
                   std::uint32_t* length);

// What the build puts into the block.
struct VersionString {
    std::string_view name;
    std::string_view value;
};

template <std::size_t Count>
struct VersionBlockSource {
    VS_FIXEDFILEINFO fixed;
    std::uint16_t language = 0;
    std::uint16_t codePage = 0;
    std::array<VersionString, Count> strings;
};

namespace versionblock {

inline constexpr std::string_view stringFileInfo = "\\StringFileInfo\\";
inline constexpr std::string_view translation = "\\VarFileInfo\\Translation";
inline constexpr std::size_t fixedSize = sizeof(VS_FIXEDFILEINFO);

constexpr std::size_t entrySize(std::size_t keyLength, std::size_t itemLength) {
    return 2 + keyLength + 4 + itemLength;
}

class Writer {
public:
    constexpr explicit Writer(unsigned char* out) : out_(out) {}
    constexpr void bytes(std::string_view text) {
        for (char c : text) *out_++ = static_cast<unsigned char>(c);
    }
    constexpr void number(std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i) *out_++ = static_cast<unsigned char>(value >> (8 * i));
    }
    constexpr void hex(std::uint32_t value, int digits) {
        for (int i = digits - 1; i >= 0; --i) *out_++ = "0123456789ABCDEF"[(value >> (4 * i)) & 15];
    }

private:
    unsigned char* out_;
};

}  // namespace versionblock

template <std::size_t Count>
constexpr std::size_t versionBlockSize(const VersionBlockSource<Count>& source) {
    std::size_t size = 8 + versionblock::entrySize(1, versionblock::fixedSize) +
                       versionblock::entrySize(versionblock::translation.size(), 4);
    for (const VersionString& string : source.strings) {
        size += versionblock::entrySize(
            versionblock::stringFileInfo.size() + 9 + string.name.size(), string.value.size() + 1);
    }
    return size;
}

// The block's bytes; Size must be versionBlockSize(source).
template <std::size_t Size, std::size_t Count>
constexpr std::array<unsigned char, Size> makeVersionBlock(
    const VersionBlockSource<Count>& source) {
    std::array<unsigned char, Size> block{};
    versionblock::Writer out(block.data());
    out.bytes(VersionBlockMagic);
    out.number(Size, 4);
    out.number(1, 2);
    out.bytes("\\");
    out.number(versionblock::fixedSize, 4);
    const VS_FIXEDFILEINFO& f = source.fixed;
    for (std::uint32_t value :
         {f.dwSignature, f.dwStrucVersion, f.dwFileVersionMS, f.dwFileVersionLS,
          f.dwProductVersionMS, f.dwProductVersionLS, f.dwFileFlagsMask, f.dwFileFlags, f.dwFileOS,
          f.dwFileType, f.dwFileSubtype, f.dwFileDateMS, f.dwFileDateLS}) {
        out.number(value, 4);
    }
    out.number(versionblock::translation.size(), 2);
    out.bytes(versionblock::translation);
    out.number(4, 4);
    out.number(source.language, 2);
    out.number(source.codePage, 2);
    for (const VersionString& string : source.strings) {
        out.number(versionblock::stringFileInfo.size() + 9 + string.name.size(), 2);
        out.bytes(versionblock::stringFileInfo);
        out.hex(source.language, 4);
        out.hex(source.codePage, 4);
        out.bytes("\\");
        out.bytes(string.name);
        out.number(string.value.size() + 1, 4);
        out.bytes(string.value);
        out.number(0, 1);
    }
    return block;
}

}  // namespace platform
