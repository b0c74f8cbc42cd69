/*
 * Two tests run in turn. IsCovered counts the held blocks beyond `timedelay`, and only if they
 * suffice are payloads joined and searched for a key frame, using the packet size from the ASF
 * header. The hit is an offset into the joined bytes, which Locate turns back into a block and an
 * offset within it.
 */
#include "engine/spbuf/continuity.h"

#include "engine/framing/asf.h"

namespace qel::engine {
namespace {

bool IsCovered(const BlockRing& ring, const StartSettings& settings) {
    if (settings.continusblock <= 0) return false;
    const int64_t end = std::min<int64_t>(settings.timedelay + settings.continusblock, ring.Size());
    int64_t held = 0;
    for (int64_t offset = std::max<int64_t>(settings.timedelay, 0); offset < end; ++offset) {
        if (ring.Holds(ring.BlockStart() + uint32_t(offset))) ++held;
    }
    // Divides by the full setting even where the ring's end cut the window short, so the blocks
    // cut off count as missing. 12 held of 13 give 1200 / 13 = 92, which falls short of 100.
    return held * 100 / settings.continusblock >= settings.continusblockcoverage;
}

Bytes JoinPayloads(const BlockRing& ring, uint32_t first, uint32_t count) {
    ByteWriter joined;
    for (uint32_t i = 0; i < count; ++i) joined.Append(ring.Payload(first + i));
    return joined.Take();
}

// `offset` lies within the joined payloads that begin at `block`.
StreamPosition Locate(const BlockRing& ring, uint32_t block, size_t offset) {
    while (offset >= ring.Payload(block).size()) offset -= ring.Payload(block++).size();
    return {.block = block, .offset = uint32_t(offset)};
}

}  // namespace

std::optional<StreamPosition> CheckContinuity(const BlockRing& ring, ByteView header, const StartSettings& settings,
                                              uint32_t blocksAdvanced) {
    if (!IsCovered(ring, settings)) return std::nullopt;
    const auto packetSize = asf::MaxPacketSize(header);
    if (!packetSize) return std::nullopt;

    const uint32_t first = ring.BlockStart() + uint32_t(settings.timedelay);
    const auto keyFrame = asf::FindKeyFramePacket(JoinPayloads(ring, first, 2 * blocksAdvanced), *packetSize);
    if (!keyFrame) return std::nullopt;
    return Locate(ring, first, *keyFrame);
}

}  // namespace qel::engine
