#include "engine/sptime/sptime.h"

#include <algorithm>
#include <utility>

namespace qel::engine {
namespace {

// In milliseconds.
constexpr int32_t kForwardJump = 2000;
constexpr int32_t kBackwardJump = 256;
constexpr uint32_t kStepAcrossJump = 2;
constexpr uint32_t kResyncPeriod = 3'600'000;
constexpr uint32_t kResyncPeriodAtReset = 1'800'000;
constexpr uint32_t kSlewInterval = 100;
constexpr int32_t kSlewStep = 20;

}  // namespace

sptime::sptime(const Clock& clock) : m_clock(clock), m_localBase(clock.WallTime() - clock.Ticks()) {
    sptime_init();
}

uint32_t sptime::sptime_now() {
    const std::lock_guard lock(m_mutex);
    const uint32_t local = sptime_local_ms();
    AbsorbJump(local);
    RequestResyncAfter(kResyncPeriod, local);
    Slew(local);
    m_lastLocal = local;
    if (Precedes(m_lastResult, local + m_offset)) m_lastResult = local + m_offset;
    return m_lastResult;
}

void sptime::AbsorbJump(uint32_t local) {
    const auto step = int32_t(local - m_lastLocal);
    if (step >= 0 && step <= kForwardJump) return;
    if (step > kForwardJump || step <= -kBackwardJump) {
        m_resyncWanted = true;
        m_lastAdjust = local;
    }
    const uint32_t correction = kStepAcrossJump - uint32_t(step);
    m_offset += correction;
    m_target += correction;
}

void sptime::RequestResyncAfter(uint32_t period, uint32_t local) {
    if (Precedes(local, m_resyncMark + period)) return;
    m_resyncWanted = true;
    m_resyncMark = m_lastAdjust = local;
}

void sptime::Slew(uint32_t local) {
    if (m_offset == m_target || local - m_lastAdjust < kSlewInterval) return;
    m_lastAdjust = local;
    m_offset += uint32_t(std::clamp(int32_t(m_target - m_offset), -kSlewStep, kSlewStep));
}

uint32_t sptime::sptime_set(uint32_t offset) {
    const std::lock_guard lock(m_mutex);
    const uint32_t local = sptime_local_ms();
    m_lastLocal = m_resyncMark = local;
    m_wallLead = sptime_ftime_ms() - local;
    m_offset = m_target = offset;
    return m_lastResult = local + offset;
}

void sptime::sptime_set_target(uint32_t offset) {
    const std::lock_guard lock(m_mutex);
    m_target = offset;
}

void sptime::sptime_reset() {
    const std::lock_guard lock(m_mutex);
    const uint32_t local = sptime_local_ms();
    // A wall clock that was set, or that ran on while the machine slept, is a reason to ask the service. It must not
    // move the network time itself: the offset is measured against the local time.
    const uint32_t wallLead = sptime_ftime_ms() - local;
    const auto wallStep = int32_t(wallLead - std::exchange(m_wallLead, wallLead));
    if (wallStep <= -kBackwardJump || wallStep > kForwardJump || Precedes(local, m_lastLocal)) {
        m_resyncWanted = true;
    }
    RequestResyncAfter(kResyncPeriodAtReset, local);
    m_lastLocal = local;
    m_offset = m_target;
}

void sptime::sptime_request_resync(bool wanted) {
    const std::lock_guard lock(m_mutex);
    m_resyncWanted = wanted;
}

bool sptime::sptime_take_resync() {
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_resyncWanted, false);
}

uint32_t sptime::sptime_offset() const {
    const std::lock_guard lock(m_mutex);
    return m_offset;
}

uint32_t sptime::sptime_target() const {
    const std::lock_guard lock(m_mutex);
    return m_target;
}

}  // namespace qel::engine
