#pragma once

#include <string>

namespace platform {

// A path as the file system spells it: its own bytes (UTF-8 on this desktop), kept from where
// it leaves the system (a dialog, the environment, a folder listing, a zip member) until it goes
// back there. It is never the program's 8-bit text: it becomes text only where it is shown or
// written into a file, through pathText or the window's own conversion.
using NativePath = std::string;

// The path as the program's 8-bit text (Windows-1252), "?" for each letter the code page lacks,
// as the Windows program writes such a name into its log entries and header lines. Bytes that
// are no well-formed UTF-8 (an overlong form, a surrogate, a cut or stray byte) give "?" each,
// never the letter a lenient reading would make of them.
std::string pathText(const NativePath& path);

}  // namespace platform
