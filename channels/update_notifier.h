// Hands each event of the catalogue to its listeners, on the thread that raised it. Listeners are added before the
// worker starts, and outlive the notifier's last event.
#pragma once

#include <vector>

#include "channels/update_events.h"
#include "common/listeners.h"

namespace qel::channels {

class CUpdateNotifier {
public:
    // A second registration changes nothing.
    void AddListener(IUpdateListener& listener);
    // Returns when every interested listener has. The caller holds no lock, since a listener may read the catalogue.
    void Notify(uint32_t code, uint32_t w, const std::any& l = {}) const;

private:
    std::vector<IUpdateListener*> m_listeners;
};

}  // namespace qel::channels
