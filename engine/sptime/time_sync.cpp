#include "engine/sptime/time_sync.h"

#include "engine/sptime/service_exchange.h"
#include "platform/os/log.h"

namespace qel::engine {
namespace {

constexpr size_t kSampleCount = 3;
constexpr Milliseconds kResyncCheckPeriod = 1s;

uint32_t Midpoint(uint32_t a, uint32_t b) {
    constexpr uint32_t kHalfRange = 0x8000'0000;
    const bool wrapLiesBetween = std::max(a, b) - std::min(a, b) > kHalfRange;
    return a / 2 + b / 2 + (wrapLiesBetween ? kHalfRange : 0);
}

}  // namespace

uint32_t ClockLead(const TimeMessage& reply, uint32_t replyArrived) {
    return Midpoint(reply.requestArrived, reply.replySent) - Midpoint(reply.requestSent, replyArrived);
}

uint32_t AverageLead(std::span<const uint32_t> samples) {
    uint32_t smallest = samples.front();
    for (const uint32_t sample : samples) {
        if (Precedes(sample, smallest)) smallest = sample;
    }
    uint64_t excess = 0;
    for (const uint32_t sample : samples) excess += sample - smallest;
    return smallest + uint32_t(excess / samples.size());
}

int TimeSync::sptime_sync(LinkType linkType, bool first, std::stop_token stop) {
    if (first) {
        sptime_stop_resync();
        m_clock.sptime_init();
    }

    std::vector<uint32_t> samples;
    while (samples.size() < kSampleCount) {
        const auto sample = timesrv_sample(stop);
        if (!sample) break;
        samples.push_back(*sample);
    }
    if (samples.empty()) {
        Log("Time synchronizing service not available\n");
        return UdpWorks(linkType) ? kErrNoTimeWithUdp : kErrNoTimeWithoutUdp;
    }
    // A clock that is set is better left alone than moved on little evidence; one that isn't needs whatever there is.
    if (samples.size() < kSampleCount && !first) return 0;

    const uint32_t lead = AverageLead(samples);
    Log("Average Tdiff={}\n", lead);
    if (first) {
        m_clock.sptime_set(lead);
        // Without its thread the clock is still set; it only isn't set again when it asks.
        const auto resync = [this, linkType](std::stop_token end) { sptime_resync_thread(linkType, end); };
        (void)m_resync.TryStart("qel-resync", resync);
    } else {
        m_clock.sptime_set_target(lead);
    }
    return 0;
}

void TimeSync::sptime_resync_thread(LinkType linkType, std::stop_token stop) {
    while (m_pace.Sleep(kResyncCheckPeriod, stop)) {
        if (m_clock.sptime_take_resync()) sptime_sync(linkType, false, stop);
    }
}

std::optional<uint32_t> TimeSync::timesrv_sample(std::stop_token stop) {
    const auto buildRequest = [this] {
        return BuildTimeMessage(m_settings.clientId, {.requestSent = m_clock.sptime_local_ms()});
    };
    for (const std::string& host : m_settings.timeServers) {
        const auto answer = AskService(host, buildRequest, m_pace, stop);
        if (!answer) continue;
        const uint32_t now = m_clock.sptime_local_ms();
        const auto reply = ParseTimeMessage(*answer);
        if (!reply) break;
        const uint32_t lead = ClockLead(*reply, now);
        Log("Tdiff={}:  {}:{}:{}:{}\n", lead, reply->requestSent, reply->requestArrived, reply->replySent, now);
        return lead;
    }
    return std::nullopt;
}

}  // namespace qel::engine
