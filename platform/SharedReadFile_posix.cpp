#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/SharedReadFile.h"

namespace platform {

EInOutError::EInOutError(int errorCode)
    : std::runtime_error("I/O error " + std::to_string(errorCode)), ErrorCode(errorCode) {}

SharedReadFile::SharedReadFile(const NativePath& path)
    : descriptor_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {
    if (descriptor_ < 0) throw EInOutError(errno);
    // Not blocking on the open lets a FIFO be told apart at once; a FIFO or a device may never
    // end, so only a regular file is read.
    struct stat status {};
    int error = 0;
    if (::fstat(descriptor_, &status) != 0) {
        error = errno;
    } else if (!S_ISREG(status.st_mode)) {
        error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    }
    if (error != 0) {
        ::close(descriptor_);
        throw EInOutError(error);
    }
    // An open-file-description lock conflicts with writers' locks in this process as well as
    // in others, and is released with the descriptor.
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(descriptor_, F_OFD_SETLK, &lock) == 0) return;
    error = errno;
    ::close(descriptor_);
    throw EInOutError(error == EAGAIN || error == EACCES ? ERROR_SHARING_VIOLATION : error);
}

SharedReadFile::~SharedReadFile() {
    ::close(descriptor_);
}

std::size_t SharedReadFile::read(char* buffer, std::size_t size) {
    ssize_t count;
    do {
        count = ::read(descriptor_, buffer, size);
    } while (count < 0 && errno == EINTR);
    if (count < 0) throw EInOutError(errno);
    return static_cast<std::size_t>(count);
}

}  // namespace platform
