/*
 * Builds C library FILE streams over descriptors of the simulated machine using fopencookie. Each
 * stream's cookie records the machine's serial, the pid and the descriptor. The four cookie
 * callbacks look the machine up by serial on every call and forward to the descriptor functions of
 * posix_io. A global map from FILE* to cookie, under a mutex, lets fclose recover a remembered
 * write error and lets fileno answer the descriptor. The cookie is freed by CookieClose when the C
 * library closes the stream; fclose removes the map entry first.
 */
#include "host/mac/posix_stdio.h"

#include <map>
#include <mutex>

#include "host/mac/posix_io.h"
#include "host/mac/world.h"

namespace posix {

namespace {

// The descriptor behind a stream: which machine, which process, which number.
struct Cookie {
    // The machine is named by serial rather than by pointer, so a stream that outlives its machine
    // finds nothing and fails with EBADF.
    uint64_t world;
    uint32_t pid;
    int fd;
    int writeError = 0;  // the errno of a failed write, which fclose reports again
};

std::mutex& StreamsMutex() {
    static auto* mutex = new std::mutex;  // lives to the end: the C library flushes streams at exit
    return *mutex;
}

std::map<FILE*, Cookie*>& Streams() {
    // This map is never destroyed either, for the same reason as the mutex.
    static auto* streams = new std::map<FILE*, Cookie*>;
    return *streams;
}

sim::MacProcesses* WorldOf(const Cookie* cookie) {
    sim::MacProcesses* world = sim::MacProcesses::WithSerial(cookie->world);
    if (!world) errno = EBADF;
    return world;
}

ssize_t CookieRead(void* data, char* buffer, size_t size) {
    auto* cookie = static_cast<Cookie*>(data);
    sim::MacProcesses* world = WorldOf(cookie);
    // A read error is passed back as -1 with errno set, which the C library turns into the
    // stream's error flag.
    return world ? hostmac::DescriptorRead(*world, cookie->pid, cookie->fd, buffer, size) : -1;
}

// The C library wants 0, never a negative count, for a write that failed.
ssize_t CookieWrite(void* data, const char* buffer, size_t size) {
    auto* cookie = static_cast<Cookie*>(data);
    sim::MacProcesses* world = WorldOf(cookie);
    ssize_t count = world ? hostmac::DescriptorWrite(*world, cookie->pid, cookie->fd, buffer, size) : -1;
    if (count >= 0) return count;
    // The errno is kept so that fclose can report the failure even after the C library has dropped
    // the bytes.
    cookie->writeError = errno;
    return 0;
}

int CookieSeek(void* data, off64_t* offset, int whence) {
    auto* cookie = static_cast<Cookie*>(data);
    sim::MacProcesses* world = WorldOf(cookie);
    off_t at = world ? hostmac::DescriptorSeek(*world, cookie->pid, cookie->fd, *offset, whence) : -1;
    if (at < 0) return -1;
    *offset = at;
    return 0;
}

int CookieClose(void* data) {
    auto* cookie = static_cast<Cookie*>(data);
    sim::MacProcesses* world = WorldOf(cookie);
    int result = world ? hostmac::DescriptorClose(*world, cookie->pid, cookie->fd) : -1;
    // The cookie is freed here whether or not the close succeeded, because the C library will not
    // call back again.
    delete cookie;
    return result;
}

struct Mode {
    int flags = 0;
    bool reading = false, writing = false;
};

bool ParseMode(const char* text, Mode& mode) {
    if (!text) return false;
    switch (text[0]) {
    case 'r': mode.flags = O_RDONLY; break;
    // The first letter fixes the base flags. "w" and "a" both create the file, and truncate or
    // append respectively.
    case 'w': mode.flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case 'a': mode.flags = O_WRONLY | O_CREAT | O_APPEND; break;
    default: return false;
    }
    for (const char* c = text + 1; *c; ++c) {
        if (*c == '+')
            mode.flags = (mode.flags & ~O_ACCMODE) | O_RDWR;
        else if (*c == 'x')
            mode.flags |= O_EXCL;
        else if (*c == 'e')
            mode.flags |= O_CLOEXEC;
        else if (*c != 'b')
            return false;
    }
    int access = mode.flags & O_ACCMODE;
    mode.reading = access != O_WRONLY;
    mode.writing = access != O_RDONLY;
    return true;
}

FILE* Stream(int fd, const Mode& mode) {
    auto* cookie = new Cookie{hostmac::Processes().Serial(), hostmac::Pid(), fd, 0};
    cookie_io_functions_t functions{CookieRead, CookieWrite, CookieSeek, CookieClose};
    // Truncation and append were already applied by the machine's open, so the cookie mode only
    // tells the stream which directions are allowed.
    FILE* stream = ::fopencookie(cookie, mode.reading && mode.writing ? "r+" : mode.writing ? "w" : "r", functions);
    if (!stream) {
        // When fopencookie fails the cookie is freed here; the descriptor is left to the caller.
        delete cookie;
        return nullptr;
    }
    std::lock_guard lock(StreamsMutex());
    Streams()[stream] = cookie;
    return stream;
}

}  // namespace

FILE* fopen(const char* path, const char* modeText) {
    Mode mode;
    if (!ParseMode(modeText, mode)) {
        errno = EINVAL;
        return nullptr;
    }
    int fd = posix::open(path, mode.flags, 0666);
    if (fd < 0) return nullptr;
    FILE* stream = Stream(fd, mode);
    // fopen opened the descriptor itself, so it closes it again. fdopen leaves the caller's
    // descriptor open.
    if (!stream) posix::close(fd);
    return stream;
}

FILE* fdopen(int fd, const char* modeText) {
    Mode mode;
    if (!ParseMode(modeText, mode)) {
        errno = EINVAL;
        return nullptr;
    }
    // The descriptor must exist in the calling process now, because the stream itself would only
    // find out on its first read or write.
    if (!hostmac::Processes().Get(hostmac::Pid(), fd)) {
        errno = EBADF;
        return nullptr;
    }
    return Stream(fd, mode);
}

int fclose(FILE* stream) {
    int writeError = 0;
    {
        std::lock_guard lock(StreamsMutex());
        auto it = Streams().find(stream);
        if (it != Streams().end()) {
            writeError = it->second->writeError;
            // The entry is removed before the C library close, because CookieClose deletes the
            // cookie that the entry points to.
            Streams().erase(it);
        }
    }
    int result = ::fclose(stream);
    // The C library drops bytes it could not write; the platform's keeps and retries them, so a
    // write that failed before still fails the close.
    if (result == 0 && writeError) {
        errno = writeError;
        return EOF;
    }
    return result;
}

// The remaining calls pass straight to the C library, whose buffering then drives the cookie
// callbacks.
size_t fread(void* buffer, size_t size, size_t count, FILE* stream) { return ::fread(buffer, size, count, stream); }

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) { return ::fwrite(data, size, count, stream); }

