// Keeps the network clock close to the time service's: once when the engine starts, and from a thread of its own
// whenever the clock asks for it. It belongs to the thread that starts the engine.
#pragma once

#include "engine/sio/link_type.h"
#include "engine/sptime/service_messages.h"
#include "engine/sptime/sptime.h"
#include "platform/os/deployment.h"
#include "platform/os/worker.h"

namespace qel::engine {

inline constexpr int kErrNoTimeWithUdp = -102;
inline constexpr int kErrNoTimeWithoutUdp = -103;

// How far the service's clock is ahead of the local time, if both ways took equally long.
uint32_t ClockLead(const TimeMessage& reply, uint32_t replyArrived);
// The mean of one or more wrapping values that lie close together.
uint32_t AverageLead(std::span<const uint32_t> samples);

class TimeSync {
public:
    // `pace` is what the waits between attempts, and those of the resync thread, sleep on.
    TimeSync(sptime& clock, Deployment::Engine settings, Clock& pace = SystemClock())
        : m_clock(clock), m_settings(std::move(settings)), m_pace(pace) {}

    // 0 or one of the codes above. The first synchronisation sets the clock and starts the resync thread anew; a later
    // one makes the clock slew.
    int sptime_sync(LinkType linkType, bool first, std::stop_token stop = {});
    // Also happens at destruction.
    void sptime_stop_resync() { m_resync.Stop(); }

private:
    void sptime_resync_thread(LinkType linkType, std::stop_token stop);
    std::optional<uint32_t> timesrv_sample(std::stop_token stop);

    sptime& m_clock;
    const Deployment::Engine m_settings;
    Clock& m_pace;
    Worker m_resync;
};

}  // namespace qel::engine
