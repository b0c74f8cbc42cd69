// One player's way through the block ring: it sends runs of whole packets, follows them across blocks, and looks for
// the next packet start when the bytes don't line up. Used on the stream thread only.
#pragma once

#include "engine/sply/framing.h"
#include "platform/os/socket.h"

namespace qel::engine::sply {

class PacketSender {
public:
    // Starts just after the ring's first block, or at the stream's first key frame while that is still ahead.
    PacketSender(std::unique_ptr<Framing> framing, const LiveStream& stream);

    // One turn; see turn_result.h.
    int Send(Socket& player, LiveStream& stream);

private:
    // Each step gives the turn's result when the turn ends with it.
    using Ending = std::optional<int>;

    Ending KeepUpWithRing(const BlockRing& ring);
    void PassEarlyHole(const StartSettings& settings);
    Ending SendRun(Socket& player, LiveStream& stream);
    bool FindPacketStart(const BlockRing& ring);
    Ending PlanRun(LiveStream& stream);
    Ending SendPartOfRun(Socket& player, ByteView payload);
    bool HasReachedNewStream(const LiveStream& stream) const;
    void SearchFrom(uint32_t block);

    std::unique_ptr<Framing> m_framing;
    StreamPosition m_position;  // of the next byte to send
    bool m_searching = true;    // the offset means nothing until a packet start is found
    std::optional<StreamPosition> m_runEnd;
    std::optional<uint32_t> m_restartBase;  // the block of the first key frame, when the player started there
    bool m_firstTurn = true;
};

}  // namespace qel::engine::sply
