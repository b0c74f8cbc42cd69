// RealMedia packets differ in length, so a run is found by walking from header to header.
#include "engine/framing/realmedia.h"
#include "engine/sply/framing.h"

namespace qel::engine::sply {
namespace {

using realmedia::kPacketHeaderSize;

constexpr int kRunsPerTurn = 20;

class RealMediaFraming : public Framing {
public:
    explicit RealMediaFraming(uint32_t maxPacketSize) : m_maxPacketSize(maxPacketSize) {}

    int RunsPerTurn(bool /*firstTurn*/) const override { return kRunsPerTurn; }

    std::optional<size_t> FindPacketStart(ByteView payload) const override {
        return realmedia::FindPacketStart(payload, m_maxPacketSize);
    }

    RunPlan PlanRun(const BlockRing& ring, StreamPosition start, ByteView rest) override {
        const Bytes headerBytes = Gather(ring, start, kPacketHeaderSize);
        if (headerBytes.size() < kPacketHeaderSize) return {RunPlan::Step::Wait};
        const auto first = realmedia::ParsePacketHeader(headerBytes, m_maxPacketSize);
        if (!first) return SearchAfter(start);
        if (first->length > rest.size() || rest.size() < kPacketHeaderSize) {
            return PlanSpanningPacket(ring, start, first->length, first->timestamp);
        }
        return PlanWholePackets(start, rest);
    }

private:
    RunPlan PlanWholePackets(StreamPosition start, ByteView rest) {
        size_t length = 0;
        while (rest.size() - length >= kPacketHeaderSize) {
            const auto header = realmedia::ParsePacketHeader(rest.subspan(length), m_maxPacketSize);
            if (!header) return SearchAfter(start);
            if (!AdvanceTime(header->timestamp)) return {RunPlan::Step::Restart};
            if (header->length > rest.size() - length) break;
            length += header->length;
        }
        return {RunPlan::Step::Send, {start.block, start.offset + uint32_t(length)}};
    }

    bool FitsAfterPacket(ByteView following) const override {
        return following.size() < kPacketHeaderSize || realmedia::BeginsWithPackets(following, m_maxPacketSize);
    }

    uint32_t m_maxPacketSize;
};

}  // namespace

std::unique_ptr<Framing> MakeRealMediaFraming(uint32_t maxPacketSize) {
    return std::make_unique<RealMediaFraming>(maxPacketSize);
}

}  // namespace qel::engine::sply
