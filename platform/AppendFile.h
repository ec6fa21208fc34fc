#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/NativePath.h"
#include "platform/SharedReadFile.h"

namespace platform {

// The file at the path is not, or is no longer, the one the writer made: another writer holds
// it (ERROR_SHARING_VIOLATION), or its name is gone (ENOENT), is a symbolic link (ELOOP),
// leads to another file (ESTALE) or to something that is not a regular file (EINVAL; ENXIO for
// a FIFO without a reader or a socket).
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

// A regular file that must be complete after every line, written by the one writer that made
// it. One descriptor stays open from the first line to the end, and every append is one write
// to it: once the call returns, the bytes are in the file for any reader. While open, the file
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
    // name is not followed (ELOOP), nor is anything but a regular file opened or waited on. A
    // file another writer holds raises FileTakenOver before anything of it is emptied.
    void createEmpty();
    // Appends bytes at the end of the file, once the name is seen to lead still to the file
    // this writer opened first; otherwise raises FileTakenOver and writes nothing anywhere. The
    // file is never made again: a writer that has opened nothing raises ENOENT when no file is
    // there.
    void append(std::string_view bytes);
    // Closes the file, which lets its lock go; raises FileTakenOver, once, when the name no
    // longer leads to it, and a failed close (the first report of a failed write on some file
    // systems) raises. The next append opens the file again.
    void close();

private:
    void open(bool empty);
    // Each raises FileTakenOver once the name leads elsewhere.
    void checkName();
    void checkNameIfMoved();
    void stopWatching();
    void drop();  // closes the file and the watch
    NativePath path_;
    int descriptor_ = -1;
    // Tells of every change to the file's links or to a folder of its path moving, so that a
    // line needs no lookup by name while nothing changed; -1 where the system cannot tell.
    int watch_ = -1;
    std::vector<int> watched_;  // the watches in watch_; none once it can no longer tell
    std::optional<FileIdentity> identity_;  // of the file this writer opened first
    bool taken_ = false;                    // a look found the name leading elsewhere
};

}  // namespace platform
