// All that the stream thread shares with the front's other threads about a slot. Any thread may use it.
#pragma once

#include <mutex>

#include "engine/spsc/stream_status.h"

namespace qel::engine {

class SlotReport {
public:
    // For the slot. `status.playReady` raises the flag, which then stays up until it is taken.
    void Publish(spstatus status);
    void End(int32_t error);

    // For the front.
    void Reset();
    spstatus spsc_get_status() const;
    bool spsc_take_ready();
    int32_t Error() const;

private:
    mutable std::mutex m_mutex;
    spstatus m_status;
    int32_t m_error = 0;
};

}  // namespace qel::engine
