#include "platform/com/guid.h"

#include <fmt/core.h>

namespace qel::com {

std::string GUID::ToString() const {
    return fmt::format("{{{:08X}-{:04X}-{:04X}-{:04X}-{:012X}}}", high >> 32, uint16_t(high >> 16), uint16_t(high),
                       low >> 48, low & 0xFFFF'FFFF'FFFF);
}

}  // namespace qel::com
