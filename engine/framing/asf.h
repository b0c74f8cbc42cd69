// Just enough of the Advanced Systems Format to find data packets in a stream that was cut at arbitrary places.
// Pure functions, safe on any bytes.
#pragma once

#include <optional>

#include "platform/os/bytes.h"

namespace qel::engine::asf {

// The size of every data packet of the stream. None when the header names no size that a packet could have.
std::optional<size_t> MaxPacketSize(ByteView header);

// Whether the bytes begin with the three that open every data packet.
bool HasPacketMark(ByteView bytes);

// The first place that looks like the start of a data packet.
std::optional<size_t> FindPacketStart(ByteView bytes);

// The send time, in milliseconds, of the packet that the bytes begin with. kTimedPrefixSize of them always suffice.
inline constexpr size_t kTimedPrefixSize = 21;
std::optional<uint32_t> SendTime(ByteView packet);

enum class PacketKind {
    KeyFrameStart = 0,
    Ordinary = 1,
    Overrun = 2,  // a field reaches past the packet
    OtherLength = 3,
    NoStreamNumber = 4,
    NoPayloadLengths = 5,
    PayloadsMissing = 6,
};

struct PacketInfo {
    PacketKind kind = PacketKind::Ordinary;
    uint32_t sendTime = 0;  // of a key-frame start
};

// `packet` is exactly as long as the stream's packets are.
PacketInfo ParsePacket(ByteView packet);

// The position of the first whole packet in which a key frame starts.
std::optional<size_t> FindKeyFramePacket(ByteView bytes, size_t packetSize, uint32_t lowestSendTime = 0);

}  // namespace qel::engine::asf
