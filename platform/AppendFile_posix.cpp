#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/AppendFile.h"
#include "platform/Cp1252.h"
#include "platform/SharedReadFile.h"

namespace platform {
namespace {

int openOrRaise(const std::string& path, int flags) {
    int descriptor;
    do {
        descriptor = ::open(nativePath(path).c_str(), flags | O_WRONLY | O_CLOEXEC, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) throw EInOutError(errno);
    return descriptor;
}

// An interrupted close has still released the descriptor.
int closeDescriptor(int descriptor) {
    return ::close(descriptor) != 0 && errno != EINTR ? errno : 0;
}

// A descriptor whose file has no name left writes into nothing that anyone can read. Only the
// link count is asked for: asking for the times (as fstat does) makes the file system stamp
// every following write with a fresh time, which costs more than the write itself.
bool stillNamed(int descriptor) {
    struct statx status {};
    return ::statx(descriptor, "", AT_EMPTY_PATH, STATX_NLINK, &status) != 0 ||
           (status.stx_mask & STATX_NLINK) == 0 || status.stx_nlink > 0;
}

}  // namespace

AppendFile::~AppendFile() {
    if (descriptor_ >= 0) closeDescriptor(descriptor_);
}

void AppendFile::createEmpty() {
    const int fresh = openOrRaise(path_, O_CREAT | O_TRUNC | O_APPEND);
    if (descriptor_ >= 0) closeDescriptor(descriptor_);
    descriptor_ = fresh;
}

void AppendFile::openExisting() {
    descriptor_ = openOrRaise(path_, O_APPEND);
}

void AppendFile::append(std::string_view bytes) {
    if (descriptor_ >= 0 && !stillNamed(descriptor_)) {
        closeDescriptor(descriptor_);
        descriptor_ = -1;
    }
    if (descriptor_ < 0) openExisting();
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw EInOutError(written < 0 ? errno : EIO);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void AppendFile::close() {
    if (descriptor_ < 0) return;
    const int error = closeDescriptor(descriptor_);
    descriptor_ = -1;
    if (error != 0) throw EInOutError(error);
}

}  // namespace platform