int fflush(FILE* stream) {
    // The switch is checked before any buffered bytes are written, so the buffer stays as it was.
    if (hostmac::Injected("fflush")) return EOF;
    return ::fflush(stream);
}

int setvbuf(FILE* stream, char* buffer, int mode, size_t size) { return ::setvbuf(stream, buffer, mode, size); }

int fseek(FILE* stream, long offset, int whence) { return ::fseek(stream, offset, whence); }

long ftell(FILE* stream) { return ::ftell(stream); }

int fseeko(FILE* stream, off_t offset, int whence) { return ::fseeko(stream, offset, whence); }

off_t ftello(FILE* stream) { return ::ftello(stream); }

int fgetpos(FILE* stream, fpos_t* position) { return ::fgetpos(stream, position); }

int fsetpos(FILE* stream, const fpos_t* position) { return ::fsetpos(stream, position); }

int feof(FILE* stream) { return ::feof(stream); }

int ferror(FILE* stream) { return ::ferror(stream); }

void clearerr(FILE* stream) { ::clearerr(stream); }

int fileno(FILE* stream) {
    std::lock_guard lock(StreamsMutex());
    auto it = Streams().find(stream);
    // Streams not made by fopen or fdopen here have no entry and answer EBADF.
    if (it == Streams().end()) {
        errno = EBADF;
        return -1;
    }
    return it->second->fd;
}

}  // namespace posix
