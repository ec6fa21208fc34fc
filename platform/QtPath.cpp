/*
 * Converts paths between native bytes and Qt strings through QFile's name coding, and detects
 * lossy ones by a round trip.
 */
#include "platform/QtPath.h"

#include <QByteArray>
#include <QFile>

namespace platform {

QString qtPath(const NativePath& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

NativePath nativePathOf(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

bool qtPathKeepsBytes(const NativePath& path) {
    return nativePathOf(qtPath(path)) == path;
}

}  // namespace platform
