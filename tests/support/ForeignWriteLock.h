#pragma once

#include <string>

namespace support {

// A write lock on a file held by another process (a forked child) for the lifetime of this
// object, as when another program has the file open for writing. Raises std::runtime_error
// when the lock could not be taken.
class ForeignWriteLock {
public:
    explicit ForeignWriteLock(const std::string& path);
    ~ForeignWriteLock();
    ForeignWriteLock(const ForeignWriteLock&) = delete;
    ForeignWriteLock& operator=(const ForeignWriteLock&) = delete;

private:
    // Ends the child, which drops its lock.
    void letGo();

    int child_ = -1;
    int release_ = -1;  // write end of the pipe whose closing lets the child go
};

}  // namespace support
