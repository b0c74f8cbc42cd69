#include "channels/update_notifier.h"

#include <algorithm>

namespace qel::channels {

void CUpdateNotifier::AddListener(IUpdateListener& listener) {
    if (std::ranges::find(m_listeners, &listener) == m_listeners.end()) m_listeners.push_back(&listener);
}

void CUpdateNotifier::Notify(uint32_t code, uint32_t w, const std::any& l) const {
    for (IUpdateListener* listener : m_listeners) {
        if (listener->IsInterested(code)) listener->OnEvent(code, int32_t(w), l);
    }
}

}  // namespace qel::channels
