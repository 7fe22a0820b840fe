#include "Platform/PlatformRandom.h"

#include <errno.h>
#include <sys/random.h>

#include <cstdint>

namespace tovi::platform {

bool systemRandomBytes(void* buffer, size_t size)
{
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    // A few tries cover interrupted calls; the source never runs dry once seeded.
    for (int attempt = 0; done < size && attempt < 64; ++attempt) {
        ssize_t n = ::getrandom(out + done, size - done, 0);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            return false;
    }
    return done == size;
}

} // namespace tovi::platform
