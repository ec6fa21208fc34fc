#include <fcntl.h>

#include "platform/Descriptor.h"
#include "platform/OutputFile.h"
#include "platform/SharedReadFile.h"

namespace platform {

OutputFile::OutputFile(const NativePath& path, bool exclusive)
    : descriptor_(openDescriptor(
          path, O_WRONLY | O_CREAT | O_NOFOLLOW | (exclusive ? O_EXCL : O_TRUNC), 0600)) {}

OutputFile::~OutputFile() {
    if (descriptor_ >= 0) closeDescriptor(descriptor_);
}

void OutputFile::write(std::string_view bytes) {
    writeAll(descriptor_, bytes);
}

void OutputFile::close() {
    const int descriptor = descriptor_;
    if (descriptor < 0) return;
    descriptor_ = -1;
    if (const int error = closeDescriptor(descriptor); error != 0) throw EInOutError(error);
}

}  // namespace platform
