// The network clock, by which all peers of a swarm time their blocks: the local time plus an offset towards the time
// service's clock. It absorbs jumps of the local clock, slews towards a new offset and never runs backward. Any thread
// may use it.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/os/clock.h"
#include "platform/os/wrapping.h"

namespace qel::engine {

class sptime {
public:
    explicit sptime(const Clock& clock = SystemClock());

    // The network time. More than two seconds between two readings count as a jump of the local clock, across which it
    // advances by only 2 ms: after a pause call sptime_reset first.
    uint32_t sptime_now();

    // Starts at the wall-clock time and then follows the ticks.
    uint32_t sptime_local_ms() const { return uint32_t((m_clock.Ticks() + m_localBase).count()); }
    uint32_t sptime_ftime_ms() const { return uint32_t(m_clock.WallTime().count()); }

    void sptime_init() { sptime_set(0); }
    // Jumps to the offset, and gives the network time.
    uint32_t sptime_set(uint32_t offset);
    // Slews to the offset.
    void sptime_set_target(uint32_t offset);
    // For the start of a play: ends a pause, and finishes a slew at once.
    void sptime_reset();

    void sptime_request_resync(bool wanted = true);
    bool sptime_take_resync();

    uint32_t sptime_offset() const;
    uint32_t sptime_target() const;

private:
    void AbsorbJump(uint32_t local);
    void Slew(uint32_t local);
    void RequestResyncAfter(uint32_t period, uint32_t local);

    const Clock& m_clock;
    const Milliseconds m_localBase;

    mutable std::mutex m_mutex;
    uint32_t m_offset = 0;
    uint32_t m_target = 0;
    uint32_t m_lastLocal = 0;
    uint32_t m_lastAdjust = 0;
    uint32_t m_resyncMark = 0;
    uint32_t m_lastResult = 0;
    uint32_t m_wallLead = 0;  // of the wall clock over the local time, when last set or reset
    bool m_resyncWanted = false;
};

}  // namespace qel::engine
