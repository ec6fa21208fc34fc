#include <fcntl.h>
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

// A failed close can be the first report of a failed write (network file systems); an
// interrupted close has still released the descriptor.
void closeOrRaise(int descriptor, int error) {
    if (::close(descriptor) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) throw EInOutError(error);
}

}  // namespace

void createEmptyFile(const std::string& path) {
    closeOrRaise(openOrRaise(path, O_CREAT | O_TRUNC), 0);
}

void appendToFile(const std::string& path, std::string_view bytes) {
    const int descriptor = openOrRaise(path, O_APPEND);
    int error = 0;
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            error = written < 0 ? errno : EIO;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    closeOrRaise(descriptor, error);
}

}  // namespace platform
