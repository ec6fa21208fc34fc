#pragma once

#include <string>
#include <string_view>

#include "platform/NativePath.h"

namespace platform {

// The few descriptor steps the stand-ins that write files share. Interrupted calls are retried;
// failures raise EInOutError with the system's error number.

// Opens path with the system's open flags, creating it with mode where they ask so.
int openDescriptor(const NativePath& path, int flags, unsigned mode);

// Writes all of bytes, or raises (a full disk: ENOSPC).
void writeAll(int descriptor, std::string_view bytes);

// Closes; the error number of a failed close (the first report of a lost write on some file
// systems), 0 when it closed. An interrupted close has still released the descriptor.
int closeDescriptor(int descriptor);

}  // namespace platform
