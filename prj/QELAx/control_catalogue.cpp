// The control's use of the channel catalogue.
#include "prj/QELAx/control.h"

namespace qel::control {
namespace {

constexpr auto kDefaultRefresh = 60s;

// A missing entry, or one below a second, gets the default. That test comes before the rounding
// down, so the result is never 0: 2.9 s gives 2 s, while 0.9 s gives 60 s.
std::chrono::seconds RefreshPeriod(const ServiceEntry* entry) {
    if (entry == nullptr || entry->refresh < 1s) return kDefaultRefresh;
    return std::chrono::floor<std::chrono::seconds>(entry->refresh);
}

// The callback holds only the window handle. The event code becomes the message id, which is how
// ProcessWindowMessage routes it to OnUpdateEvent.
CCallbackUpdateListener::Callback ForwardUpdateEvent(HWND window) {
    return [window](uint32_t code, int32_t w, const std::any& l) {
        SendMessage(window, {.id = code, .wParam = WPARAM(w), .payload = l});
    };
}

}  // namespace

bool CQELAxCtrl::SetUpChannelService() {
    m_UpdateListener = CCallbackUpdateListener(ForwardUpdateEvent(Handle()));
    // The codes are added before Init is given the listener.
    for (const uint32_t code : channels::kUpdateEvents) m_UpdateListener.AddCode(code);

    const auto period = RefreshPeriod(m_ServiceDirectory.FindEntry(service::kChannel));
    m_pChannelUpdater = std::make_unique<channels::CChannelUpdater>(m_deployment);
    return m_pChannelUpdater->Init({.servers = m_ServiceDirectory.GetArray(service::kChannel),
                                    .country = m_ServiceDirectory.Country(),
                                    .language = m_strLanguage,
                                    .tickPeriod = period,
                                    .listPeriod = period,
                                    .subscriptionPeriod = period,
                                    .dataFolder = m_strCommonDataDir,
                                    .cacheEnabled = false},
                                   m_UpdateListener) == 0;
}

LRESULT CQELAxCtrl::OnUpdateEvent(const Message& message) {
    if (message.id == channels::UPDATE_LIST_LOADED) {
        m_bFirstListPending = false;
        // A new list may lack the channel that is playing, which then stops. Direct play is
        // spared, since it runs without a catalogue record.
        if (!m_bDirectPlay && m_nCurrentChannel > 0 && !FindChannel(m_nCurrentChannel)) Stop();
        return 0;
    }
    const auto* deleted = message.Payload<channels::ChannelRef>();
    // A payload of another type and an empty reference are both refused.
    if (deleted == nullptr || *deleted == nullptr) return -1;
    if (int32_t((*deleted)->id) == m_nCurrentChannel) Stop();
    return 0;
}

channels::ChannelRef CQELAxCtrl::FindChannel(int32_t id) const {
    // The id is tested before the cast, where -1 would become 4294967295. Callers may therefore
    // ask with no channel playing.
    return m_pChannelUpdater && id > 0 ? m_pChannelUpdater->GetChannel(uint32_t(id)) : nullptr;
}

// A channel without a record counts as no stream.
bool CQELAxCtrl::IsStreamChannel(int32_t id) const {
    const channels::ChannelRef record = FindChannel(id);
    return record && record->kind == channels::ChannelKind::Stream;
}

}  // namespace qel::control
