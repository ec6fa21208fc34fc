/*
 * Writes files through one owned descriptor, set to -1 once closed so that close and the
 * destructor between them release it a single time.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Descriptor.h"
#include "platform/OutputFile.h"
#include "platform/SharedReadFile.h"

namespace platform {

// The mode 0600 counts only when the file is created; one already there keeps its permissions.
OutputFile::OutputFile(const NativePath& path, bool exclusive)
    : descriptor_(openDescriptor(
          path, O_WRONLY | O_CREAT | O_NOFOLLOW | (exclusive ? O_EXCL : O_TRUNC), 0600)) {}

OutputFile OutputFile::appendingToOwnFile(const NativePath& path) {
    // Not blocking, so that a FIFO in its place is refused rather than waited on.
    const int descriptor = openDescriptor(
        path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    // Asked of the open descriptor, not the path, so the file checked is the one written to.
    struct stat status {};
    int error = 0;
    if (::fstat(descriptor, &status) != 0) {
        error = errno;
    } else if (!S_ISREG(status.st_mode)) {
        error = EINVAL;
    } else if (status.st_uid != ::geteuid()) {
        error = EPERM;
    }
    if (error != 0) {
        closeDescriptor(descriptor);
        throw EInOutError(error);
    }
    return OutputFile(descriptor);
}

OutputFile::~OutputFile() {
    if (descriptor_ >= 0) closeDescriptor(descriptor_);
}

void OutputFile::write(std::string_view bytes) {
    writeAll(descriptor_, bytes);
}

void OutputFile::close() {
    const int descriptor = descriptor_;
    if (descriptor < 0) return;
    // Given up before the close, so that after a throw the destructor does not close the same
    // number again.
    descriptor_ = -1;
    if (const int error = closeDescriptor(descriptor); error != 0) throw EInOutError(error);
}

}  // namespace platform
