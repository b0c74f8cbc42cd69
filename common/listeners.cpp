#include "common/listeners.h"

namespace qel {

int CMessageListener::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
    m_lastMessage = {message, wParam, lParam};
    return 0;
}

void CWindowMessageListener::SetTarget(HWND window, Mode mode) {
    m_window = window;
    m_mode = mode;
}

int CWindowMessageListener::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
    const Message notice{message, wParam, lParam};
    return m_mode == Mode::Post ? int(PostMessage(m_window, notice)) : int(SendMessage(m_window, notice));
}

int CCallbackUpdateListener::OnEvent(uint32_t code, int32_t w, const std::any& l) {
    if (!m_callback) return -1;
    m_callback(code, w, l);
    return 0;
}

}  // namespace qel
