#include <QFile>
#include <QProcess>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/TextCase.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

}  // namespace

bool fileExists(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(nativePath(path), error);
}

bool directoryExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(nativePath(path), error);
}

bool createDirectory(const std::string& path) {
    std::error_code error;
    fs::create_directory(nativePath(path), error);
    return !error && directoryExists(path);
}

bool moveToTrash(const std::string& path) {
    std::string trimmed = ansiToUtf8(path);
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    return QFile::moveToTrash(QString::fromStdString(trimmed));
}

std::optional<std::string> findWithoutCase(const std::string& baseFolder,
                                           const std::string& relativePath) {
    const fs::path relative = nativePath(relativePath);
    if (relative.empty() || relative.is_absolute()) return std::nullopt;
    fs::path found = nativePath(baseFolder);
    std::error_code error;
    for (const fs::path& piece : relative) {
        const std::string name = piece.string();
        if (name.empty()) continue;  // a doubled or trailing separator
        if (name == "." || name == "..") return std::nullopt;
        const fs::path exact = found / piece;
        if (fs::exists(exact, error)) {
            found = exact;
            continue;
        }
        bool matched = false;
        for (fs::directory_iterator entry(found, error), end; !error && entry != end;
             entry.increment(error)) {
            if (equalWithoutCase(entry->path().filename().string(), name)) {
                found = entry->path();
                matched = true;
                break;
            }
        }
        if (!matched) return std::nullopt;
    }
    return ansiPath(found);
}

std::vector<std::string> entriesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(nativePath(folder), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = ansiPath(entry->path().filename());
        if (!name.empty() && name[0] != '.' && startsWithoutCase(name, prefix)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool openInTextViewer(const std::string& path) {
    return QProcess::startDetached(QStringLiteral("xdg-open"),
                                   {QString::fromStdString(ansiToUtf8(path))});
}

}  // namespace platform
