/*
 * Makes and opens a folder, and names it for Qt through its descriptor for as long as the object
 * lives.
 */
#include <fcntl.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/Descriptor.h"
#include "platform/HeldFolder.h"
#include "platform/SharedReadFile.h"

namespace platform {
namespace {

int openFolder(const NativePath& folder) {
    std::error_code ignored;
    // A folder that cannot be made fails the open below, which tells why.
    std::filesystem::create_directories(folder, ignored);
    try {
        // O_PATH asks for no read permission on the folder; the descriptor only marks the place.
        return openDescriptor(folder, O_PATH | O_DIRECTORY, 0);
    } catch (const EInOutError& failure) {
        throw std::runtime_error("Cannot open the folder " + pathText(folder) + ": " +
                                 std::generic_category().message(failure.ErrorCode));
    }
}

}  // namespace

// descriptor_ must stay declared before reachablePath_, whose text is built from it: descriptor 7
// gives "/proc/self/fd/7/".
HeldFolder::HeldFolder(const NativePath& folder)
    : descriptor_(openFolder(folder)),
      reachablePath_("/proc/self/fd/" + std::to_string(descriptor_) + "/") {}

HeldFolder::~HeldFolder() {
    closeDescriptor(descriptor_);
}

}  // namespace platform
