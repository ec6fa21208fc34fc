/*
 * Loads one program file's version block into file-level variables and answers version texts from
 * it. VersionInfoInitialization must run first; the readers look up entries in the shared buffer
 * and answer "" while the loaded flag is down. VersionInfoFinalization lowers that flag again.
 */
#include "engine/VersionInfo.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/VersionResource.h"

namespace {

bool VersionInfoLoaded = false;
platform::NativePath VersionInfoFileName;
std::uint32_t VersionInfoSize = 0;
std::vector<unsigned char> VersionInfoBuffer;

std::uint32_t highWord(std::uint32_t value) {
    return value >> 16;
}
std::uint32_t lowWord(std::uint32_t value) {
    return value & 0xFFFF;
}

}  // namespace

// A translation entry holds the language word, then the code page word. Read as one little-endian
// number, 0x0409 and 0x04B0 arrive as 0x04B00409; swapped they give "040904b0", the order the
// string table's name needs.
std::uint32_t SwapWords(std::uint32_t value) {
    return value << 16 | value >> 16;
}

std::string GetVersionInfoString(const std::string& name) {
    if (!VersionInfoLoaded) return {};
    const void* item = nullptr;
    std::uint32_t length = 0;
    if (!platform::verQueryValue(VersionInfoBuffer.data(), "\\VarFileInfo\\Translation", &item,
                                 &length) ||
        length < 4) {
        return {};
    }
    std::uint32_t translation = 0;
    std::memcpy(&translation, item, sizeof translation);
    // The fixed part takes 25 characters, which leaves 230 for name; snprintf cuts off what is
    // longer.
    char path[256];
    std::snprintf(path, sizeof path, "\\StringFileInfo\\%.8x\\%s", SwapWords(translation),
                  name.c_str());
    if (!platform::verQueryValue(VersionInfoBuffer.data(), path, &item, &length)) return {};
    // Stops at the first zero byte, or at length when there is none, so a closing zero does not
    // get into the result.
    return std::string(static_cast<const char*>(item),
                       strnlen(static_cast<const char*>(item), length));
}

std::string GetFileVersionString(std::uint8_t kind) {
    if (!VersionInfoLoaded) return {};
    const void* item = nullptr;
    std::uint32_t length = 0;
    if (!platform::verQueryValue(VersionInfoBuffer.data(), "\\", &item, &length) ||
        length < sizeof(platform::VS_FIXEDFILEINFO)) {
        return {};
    }
    platform::VS_FIXEDFILEINFO fixed;
    // Copied out because the block's bytes need not be aligned for the structure.
    std::memcpy(&fixed, item, sizeof fixed);
    const auto dotted = [](std::uint32_t mostSignificant, std::uint32_t leastSignificant,
                           bool fourParts) {
        std::string text = std::to_string(highWord(mostSignificant)) + "." +
                           std::to_string(lowWord(mostSignificant));
        if (fourParts) {
            text += "." + std::to_string(highWord(leastSignificant)) + "." +
                    std::to_string(lowWord(leastSignificant));
        }
        return text;
    };
    switch (kind) {
        case 0:
        case 1:
            return dotted(fixed.dwFileVersionMS, fixed.dwFileVersionLS, kind == 1);
        case 2:
        case 3:
            return dotted(fixed.dwProductVersionMS, fixed.dwProductVersionLS, kind == 3);
        default:
            return {};
    }
}

void VersionInfoInitialization(const platform::NativePath& programFile) {
    // Lowered before the buffer changes, so a failed second load does not leave the flag up from
    // the first.
    VersionInfoLoaded = false;
    // Kept whole: a Linux path may be longer than the 260 characters of a Windows one.
    VersionInfoFileName = programFile;
    VersionInfoSize = platform::getFileVersionInfoSize(VersionInfoFileName);
    VersionInfoBuffer.assign(VersionInfoSize, 0);
    // A size of 0 means no block, and the second call is then skipped.
    VersionInfoLoaded =
        VersionInfoSize > 0 && platform::getFileVersionInfo(VersionInfoFileName, VersionInfoSize,
                                                            VersionInfoBuffer.data());
}

void VersionInfoFinalization() {
    // Reads after the release answer "" instead of touching freed memory.
    VersionInfoLoaded = false;
    VersionInfoBuffer = {};
}
