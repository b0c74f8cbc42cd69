// What a container format contributes to sending a stream: where packets start, and how far the next run of whole
// packets reaches. One object serves one player, on the stream thread.
#pragma once

#include <memory>

#include "engine/spbuf/live_stream.h"

namespace qel::engine::sply {

struct RunPlan {
    enum class Step {
        Send,     // whole packets lie between here and `place`
        Wait,     // the rest of the packet hasn't arrived
        Search,   // the bytes don't line up: look for a packet start from the block of `place` on
        Restart,  // packet times have run backwards
    };

    Step step = Step::Wait;
    StreamPosition place;
};

class Framing {
public:
    virtual ~Framing() = default;

    virtual int RunsPerTurn(bool firstTurn) const = 0;
    virtual std::optional<size_t> FindPacketStart(ByteView payload) const = 0;
    // `rest` is what follows `start` in its block.
    virtual RunPlan PlanRun(const BlockRing& ring, StreamPosition start, ByteView rest) = 0;

protected:
    // Whether the bytes after a packet could be the next one. Too few to tell count as fitting.
    virtual bool FitsAfterPacket(ByteView following) const = 0;

    // The run of one packet that reaches into later blocks.
    RunPlan PlanSpanningPacket(const BlockRing& ring, StreamPosition start, size_t length,
                               std::optional<uint32_t> time);
    // Notes a packet's time, unless it is earlier than the last one.
    bool AdvanceTime(std::optional<uint32_t> time);

    static RunPlan SearchAfter(StreamPosition start) { return {RunPlan::Step::Search, {start.block + 1}}; }
    // Up to `count` bytes from `start` on, across blocks. Fewer when a block is missing.
    static Bytes Gather(const BlockRing& ring, StreamPosition start, size_t count);

private:
    uint32_t m_lastPacketTime = 0;
};

std::unique_ptr<Framing> MakeAsfFraming(size_t packetSize);
std::unique_ptr<Framing> MakeRealMediaFraming(uint32_t maxPacketSize);

}  // namespace qel::engine::sply
