/*
 * Answers questions about files and folders, makes and removes folders, and moves items to the
 * desktop trash. It uses std::filesystem where that is enough, and direct system calls where a
 * permission mode or a rename that replaces nothing is needed. createPrivateFolder raises on
 * failure; the other operations tell it through their return value. A move to the trash checks the
 * path, makes the trash folders, writes the info file and only then moves the item. The one
 * lasting state is the faked free space, which freeSpace asks first.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <QProcess>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/OutputFile.h"
#include "platform/QtPath.h"
#include "platform/SharedReadFile.h"
#include "platform/TextCase.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::optional<std::uintmax_t>& fakedFreeSpace() {
    static std::optional<std::uintmax_t> bytes;
    return bytes;
}

// An absolute folder from a variable; a relative one counts as unset, as the desktop's rules
// say, so nothing ever lands in the working folder.
std::optional<fs::path> absoluteFolder(const char* variable) {
    const char* value = std::getenv(variable);
    // An empty value is refused here too, as its first character is the NUL.
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return fs::path(value);
}

std::optional<fs::path> trashFolder() {
    if (const std::optional<fs::path> dataHome = absoluteFolder("XDG_DATA_HOME")) {
        return *dataHome / "Trash";
    }
    if (const std::optional<fs::path> home = absoluteFolder("HOME")) {
        return *home / ".local" / "share" / "Trash";
    }
    return std::nullopt;
}

// Every missing piece is made for the user alone.
bool makeFolders(const fs::path& folder) {
    fs::path made;
    for (const fs::path& piece : folder) {
        made /= piece;
        // EEXIST is the usual answer for the leading pieces, but it also comes for a plain file of
        // that name, so the stat below must confirm that the result is a folder.
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat status {};
    return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The path's bytes with everything but letters, digits, "-_.~" and "/" written as %XX.
std::string escapedPath(const NativePath& path) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : path) {
        // Without the cast, a byte from 0x80 up could be negative where char is signed, and the
        // shift below would index outside Hex.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') ||
                           std::string_view("-_.~/").find(c) != std::string_view::npos;
        if (plain) {
            escaped += c;
        } else {
            // A space (0x20) becomes "%20", and the two UTF-8 bytes C3 A9 become "%C3%A9".
            escaped += '%';
            escaped += Hex[byte >> 4];
            escaped += Hex[byte & 0xF];
        }
    }
    return escaped;
}

std::string trashInfo(const fs::path& original) {
    const DateTime at = now();
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:%02d", at.year, at.month, at.day,
                  at.hour, at.minute, at.second);
    return "[Trash Info]\nPath=" + escapedPath(original.string()) + "\nDeletionDate=" + date + "\n";
}

// The info file is made first and exclusively, so two programs trashing at once never take
// the same name; the item then moves only where no entry of that name is.
bool moveIntoTrash(const fs::path& original, const fs::path& trash) {
    const std::string name = original.filename().string();
    for (int attempt = 1; attempt < 1000; ++attempt) {
        // For "notes.txt" the names tried are "notes.txt", "notes.txt.2", "notes.txt.3" and so on
        // up to "notes.txt.999"; after that the move is given up.
        const std::string entry = attempt == 1 ? name : name + "." + std::to_string(attempt);
        const fs::path info = trash / "info" / (entry + ".trashinfo");
        bool created = false;
        try {
            OutputFile file(info.string(), true);
            created = true;
            file.write(trashInfo(original));
            file.close();
        } catch (const EInOutError& failure) {
            // EEXIST before creation means that the name is taken, so the next one is tried. After
            // creation the info file is this call's own, and it is removed so that no entry
            // without an item stays behind.
            if (!created && failure.ErrorCode == EEXIST) continue;
            std::error_code ignored;
            if (created) fs::remove(info, ignored);
            return false;
        }
        const fs::path target = trash / "files" / entry;
        // RENAME_NOREPLACE makes the test for an existing target and the move one step. A rename
        // does not cross file systems, so an item on another one than the trash ends in False and
        // stays where it was.
        if (::renameat2(AT_FDCWD, original.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) ==
            0) {
            return true;
        }
        // Kept before the removal below, which may change errno.
        const int error = errno;
        std::error_code ignored;
        fs::remove(info, ignored);
        // An item can lie in "files" without an info file; then the name counts as taken and the
        // next number is tried. Another error would come back under any name.
        if (error != EEXIST) return false;
    }
    return false;
}

}  // namespace

bool fileExists(const NativePath& path) {
    std::error_code error;
    // Links are followed, and a folder, a missing path or a failed query all give False.
    return fs::is_regular_file(fs::path(path), error);
}

bool directoryExists(const NativePath& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(fs::path(path), error);
}

bool createDirectory(const NativePath& path) {
    std::error_code error;
    fs::create_directory(fs::path(path), error);
    // create_directory reports no error for a folder that is already there, so True means that the
    // folder exists, not that this call made it.
    return !error && directoryExists(path);
}

NativePath createPrivateFolder(const NativePath& parent) {
    std::string pattern = (fs::path(parent) / "melvarin-XXXXXX").string();
    // mkdtemp writes the six characters over the X's in place, so pattern holds the real name
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("Could not create a private folder in " + pathText(parent) + ": " +
                                 std::strerror(errno));
    }
    return pattern + "/";
}

bool moveToTrash(const NativePath& path) {
    fs::path original = fs::path(path).lexically_normal();
    // A trailing "/" leaves the file name empty: "/a/b/" becomes "/a/b". The root stays without a
    // name and is refused below.
    if (!original.has_filename()) original = original.parent_path();
    const std::string name = original.filename().string();
    if (!original.is_absolute() || name.empty() || name == "." || name == "..") return false;
    struct stat status {};
    // lstat looks at a link itself, so a link whose target is gone can still be trashed. Checking
    // before makeFolders means that a missing item creates no trash folders.
    if (::lstat(original.c_str(), &status) != 0) return false;
    const std::optional<fs::path> trash = trashFolder();
    return trash && makeFolders(*trash / "files") && makeFolders(*trash / "info") &&
           moveIntoTrash(original, *trash);
}

bool removeFolder(const NativePath& path) {
    std::error_code error;
    // A folder that does not exist is no error for remove_all, so the answer is then True.
    fs::remove_all(fs::path(path), error);
    return !error;
}

std::uintmax_t freeSpace(const NativePath& folder) {
    // This asks whether a value is set, not what it is, so a faked 0 means a full disk.
    if (fakedFreeSpace()) return *fakedFreeSpace();
    struct statvfs status {};
    if (::statvfs(fs::path(folder).c_str(), &status) != 0) {
        return std::numeric_limits<std::uintmax_t>::max();
    }
    // f_bavail counts blocks of f_frsize bytes: 1000 blocks of 4096 give 4096000. The cast comes
    // first so that the product is formed in the wide type.
    return static_cast<std::uintmax_t>(status.f_bavail) * status.f_frsize;
}

void setFreeSpaceForTesting(std::optional<std::uintmax_t> bytes) {
    fakedFreeSpace() = bytes;
}

std::optional<NativePath> findWithoutCase(const NativePath& baseFolder,
                                          const NativePath& relativePath) {
    const fs::path relative(relativePath);
    if (relative.empty() || relative.is_absolute()) return std::nullopt;
    fs::path found(baseFolder);
    std::error_code error;
    for (const fs::path& piece : relative) {
        const std::string name = piece.string();
        if (name.empty()) continue;  // a doubled or trailing separator
        if (name == "." || name == "..") return std::nullopt;
        const fs::path exact = found / piece;
        // The exact spelling wins over another entry that differs only in case, and it saves
        // listing the folder.
        if (fs::exists(exact, error)) {
            found = exact;
            continue;
        }
        bool matched = false;
        // With the error code the iterator does not throw: a folder that cannot be listed ends the
        // loop, and the piece counts as unmatched.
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
    return found.string();
}

std::vector<NativePath> entriesStartingWith(const NativePath& folder, const std::string& prefix) {
    std::vector<NativePath> names;
    std::error_code error;
    for (fs::directory_iterator entry(fs::path(folder), error), end; !error && entry != end;
         entry.increment(error)) {
        const NativePath name = entry->path().filename().string();
        if (!name.empty() && name[0] != '.' && startsWithoutCase(name, prefix)) {
            names.push_back(name);
        }
    }
    // The order is by bytes, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    return names;
}

bool openInTextViewer(const NativePath& path) {
    // True tells only that xdg-open was started, not that a viewer came up.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {qtPath(path)});
}

}  // namespace platform
