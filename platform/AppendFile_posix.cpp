#include <fcntl.h>
#include <sys/stat.h>

#include "platform/AppendFile.h"
#include "platform/Descriptor.h"
#include "platform/SharedReadFile.h"

namespace platform {
namespace {

int openOrRaise(const NativePath& path, int flags) {
    return openDescriptor(path, flags | O_WRONLY, 0666);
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
    writeAll(descriptor_, bytes);
}

void AppendFile::close() {
    if (descriptor_ < 0) return;
    const int error = closeDescriptor(descriptor_);
    descriptor_ = -1;
    if (error != 0) throw EInOutError(error);
}

}  // namespace platform
