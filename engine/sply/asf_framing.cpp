// All ASF packets are of one size, so a run is measured out and only its end is checked.
#include "engine/framing/asf.h"
#include "engine/sply/framing.h"

namespace qel::engine::sply {
namespace {

constexpr int kRunsInFirstTurn = 3;
constexpr size_t kTooFewToTell = 3;

class AsfFraming : public Framing {
public:
    explicit AsfFraming(size_t packetSize) : m_packetSize(packetSize) {}

    int RunsPerTurn(bool firstTurn) const override { return firstTurn ? kRunsInFirstTurn : 1; }

    std::optional<size_t> FindPacketStart(ByteView payload) const override { return asf::FindPacketStart(payload); }

    RunPlan PlanRun(const BlockRing& ring, StreamPosition start, ByteView rest) override {
        const auto time = asf::SendTime(Gather(ring, start, asf::kTimedPrefixSize));
        const size_t length = rest.size() / m_packetSize * m_packetSize;
        if (length == 0) return PlanSpanningPacket(ring, start, m_packetSize, time);

        if (!FitsAfterPacket(rest.subspan(length))) return SearchAfter(start);
        if (!AdvanceTime(time)) return {RunPlan::Step::Restart};
        for (size_t packet = m_packetSize; packet < length; packet += m_packetSize) {
            if (!AdvanceTime(asf::SendTime(rest.subspan(packet)))) return {RunPlan::Step::Restart};
        }
        return {RunPlan::Step::Send, {start.block, start.offset + uint32_t(length)}};
    }

private:
    bool FitsAfterPacket(ByteView following) const override {
        return following.size() <= kTooFewToTell || asf::HasPacketMark(following);
    }

    size_t m_packetSize;
};

}  // namespace

std::unique_ptr<Framing> MakeAsfFraming(size_t packetSize) {
    return std::make_unique<AsfFraming>(packetSize);
}

}  // namespace qel::engine::sply
