#pragma once

#include <QString>

#include "platform/NativePath.h"

namespace platform {

// A path with all its letters as Qt takes it (to show it, or to hand it to a Qt class that
// opens or starts something), and back; the one place where the two meet.
QString qtPath(const NativePath& path);
NativePath nativePathOf(const QString& path);
// Whether qtPath leads back to exactly path's bytes; bytes that are not UTF-8 spell no letters
// and come back as others.
bool qtPathKeepsBytes(const NativePath& path);

}  // namespace platform
