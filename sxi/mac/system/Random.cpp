// The Mac half of Sxi::Random: bytes of "/dev/urandom". These bytes become Wi-Fi passwords, so
// there is no fallback: a device that cannot be opened or delivers short is a failure, and the
// bytes read so far are wiped rather than handed out.
#include "sxi/core/Random.h"

#include <cstring>

#include "host/mac/posix.h"

namespace Sxi::Random {

bool Fill(void* buffer, int32_t length) {
    if (!buffer || length <= 0) return false;
    int fd = posix::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t wanted = static_cast<size_t>(length);
    ssize_t got = posix::read(fd, bytes, wanted);
    posix::close(fd);
    if (got == static_cast<ssize_t>(wanted)) return true;
    std::memset(buffer, 0, wanted);
    return false;
}

}  // namespace Sxi::Random
