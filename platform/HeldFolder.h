#pragma once

#include "platform/NativePath.h"

namespace platform {

// A folder held open so that Qt reaches it by a name of plain letters, whatever bytes its own
// path holds: Qt spells every file name in UTF-8, and a path that is not UTF-8 has no Qt string
// that leads back to it. The folder, with its missing parents, is made where it is missing.
class HeldFolder {
public:
    // Raises std::runtime_error when the folder cannot be made or opened.
    explicit HeldFolder(const NativePath& folder);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // The folder's name for Qt ("/proc/self/fd/N/"), good while this object lives.
    const NativePath& reachablePath() const { return reachablePath_; }

private:
    int descriptor_;
    NativePath reachablePath_;
};

}  // namespace platform
