// Two bytes give a packet size; the rest is read as a stream header and as stream bytes, in both formats.
#include <cstdlib>

#include "engine/framing/asf.h"
#include "engine/framing/realmedia.h"

using namespace qel::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::byte* data, size_t size) {
    qel::ByteReader in({data, size});
    const uint16_t packetSize = in.U16();
    const qel::ByteView bytes = in.Rest();

    asf::MaxPacketSize(bytes);
    asf::ParsePacket(bytes);
    if (const auto start = asf::FindPacketStart(bytes)) asf::SendTime(bytes.subspan(*start));
    const auto keyFrame = asf::FindKeyFramePacket(bytes, packetSize);
    if (keyFrame && *keyFrame + packetSize > bytes.size()) std::abort();

    realmedia::MaxPacketSize(bytes);
    const auto start = realmedia::FindPacketStart(bytes, packetSize);
    if (start && !realmedia::BeginsWithPackets(bytes.subspan(*start), packetSize)) std::abort();
    return 0;
}
