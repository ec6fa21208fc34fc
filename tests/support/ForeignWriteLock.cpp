/*
 * Forks a child that takes the lock and reports 'L' or 'E' through one pipe, then blocks on a
 * second pipe until the parent closes it. A separate process is needed because fcntl locks do not
 * conflict within one process.
 */
#include "tests/support/ForeignWriteLock.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace support {

ForeignWriteLock::ForeignWriteLock(const std::string& path) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0) throw std::runtime_error("pipe failed");
    if (pipe(release) != 0) {
        close(ready[0]);
        close(ready[1]);
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        close(ready[0]);
        // An inherited write end left open here would keep the read below from ever seeing end of
        // file.
        close(release[1]);
        const int file = open(path.c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const char status = file >= 0 && fcntl(file, F_SETLK, &lock) == 0 ? 'L' : 'E';
        if (write(ready[1], &status, 1) != 1) _exit(1);
        char ignored;
        while (read(release[0], &ignored, 1) > 0) {
        }
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char status = 'E';
    const bool locked = child > 0 && read(ready[0], &status, 1) == 1 && status == 'L';
    close(ready[0]);
    child_ = child;
    release_ = release[1];
    // A throwing constructor runs no destructor, so the child is reaped here.
    if (!locked) {
        letGo();
        throw std::runtime_error("cannot lock " + path + " from a child process");
    }
}

ForeignWriteLock::~ForeignWriteLock() {
    letGo();
}

void ForeignWriteLock::letGo() {
    // Must precede waitpid, which would otherwise wait for a child still blocked in read.
    if (release_ >= 0) close(release_);
    release_ = -1;
    if (child_ > 0) waitpid(child_, nullptr, 0);
    child_ = -1;
}

}  // namespace support
