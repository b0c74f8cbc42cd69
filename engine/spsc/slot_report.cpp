#include "engine/spsc/slot_report.h"

#include <utility>

namespace qel::engine {

void SlotReport::Publish(spstatus status) {
    const std::lock_guard lock(m_mutex);
    status.playReady |= m_status.playReady;
    m_status = status;
}

void SlotReport::End(int32_t error) {
    const std::lock_guard lock(m_mutex);
    m_status = {.ended = true};
    m_error = error;
}

void SlotReport::Reset() {
    const std::lock_guard lock(m_mutex);
    m_status = {};
    m_error = 0;
}

spstatus SlotReport::spsc_get_status() const {
    const std::lock_guard lock(m_mutex);
    return m_status;
}

bool SlotReport::spsc_take_ready() {
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_status.playReady, false);
}

int32_t SlotReport::Error() const {
    const std::lock_guard lock(m_mutex);
    return m_error;
}

}  // namespace qel::engine
