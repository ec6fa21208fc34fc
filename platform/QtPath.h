#pragma once

#include <QString>

#include "platform/NativePath.h"

namespace platform {

// A path with all its letters as Qt takes it (to show it, or to hand it to a Qt class that
// opens or starts something), and back; the one place where the two meet.
QString qtPath(const NativePath& path);
NativePath nativePathOf(const QString& path);

}  // namespace platform
