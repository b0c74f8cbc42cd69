#include "platform/os/random.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace qel {

uint32_t SystemRandom() {
    uint32_t value = 0;
    FillRandom(std::as_writable_bytes(std::span(&value, 1)));
    return value;
}

void FillRandom(std::span<std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::getrandom(bytes.data(), bytes.size(), 0);
        if (count < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "getrandom");
        if (count > 0) bytes = bytes.subspan(size_t(count));
    }
}

}  // namespace qel
