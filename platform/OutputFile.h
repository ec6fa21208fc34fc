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
    // Opens the file for appending, creating it for the user alone (0600) when it is missing.
    // Only a regular file of the user's own is opened: EINVAL for anything else, EPERM for
    // another's file (ELOOP for a link, as always).
    static OutputFile appendingToOwnFile(const NativePath& path);
    ~OutputFile();  // closes a file still open, dropping a failure
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // All of bytes, or a failure (a full disk: ENOSPC).
    void write(std::string_view bytes);
    // A failed close can be the first report of a failed write.
    void close();

private:
    explicit OutputFile(int descriptor) : descriptor_(descriptor) {}
    int descriptor_;
};

}  // namespace platform
