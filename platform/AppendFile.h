#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/NativePath.h"
#include "platform/SharedReadFile.h"

namespace platform {

// The file at the path is not, or is no longer, the one the writer made: another writer holds
// it (ERROR_SHARING_VIOLATION), or its name is gone (ENOENT), is a symbolic link (ELOOP) or
// leads to another file (ESTALE).
class FileTakenOver : public EInOutError {
public:
    using EInOutError::EInOutError;
};

// Where a file lies: its device and inode.
struct FileIdentity {
    std::uint32_t deviceMajor = 0;
    std::uint32_t deviceMinor = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// A file that must be complete after every line, written by the one writer that made it. One
// descriptor stays open from the first line to the end, and every append is one write to it:
// once the call returns, the bytes are in the file for any reader. While open, a regular file
// is locked against other writers, through both flock and fcntl so that programs using either
// see it taken. Failures raise EInOutError with the system's error number.
class AppendFile {
public:
    explicit AppendFile(NativePath path) : path_(std::move(path)) {}
    ~AppendFile();  // closes; an error while closing is dropped
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    const NativePath& path() const { return path_; }

    // Creates the file, or empties it when it exists, and keeps it open; a symbolic link at the
    // name is not followed (ELOOP). A file another writer holds raises FileTakenOver before
    // anything of it is emptied.
    void createEmpty();
    // Appends bytes at the end of the file, once the name is seen to lead still to the file
    // this writer opened first; otherwise raises FileTakenOver and writes nothing anywhere. The
    // file is never made again: a writer that has opened nothing raises ENOENT when no file is
    // there.
    void append(std::string_view bytes);
    // Closes the file, which lets its lock go; a failed close (the first report of a failed
    // write on some file systems) raises. The next append opens the file again.
    void close();

private:
    void open(bool empty);
    void checkName() const;
    NativePath path_;
    int descriptor_ = -1;
    std::optional<FileIdentity> identity_;  // of the file this writer opened first
};

}  // namespace platform
