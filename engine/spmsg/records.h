// The records that several messages carry, as plain values.
#pragma once

#include "platform/os/address.h"
#include "platform/os/bytes.h"
#include "platform/os/wrapping.h"

namespace qel::engine {

inline constexpr uint16_t kProtocolVersion = 970;

using PeerId = std::array<std::byte, 8>;

// How a peer is reached.
struct peer_addr {
    static constexpr size_t kWireSize = 28;

    PeerId id{};
    Endpoint external;
    Endpoint internal;
    uint16_t linkType = 0;
    Endpoint relay;  // an introducer for reliable UDP, or zero

    bool operator==(const peer_addr&) const = default;
};

struct StreamDescription {
    static constexpr uint32_t kAsf = 1;
    static constexpr uint32_t kRealMedia = 3;

    uint32_t type = 0;
    uint32_t bitRate = 0;    // bits a second
    uint32_t blockSize = 0;  // of a typical block, in bytes
    uint32_t blockTime = 0;  // in milliseconds
    uint16_t slide = 0;      // only shown on the console
    uint16_t ringSize = 0;   // in blocks
    uint32_t block = 0;      // the sender's blockStart; of a new stream, its first block

    bool IsAsf() const { return type == kAsf || type == kAsf + 1; }
    bool IsRealMedia() const { return type == kRealMedia || type == kRealMedia + 1; }
    // Whether a ring can be run from it.
    bool IsUsable() const { return blockTime > 0 && ringSize >= 2; }
    bool operator==(const StreamDescription&) const = default;
};

// All that a viewer needs before the first block.
struct StreamHeader {
    StreamDescription description;
    Bytes bytes;  // what the media player is sent first
};

// One bit for each of `size` consecutive blocks. Block numbers wrap.
class BlockMap {
public:
    static constexpr size_t WireSize(uint32_t size) { return (size + 7) / 8; }

    BlockMap() = default;
    BlockMap(uint32_t first, uint32_t size) : m_first(first), m_size(size), m_bits(WireSize(size)) {}
    // Fails the reader when the bitmap is short.
    static BlockMap Read(ByteReader& in, uint32_t first, uint32_t size);

    uint32_t First() const { return m_first; }
    uint32_t Size() const { return m_size; }
    ByteView Bits() const { return m_bits; }

    bool Covers(uint32_t block) const { return block - m_first < m_size; }
    bool Has(uint32_t block) const { return Covers(block) && (m_bits[Index(block)] & Mask(block)) != std::byte{}; }
    // The block must be covered.
    void Set(uint32_t block) { m_bits[Index(block)] |= Mask(block); }

private:
    size_t Index(uint32_t block) const { return (block - m_first) / 8; }
    std::byte Mask(uint32_t block) const { return std::byte{1} << (block - m_first) % 8; }

    uint32_t m_first = 0;
    uint32_t m_size = 0;
    Bytes m_bits;
};

// A peer's report on itself. Rates are in bytes a second.
struct Health {
    uint32_t streamId = 0;
    uint16_t version = kProtocolVersion;
    bool portTranslated = false;
    uint16_t connections = 0;
    uint32_t uploadRate = 0;  // smoothed for a peer, current for the broker
    uint32_t downloadRate = 0;
    uint64_t bytesUploaded = 0;  // these two travel in units of 64 KiB
    uint64_t bytesDownloaded = 0;
    uint32_t peakUploadRate = 0;
    uint32_t peakDownloadRate = 0;
    uint32_t buffer = 0;  // for a peer the blocks held, at most 100; for the broker the fill in percent

    bool operator==(const Health&) const = default;
};

void WritePeerAddress(ByteWriter& out, const peer_addr& address);
peer_addr ReadPeerAddress(ByteReader& in);
// Every whole record up to the end of the message.
std::vector<peer_addr> ReadPeerAddresses(ByteReader& in);

void WriteHealth(ByteWriter& out, const Health& health);
Health ReadHealth(ByteReader& in);

}  // namespace qel::engine
