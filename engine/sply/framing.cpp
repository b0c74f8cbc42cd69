#include "engine/sply/framing.h"

namespace qel::engine::sply {

RunPlan Framing::PlanSpanningPacket(const BlockRing& ring, StreamPosition start, size_t length,
                                    std::optional<uint32_t> time) {
    size_t end = start.offset + length;
    for (uint32_t block = start.block; ring.Holds(block); ++block) {
        const ByteView payload = ring.Payload(block);
        if (end <= payload.size()) {
            if (!FitsAfterPacket(payload.subspan(end))) return {RunPlan::Step::Search, {block}};
            return {AdvanceTime(time) ? RunPlan::Step::Send : RunPlan::Step::Restart, {block, uint32_t(end)}};
        }
        end -= payload.size();
    }
    return {RunPlan::Step::Wait};
}

bool Framing::AdvanceTime(std::optional<uint32_t> time) {
    if (time && *time < m_lastPacketTime) return false;
    m_lastPacketTime = time.value_or(m_lastPacketTime);
    return true;
}

Bytes Framing::Gather(const BlockRing& ring, StreamPosition start, size_t count) {
    ByteWriter gathered;
    for (StreamPosition from = start; gathered.Size() < count && ring.Holds(from.block); from = {from.block + 1}) {
        const ByteView rest = ring.Payload(from.block).subspan(from.offset);
        gathered.Append(rest.first(std::min(rest.size(), count - gathered.Size())));
    }
    return gathered.Take();
}

}  // namespace qel::engine::sply
