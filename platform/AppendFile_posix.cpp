#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/AppendFile.h"
#include "platform/Descriptor.h"

namespace platform {
namespace {

// Only the type and the inode are asked for: asking for the times (as stat does) makes the file
// system stamp every following write with a fresh time, work added to every append.
constexpr unsigned StatusMask = STATX_TYPE | STATX_INO;

FileIdentity identityOf(const struct statx& status) {
    return {status.stx_dev_major, status.stx_dev_minor, status.stx_ino};
}

bool taken(int error) {
    return error == EWOULDBLOCK || error == EAGAIN || error == EACCES;
}

// False when another writer holds the file. A file system that keeps no locks is written
// unlocked, as it was before.
bool lockForWriting(int descriptor) {
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && taken(errno)) return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(descriptor, F_OFD_SETLK, &lock) == 0 || !taken(errno);
}

}  // namespace

AppendFile::~AppendFile() {
    if (descriptor_ >= 0) closeDescriptor(descriptor_);
}

void AppendFile::open(bool empty) {
    const int descriptor =
        openDescriptor(path_, O_WRONLY | O_APPEND | O_NOFOLLOW | (empty ? O_CREAT : 0), 0666);
    try {
        struct statx status {};
        if (::statx(descriptor, "", AT_EMPTY_PATH, StatusMask, &status) != 0) {
            throw EInOutError(errno);
        }
        const FileIdentity opened = identityOf(status);
        if (!empty && identity_ && opened != *identity_) throw FileTakenOver(ESTALE);
        // The lock comes before the emptying, so a file another export is writing keeps what
        // it holds. Devices and pipes are neither locked nor emptied.
        if (S_ISREG(status.stx_mode)) {
            if (!lockForWriting(descriptor)) throw FileTakenOver(ERROR_SHARING_VIOLATION);
            if (empty && ::ftruncate(descriptor, 0) != 0) throw EInOutError(errno);
        }
        identity_ = opened;
    } catch (...) {
        closeDescriptor(descriptor);
        throw;
    }
    descriptor_ = descriptor;
}

void AppendFile::checkName() const {
    struct statx status {};
    if (::statx(AT_FDCWD, path_.c_str(), AT_SYMLINK_NOFOLLOW, StatusMask, &status) != 0) {
        throw FileTakenOver(errno);
    }
    if (S_ISLNK(status.stx_mode)) throw FileTakenOver(ELOOP);
    if (identityOf(status) != *identity_) throw FileTakenOver(ESTALE);
}

void AppendFile::createEmpty() {
    if (descriptor_ >= 0) closeDescriptor(descriptor_);
    descriptor_ = -1;
    identity_.reset();
    open(true);
}

void AppendFile::append(std::string_view bytes) {
    if (identity_) checkName();
    if (descriptor_ < 0) open(false);
    writeAll(descriptor_, bytes);
}

void AppendFile::close() {
    if (descriptor_ < 0) return;
    const int error = closeDescriptor(descriptor_);
    descriptor_ = -1;
    if (error != 0) throw EInOutError(error);
}

}  // namespace platform
