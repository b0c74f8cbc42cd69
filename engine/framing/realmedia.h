// Just enough of the RealMedia file format to find packets in a stream that was cut at arbitrary places. A packet has
// no mark, so its start is told by a chain of plausible headers. Pure functions, safe on any bytes.
#pragma once

#include <optional>

#include "platform/os/bytes.h"

namespace qel::engine::realmedia {

inline constexpr size_t kPacketHeaderSize = 12;

// Where the stream header keeps its maximum packet size, a big-endian u32.
std::optional<size_t> FindMaxPacketSize(ByteView header);
std::optional<uint32_t> MaxPacketSize(ByteView header);

struct PacketHeader {
    size_t length = 0;  // with this header
    uint32_t timestamp = 0;
};

// The header that the bytes begin with. None unless it is whole and every field is plausible.
std::optional<PacketHeader> ParsePacketHeader(ByteView bytes, uint32_t maxPacketSize);

// Whether the bytes begin with a plausible header, and every further header in them is plausible and no earlier.
bool BeginsWithPackets(ByteView bytes, uint32_t maxPacketSize);

// The first place of which that holds.
std::optional<size_t> FindPacketStart(ByteView bytes, uint32_t maxPacketSize);

}  // namespace qel::engine::realmedia
