#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Cp1252.h"
#include "platform/OutputFile.h"
#include "platform/SharedReadFile.h"

namespace platform {

OutputFile::OutputFile(const std::string& path, bool exclusive) {
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
    do {
        descriptor_ = ::open(nativePath(path).c_str(), flags, 0600);
    } while (descriptor_ < 0 && errno == EINTR);
    if (descriptor_ < 0) throw EInOutError(errno);
}

OutputFile::~OutputFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

void OutputFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw EInOutError(written < 0 ? errno : EIO);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void OutputFile::close() {
    const int descriptor = descriptor_;
    if (descriptor < 0) return;
    descriptor_ = -1;
    // An interrupted close has still released the descriptor.
    if (::close(descriptor) != 0 && errno != EINTR) throw EInOutError(errno);
}

}  // namespace platform
