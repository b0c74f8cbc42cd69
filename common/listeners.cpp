#include "common/listeners.h"

namespace qel {

int CMessageListener::OnMessage(const Message& notice) {
    m_lastMessage = notice;
    return 0;
}

void CWindowMessageListener::SetTarget(HWND window, Mode mode) {
    m_window = window;
    m_mode = mode;
}

int CWindowMessageListener::OnMessage(const Message& notice) {
    return m_mode == Mode::Post ? int(PostMessage(m_window, notice)) : int(SendMessage(m_window, notice));
}

int CCallbackUpdateListener::OnEvent(uint32_t code, int32_t w, const std::any& l) {
    if (!m_callback) return -1;
    m_callback(code, w, l);
    return 0;
}

}  // namespace qel
