#include "engine/spmsg/records.h"

#include "platform/os/endpoint_bytes.h"

namespace qel::engine {
namespace {

constexpr uint16_t kPortTranslatedBit = 0x8000;
constexpr int kByteCountShift = 16;

}  // namespace

BlockMap BlockMap::Read(ByteReader& in, uint32_t first, uint32_t size) {
    BlockMap map(first, size);
    std::ranges::copy(in.Take(WireSize(size)), map.m_bits.begin());
    return map;
}

void WritePeerAddress(ByteWriter& out, const peer_addr& address) {
    out.Append(address.id);
    WriteEndpoint(out, address.external);
    WriteEndpoint(out, address.internal);
    out.U16(address.linkType);
    WriteEndpoint(out, address.relay);
}

peer_addr ReadPeerAddress(ByteReader& in) {
    return {.id = in.Array<sizeof(PeerId)>(),
            .external = ReadEndpoint(in),
            .internal = ReadEndpoint(in),
            .linkType = in.U16(),
            .relay = ReadEndpoint(in)};
}

std::vector<peer_addr> ReadPeerAddresses(ByteReader& in) {
    std::vector<peer_addr> addresses;
    while (in.Remaining() >= peer_addr::kWireSize) addresses.push_back(ReadPeerAddress(in));
    return addresses;
}

void WriteHealth(ByteWriter& out, const Health& health) {
    out.U32(health.streamId).U16(health.version).U16(health.version | (health.portTranslated ? kPortTranslatedBit : 0));
    out.U16(health.connections).Zeros(2).U32(health.uploadRate).U32(health.downloadRate);
    out.U32(uint32_t(health.bytesUploaded >> kByteCountShift)).U32(uint32_t(health.bytesDownloaded >> kByteCountShift));
    out.U32(health.peakUploadRate).U32(health.peakDownloadRate).U32(health.buffer);
}

Health ReadHealth(ByteReader& in) {
    Health health;
    health.streamId = in.U32();
    health.version = in.U16();
    health.portTranslated = (in.U16() & kPortTranslatedBit) != 0;
    health.connections = in.U16();
    in.Skip(2);
    health.uploadRate = in.U32();
    health.downloadRate = in.U32();
    health.bytesUploaded = uint64_t(in.U32()) << kByteCountShift;
    health.bytesDownloaded = uint64_t(in.U32()) << kByteCountShift;
    health.peakUploadRate = in.U32();
    health.peakDownloadRate = in.U32();
    health.buffer = in.U32();
    return health;
}

}  // namespace qel::engine
