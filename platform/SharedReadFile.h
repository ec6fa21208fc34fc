#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include "platform/NativePath.h"

namespace platform {

// The system error number of a file that another program holds open for writing.
inline constexpr int ERROR_SHARING_VIOLATION = 32;

// A failed file operation, as the class library reports it: "I/O error " + the error number.
class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(int errorCode);
    int ErrorCode;
};

// A file opened for reading that lets others read it but not write it. The system knows no
// share modes, so a write lock held on the file counts as another program writing it
// (ERROR_SHARING_VIOLATION), and a read lock is held while the file is open.
class SharedReadFile {
public:
    // Raises EInOutError with the system's error number when the file cannot be opened, EISDIR
    // for a folder and EINVAL for anything else that is not a regular file (FIFO, device).
    explicit SharedReadFile(const NativePath& path);
    ~SharedReadFile();
    SharedReadFile(const SharedReadFile&) = delete;
    SharedReadFile& operator=(const SharedReadFile&) = delete;

    // Up to size bytes into buffer; 0 at the end of the file. Raises EInOutError.
    std::size_t read(char* buffer, std::size_t size);

private:
    int descriptor_;
};

}  // namespace platform
