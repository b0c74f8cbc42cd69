// An endpoint as every wire format here carries it: four bytes of address, then two of port. These are pure functions.
#pragma once

#include "platform/os/address.h"
#include "platform/os/bytes.h"

namespace qel {

inline Endpoint ReadEndpoint(ByteReader& in) {
    return {.address = {in.U32()}, .port = in.U16()};
}

inline void WriteEndpoint(ByteWriter& out, Endpoint endpoint) {
    out.U32(endpoint.address.value).U16(endpoint.port);
}

}  // namespace qel
