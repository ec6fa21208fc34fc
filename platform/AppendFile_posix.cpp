#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/AppendFile.h"
#include "platform/Descriptor.h"

namespace platform {
namespace {

// Only the type and the inode are asked for: asking for the times (as stat does) makes the file
// system stamp every following write with a fresh time, work added to every append.
constexpr unsigned StatusMask = STATX_TYPE | STATX_INO;

FileIdentity identityOf(const struct statx& status) {
    return {status.stx_dev_major, status.stx_dev_minor, status.stx_ino};
}

bool taken(int error) {
    return error == EWOULDBLOCK || error == EAGAIN || error == EACCES;
}

// False when another writer holds the file. A file system that keeps no locks is written
// unlocked, as it was before.
bool lockForWriting(int descriptor) {
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && taken(errno)) return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(descriptor, F_OFD_SETLK, &lock) == 0 || !taken(errno);
}

// Opened without waiting: a FIFO without a reader, or a socket, fails at once (ENXIO).
int openWithoutBlocking(const NativePath& path, int flags) {
    try {
        return openDescriptor(path, flags | O_NONBLOCK | O_NOCTTY, 0666);
    } catch (const EInOutError& failure) {
        if (failure.ErrorCode == ENXIO) throw FileTakenOver(ENXIO);
        throw;
    }
}

// A watch on the file's links (IN_ATTRIB: removed, replaced by a rename, linked anew) and on
// every folder of its path moving or going. A folder that is a symbolic link is watched both as
// the link, whose replacement changes its link count, and as the folder it leads to. No folder's
// entries are watched: the system would then mark every entry of the folder and tell of each
// change among them. The instance, with the watches in watched; -1 when the system cannot watch
// all of it (no watches left, a folder it may not read).
int watchPath(const NativePath& path, std::vector<int>& watched) {
    watched.clear();
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0) return -1;
    constexpr std::uint32_t Moved = IN_MOVE_SELF | IN_DELETE_SELF;
    const auto add = [&](const NativePath& name, std::uint32_t mask) {
        const int added = ::inotify_add_watch(watch, name.c_str(), mask);
        if (added >= 0) watched.push_back(added);
        return added >= 0;
    };
    const auto addFolder = [&](const NativePath& folder) {
        struct stat status {};
        if (::lstat(folder.c_str(), &status) != 0) return false;
        if (!S_ISLNK(status.st_mode)) return add(folder, Moved | IN_DONT_FOLLOW);
        return add(folder, Moved | IN_ATTRIB | IN_DONT_FOLLOW) && add(folder, Moved);
    };
    bool all = add(path, Moved | IN_ATTRIB | IN_DONT_FOLLOW);
    for (std::size_t at = path.find('/', 1); all && at != NativePath::npos;
         at = path.find('/', at + 1)) {
        all = addFolder(path.substr(0, at));
    }
    if (all) return watch;
    closeDescriptor(watch);
    watched.clear();
    return -1;
}

// 0 while path leads to the file of identity, else why not.
int nameError(const NativePath& path, const FileIdentity& identity) {
    struct statx status {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, StatusMask, &status) != 0) {
        return errno;
    }
    if (S_ISLNK(status.stx_mode)) return ELOOP;
    return identityOf(status) == identity ? 0 : ESTALE;
}

// The system dropped events, or a watch, so the watch can no longer tell of every change.
bool watchLost(const char* events, std::size_t size) {
    for (std::size_t at = 0; at + sizeof(inotify_event) <= size;) {
        inotify_event event;
        std::memcpy(&event, events + at, sizeof event);
        if (event.mask & (IN_Q_OVERFLOW | IN_IGNORED)) return true;
        at += sizeof event + event.len;
    }
    return false;
}

}  // namespace

AppendFile::~AppendFile() {
    drop();
}

// The watches go at once; their instance only with the file, since closing an instance waits
// for the system to let go of watches that went just before.
void AppendFile::stopWatching() {
    for (const int watched : watched_) ::inotify_rm_watch(watch_, watched);
    watched_.clear();
}

void AppendFile::drop() {
    stopWatching();
    if (watch_ >= 0) closeDescriptor(watch_);
    watch_ = -1;
    if (descriptor_ >= 0) closeDescriptor(descriptor_);
    descriptor_ = -1;
}

void AppendFile::open(bool empty) {
    const int descriptor =
        openWithoutBlocking(path_, O_WRONLY | O_APPEND | O_NOFOLLOW | (empty ? O_CREAT : 0));
    try {
        struct statx status {};
        if (::statx(descriptor, "", AT_EMPTY_PATH, StatusMask, &status) != 0) {
            throw EInOutError(errno);
        }
        if (!S_ISREG(status.stx_mode)) throw FileTakenOver(EINVAL);
        const FileIdentity opened = identityOf(status);
        if (!empty && identity_ && opened != *identity_) throw FileTakenOver(ESTALE);
        // The lock comes before the emptying, so a file another export is writing keeps what
        // it holds.
        if (!lockForWriting(descriptor)) throw FileTakenOver(ERROR_SHARING_VIOLATION);
        if (empty && ::ftruncate(descriptor, 0) != 0) throw EInOutError(errno);
        identity_ = opened;
    } catch (...) {
        closeDescriptor(descriptor);
        throw;
    }
    descriptor_ = descriptor;
    // What changed before the watch began is seen by the look that follows it.
    if (watch_ >= 0) closeDescriptor(watch_);
    watch_ = watchPath(path_, watched_);
    checkName();
}

// The descriptor stays open, so that the file's inode cannot pass to a file made later; every
// append from here on looks by name, and the failure is raised again.
void AppendFile::checkName() {
    if (const int error = nameError(path_, *identity_); error != 0) {
        stopWatching();
        taken_ = true;
        throw FileTakenOver(error);
    }
}

// One read of the watch while nothing changed, where a look by name walks the whole path.
void AppendFile::checkNameIfMoved() {
    if (!watched_.empty()) {
        alignas(inotify_event) char events[4096];
        const ssize_t size = ::read(watch_, events, sizeof events);
        if (size < 0 && errno == EAGAIN) return;
        if (size <= 0 || watchLost(events, static_cast<std::size_t>(size))) stopWatching();
    }
    checkName();
}

void AppendFile::createEmpty() {
    drop();
    identity_.reset();
    taken_ = false;
    open(true);
}

void AppendFile::append(std::string_view bytes) {
    if (descriptor_ >= 0) {
        checkNameIfMoved();
    } else {
        if (identity_) checkName();
        open(false);
    }
    writeAll(descriptor_, bytes);
}

void AppendFile::close() {
    if (descriptor_ < 0) return;
    try {
        if (!taken_) checkName();
    } catch (...) {
        drop();
        throw;
    }
    stopWatching();
    const int error = closeDescriptor(descriptor_);
    descriptor_ = -1;
    if (error != 0) throw EInOutError(error);
}

}  // namespace platform
