#pragma once

#include <string>

#include "platform/NativePath.h"

namespace platform {

// A loaded language library: a shared library exporting the C function
// `int MelvarinLoadString(unsigned id, char* buffer, int bufferSize)`, which copies the text of
// id into buffer (at most bufferSize - 1 characters and a NUL) and returns the characters
// copied, 0 when the library has no such text.
class LanguageLibrary;

// The library of that file name, from the program's folder (the name matched without regard to
// case) or else the library search path; nullptr when it cannot be loaded. A library stays
// loaded to the end of the program: loading the same path again gives the same one, and once
// loaded it is found by its bare file name too, wherever it came from.
const LanguageLibrary* loadLanguageLibrary(const NativePath& fileName);

// The text of id into buffer, like LoadStringA: the characters copied, 0 when there is none.
int loadString(const LanguageLibrary& library, unsigned id, char* buffer, int bufferSize);

}  // namespace platform
