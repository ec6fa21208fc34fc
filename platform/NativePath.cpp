/*
 * Turns native paths into the program's 8-bit text through utf8ToAnsi.
 */
#include "platform/NativePath.h"

#include "platform/Cp1252.h"

namespace platform {

std::string pathText(const NativePath& path) {
    return utf8ToAnsi(path);
}

}  // namespace platform
