// Small stream headers and packets, written out by hand.
#pragma once

#include "tests/support/support.h"

namespace qel::test {

inline Bytes Join(std::initializer_list<Bytes> pieces) {
    ByteWriter joined;
    for (const Bytes& piece : pieces) joined.Append(piece);
    return joined.Take();
}

inline Bytes Filler(size_t count) {
    return Bytes(count, std::byte{0xEE});
}

// Since resize also shrinks, bytes beyond size are cut off: a packet whose fields need more room
// than size loses its tail.
inline Bytes Padded(Bytes bytes, size_t size) {
    bytes.resize(size, std::byte{0xEE});
    return bytes;
}

// The packet size sits at offset 30 + 6 + 86 = 122, as four little-endian bytes, in a header of
// 134 bytes.
inline Bytes AsfHeader(uint32_t packetSize) {
    ByteWriter header(std::endian::little);
    return header.Append(Filler(30)).Append(Hex("a1 dc ab 8c 47 a9")).Zeros(86).U32(packetSize).Zeros(8).Take();
}

inline constexpr size_t kAsfPacketSize = 40;

// With one payload, from the start of a frame.
inline Bytes AsfPacket(uint32_t sendTime, bool keyFrame = false) {
    // The fields take 18 bytes, so 22 bytes of filler follow. The top bit of one byte marks a key
    // frame: 0x81 against 0x01.
    ByteWriter packet(std::endian::little);
    packet.Append(Hex("82 00 00 00 5d")).U32(sendTime).U16(0).U8(keyFrame ? 0x81 : 0x01).U8(1).U32(0).U8(0);
    return Padded(packet.Take(), kAsfPacketSize);
}

inline Bytes RealMediaHeader(uint32_t maxPacketSize) {
    return ByteWriter().Append(AsBytes(".RMF....PROP")).Zeros(14).U32(maxPacketSize).Zeros(8).Take();
}

// The fields take 12 bytes, so a smaller length would cut into them.
inline Bytes RealMediaPacket(uint32_t timestamp, uint16_t length) {
    return Padded(ByteWriter().U16(0).U16(length).U16(1).U32(timestamp).U8(0).U8(2).Take(), length);
}

}  // namespace qel::test
