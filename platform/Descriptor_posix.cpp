/*
 * Wraps open, write and close so that interruption by a signal is dealt with here and other
 * failures surface as system error numbers, raised or, for close, returned.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Descriptor.h"
#include "platform/SharedReadFile.h"

namespace platform {

int openDescriptor(const NativePath& path, int flags, unsigned mode) {
    int descriptor;
    do {
        descriptor = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) throw EInOutError(errno);
    return descriptor;
}

void writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        // A result of 0 sets no errno, so EIO stands in; going round again could loop forever.
        if (written <= 0) throw EInOutError(written < 0 ? errno : EIO);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

int closeDescriptor(int descriptor) {
    return ::close(descriptor) != 0 && errno != EINTR ? errno : 0;
}

}  // namespace platform
