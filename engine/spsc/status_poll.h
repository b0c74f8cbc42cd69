// Turns a slot's report into the status codes of one play. It belongs to the monitor thread.
#pragma once

#include <optional>

#include "engine/spsc/slot_report.h"

namespace qel::engine {

class StatusPoll {
public:
    static constexpr Milliseconds kPeriod = 500ms;

    using Post = std::function<void(StatusCode, StreamStatus::Argument)>;

    StatusPoll(SlotReport& report, std::string localUrl, Post post)
        : m_report(report), m_localUrl(std::move(localUrl)), m_post(std::move(post)) {}

    void PollStatus(Milliseconds now);

private:
    enum class Phase { Empty, Progressing, Announced };

    void PollAnnounced(const spstatus& status, Milliseconds now);

    SlotReport& m_report;
    std::string m_localUrl;
    Post m_post;
    Phase m_phase = Phase::Empty;
    int m_polls = 0;
    std::optional<Milliseconds> m_lastRepeat;
};

}  // namespace qel::engine
