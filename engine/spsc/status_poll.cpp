#include "engine/spsc/status_poll.h"

namespace qel::engine {
namespace {

constexpr int kPollsPerReport = 6;
constexpr Milliseconds kRepeatPause = 10s;

}  // namespace

void StatusPoll::PollStatus(Milliseconds now) {
    const spstatus status = m_report.spsc_get_status();
    if (m_phase == Phase::Announced) return PollAnnounced(status, now);

    if (m_phase == Phase::Progressing && m_report.spsc_take_ready()) {
        m_phase = Phase::Announced;
        m_post(StatusCode::Playing, status);
        m_post(StatusCode::StreamReady, m_localUrl);
    } else if (m_phase == Phase::Progressing || status.bufferFill > 0) {
        m_phase = Phase::Progressing;
        m_post(StatusCode::Buffering, status);
    }
}

void StatusPoll::PollAnnounced(const spstatus& status, Milliseconds now) {
    // Ready again means that the player must reconnect. The flag is taken, or it would be told so for ever.
    const bool mayRepeat = !m_lastRepeat || now - *m_lastRepeat >= kRepeatPause;
    if (mayRepeat && m_report.spsc_take_ready()) {
        m_lastRepeat = now;
        m_post(StatusCode::StreamReady, m_localUrl);
    }
    if (++m_polls % kPollsPerReport == 0) m_post(StatusCode::Playing, status);
}

}  // namespace qel::engine
