// Takes the encoder's output apart into the stream header and packets in the order of their times. It belongs to one
// thread.
#pragma once

#include <deque>

#include "platform/os/bytes.h"
#include "tools/qelnet/programme.h"

namespace qel::qelnet {

struct Packet {
    uint32_t time = 0;  // in milliseconds
    Bytes bytes;
};

class PacketSplitter {
public:
    explicit PacketSplitter(StreamFormat format) : m_format(format) {}

    // Throws std::runtime_error when the bytes aren't of the format.
    void Append(ByteView bytes);

    // Empty until all of it has come.
    const Bytes& Header() const { return m_header; }
    std::optional<Packet> TakePacket();

private:
    // These give the number of bytes that they used, or 0 when more must come.
    size_t ReadAsfHeader(ByteView bytes);
    size_t ReadAsfPacket(ByteView bytes);
    size_t ReadRealMediaHeader(ByteView bytes);
    size_t ReadRealMediaPacket(ByteView bytes);
    size_t ReadNext(ByteView bytes);

    StreamFormat m_format;
    Bytes m_unread;
    Bytes m_header;
    std::deque<Packet> m_packets;
};

}  // namespace qel::qelnet
