#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/NativePath.h"

namespace platform {

// A file that must be complete after every line. One descriptor stays open from the first line
// to the end, and every append is one write to it: once the call returns, the bytes are in the
// file for any reader. Failures raise EInOutError with the system's error number.
class AppendFile {
public:
    explicit AppendFile(NativePath path) : path_(std::move(path)) {}
    ~AppendFile();  // closes; an error while closing is dropped
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    const NativePath& path() const { return path_; }

    // Creates the file, or empties it when it exists, and keeps it open.
    void createEmpty();
    // Appends bytes at the end of the file. The file is never made again: one removed since the
    // last append raises ENOENT, unless another file has taken its name, which is then
    // appended to as the name leads there.
    void append(std::string_view bytes);
    // Closes the file; a failed close (the first report of a failed write on some file
    // systems) raises. The next append opens the file again.
    void close();

private:
    void openExisting();
    NativePath path_;
    int descriptor_ = -1;
};

}  // namespace platform
