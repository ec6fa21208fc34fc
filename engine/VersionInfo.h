#pragma once

#include <cstdint>
#include <string>

#include "platform/NativePath.h"

// The program's own version block, read once at start-up from the running program file.

std::uint32_t SwapWords(std::uint32_t value);

// The value Name of the version strings of the first translation; "" when none can be had.
std::string GetVersionInfoString(const std::string& name);

// Kind 0 file version a.b, 1 file version a.b.c.d, 2 product version a.b, 3 product a.b.c.d.
std::string GetFileVersionString(std::uint8_t kind);

// Reads the version block of a program file; the program calls it with its own path at start.
// A file without a block leaves every read answering "".
void VersionInfoInitialization(const platform::NativePath& programFile);
void VersionInfoFinalization();
