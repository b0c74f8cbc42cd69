#include "engine/sply/packet_sender.h"

#include "engine/sply/turn_result.h"
#include "platform/os/log.h"

namespace qel::engine::sply {

PacketSender::PacketSender(std::unique_ptr<Framing> framing, const LiveStream& stream)
    : m_framing(std::move(framing)), m_position{stream.ring.BlockStart() + 1} {
    if (stream.restartPosition && Precedes(m_position.block, stream.restartPosition->block)) {
        m_position = *stream.restartPosition;
        m_searching = false;
        m_restartBase = m_position.block;
    }
}

int PacketSender::Send(Socket& player, LiveStream& stream) {
    if (stream.ring.Available() == 0) return kGoOn;
    if (const Ending ending = KeepUpWithRing(stream.ring)) return *ending;
    if (HasReachedNewStream(stream)) return kErrStartAgain;
    if (!stream.ring.Holds(m_position.block)) {
        PassEarlyHole(stream.settings);
        return kGoOn;
    }
    for (int runs = m_framing->RunsPerTurn(std::exchange(m_firstTurn, false)); runs > 0; --runs) {
        if (const Ending ending = SendRun(player, stream)) return *ending;
    }
    return kGoOn;
}

PacketSender::Ending PacketSender::KeepUpWithRing(const BlockRing& ring) {
    if (!Precedes(m_position.block, ring.BlockStart())) return std::nullopt;
    if (m_runEnd) {
        Log("OUTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT RANGE");
        return kErrBehindRing;
    }
    SearchFrom(ring.BlockStart());
    return std::nullopt;
}

// The continuity check may have let the play start with holes in its blocks. Those aren't waited for; later ones are.
void PacketSender::PassEarlyHole(const StartSettings& settings) {
    if (m_restartBase && m_position.block - *m_restartBase < settings.continusblock) SearchFrom(m_position.block + 1);
}

PacketSender::Ending PacketSender::SendRun(Socket& player, LiveStream& stream) {
    if (!player.WaitWritable(0ms)) return kGoOn;
    if (m_searching && !FindPacketStart(stream.ring)) return kGoOn;
    if (HasReachedNewStream(stream)) return kErrStartAgain;
    if (!stream.ring.Holds(m_position.block)) return kGoOn;

    if (!m_runEnd) {
        if (const Ending ending = PlanRun(stream)) return ending;
    }
    return SendPartOfRun(player, stream.ring.Payload(m_position.block));
}

bool PacketSender::FindPacketStart(const BlockRing& ring) {
    for (uint32_t block = m_position.block; ring.Contains(block); ++block) {
        if (const auto offset = m_framing->FindPacketStart(ring.Payload(block))) {
            m_position = {block, uint32_t(*offset)};
            m_searching = false;
            return true;
        }
    }
    return false;
}

PacketSender::Ending PacketSender::PlanRun(LiveStream& stream) {
    const ByteView rest = stream.ring.Payload(m_position.block).subspan(m_position.offset);
    const RunPlan plan = m_framing->PlanRun(stream.ring, m_position, rest);
    switch (plan.step) {
        case RunPlan::Step::Send: m_runEnd = plan.place; return std::nullopt;
        case RunPlan::Step::Restart: stream.pendingRestart = m_position.block; return kErrStartAgain;
        case RunPlan::Step::Search: SearchFrom(plan.place.block); break;
        case RunPlan::Step::Wait: break;
    }
    return kGoOn;
}

// Sends what the current block holds of the run.
PacketSender::Ending PacketSender::SendPartOfRun(Socket& player, ByteView payload) {
    const size_t end = m_runEnd->block == m_position.block ? m_runEnd->offset : payload.size();
    const IoResult sent = player.Send(payload.first(end).subspan(m_position.offset));
    if (!sent) return sent.status == IoStatus::WouldBlock ? kGoOn : kErrSocket;

    m_position.offset += uint32_t(sent.count);
    if (m_position == m_runEnd) m_runEnd.reset();
    if (m_position.offset == payload.size()) m_position = {m_position.block + 1};
    return std::nullopt;
}

bool PacketSender::HasReachedNewStream(const LiveStream& stream) const {
    return stream.next && !Precedes(m_position.block, stream.next->description.block);
}

void PacketSender::SearchFrom(uint32_t block) {
    m_position = {block};
    m_searching = true;
    m_runEnd.reset();
}

}  // namespace qel::engine::sply
