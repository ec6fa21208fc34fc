#pragma once

#include <sys/resource.h>

namespace support {

// Writes beyond the size limit fail with EFBIG, as writes to a full disk fail with ENOSPC. The
// limit holds for the whole process while this object lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int);
};

}  // namespace support
