#pragma once

#include <string>
#include <string_view>

#include "platform/NativePath.h"

namespace platform {

// A file written in pieces through one open descriptor, for files the program makes itself.
// It is never reached through a symbolic link at its last piece. Every failure raises
// EInOutError with the system's error number.
class OutputFile {
public:
    // Creates the file, or empties the one there; with exclusive a file that exists already
    // fails (EEXIST) and is left as it is.
    OutputFile(const NativePath& path, bool exclusive);
    ~OutputFile();  // closes a file still open, dropping a failure
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // All of bytes, or a failure (a full disk: ENOSPC).
    void write(std::string_view bytes);
    // A failed close can be the first report of a failed write.
    void close();

private:
    int descriptor_;
};

}  // namespace platform
