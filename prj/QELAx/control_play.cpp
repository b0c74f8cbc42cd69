// The play road: from a page's request to a started channel, and back to a stop.
#include "platform/os/unicode.h"
#include "prj/QELAx/control.h"
#include "prj/QELAx/status_texts.h"

namespace qel::control {
namespace {

using channels::ChannelKind;

constexpr auto kWatchdogPeriod = 20s;

}  // namespace

HRESULT CQELAxCtrl::Play(const com::BSTR& bstrURL) {
    if (!m_pPlayer || !m_pChannelUpdater) return E_FAIL;
    const auto request = ParseChannelUrl(WideToNarrow(bstrURL));
    return request ? StartChannel(*request) : E_FAIL;
}

HRESULT CQELAxCtrl::PlayWithNum(int32_t lNum) {
    if (!m_pPlayer || !m_pChannelUpdater) return E_FAIL;
    const auto request = RequestByNumber(uint32_t(lNum));
    return request ? StartChannel(*request) : E_FAIL;
}

HRESULT CQELAxCtrl::Stop() {
    if (m_pPlayer) {
        // StopPlayback reads the current channel number and ShowWelcome clears it, so the order
        // matters. Its result is ignored, and the page always gets S_OK.
        StopPlayback();
        ShowWelcome(text::kStopped);
    }
    return S_OK;
}

std::optional<ChannelRequest> CQELAxCtrl::ParseChannelUrl(std::string_view url) const {
    const auto target = ParsePlayUrl(url, m_deployment.keys.service);
    if (!target) return std::nullopt;
    // A bare number has to be looked up in the catalogue. Any other target is already a complete
    // request.
    if (const auto* channel = std::get_if<ChannelNumber>(&*target)) return RequestByNumber(channel->number);
    return std::get<ChannelRequest>(*target);
}

std::optional<ChannelRequest> CQELAxCtrl::RequestByNumber(uint32_t number) const {
    const channels::ChannelRef record = m_pChannelUpdater->GetChannelByNum(number);
    // An id above 2147483647 turns negative in the cast and is refused, like 0.
    if (!record || int32_t(record->id) <= 0) return std::nullopt;
    return ChannelRequest{.id = int32_t(record->id)};
}

HRESULT CQELAxCtrl::StartChannel(const ChannelRequest& request) {
    if (request.id == m_nCurrentChannel) return S_OK;

    const channels::ChannelRef record = FindChannel(request.id);
    // A channel without a record is accepted only if the request brings its own address, or while
    // the first list is still awaited.
    if (!record && !request.fullAddress && !m_bFirstListPending) return E_FAIL;
    // A locked subscription channel ends the current one, but if nothing plays the request is
    // dropped silently.
    if (record && record->subscription && record->locked) {
        if (m_nCurrentChannel > 0) {
            StopPlayback();
            ShowWelcome(text::kNotSubscribed);
        }
        return S_OK;
    }
    if (record && record->status == channels::kStatusOffAir) return S_OK;
    // With neither a record nor an address, the earlier m_bDirectPlay stands.
    if (record || request.fullAddress) m_bDirectPlay = !record;

    // When this is true there is a record: the test above turned away unknown channels without an
    // address, and one with an address has just set m_bDirectPlay. CatalogueUrl and PresentStart
    // rely on it.
    const bool fromCatalogue = !m_bDirectPlay && !m_bFirstListPending;
    const std::string url = fromCatalogue ? CatalogueUrl(*record) : request.peerUrl;
    const bool isStream = record && record->kind == ChannelKind::Stream;
    const bool leavesStream = IsStreamChannel(m_nCurrentChannel);
    // The engine is stopped only when the channel being left used it. Leaving a stream, or
    // starting from nothing, gives No.
    const auto stopEngine = StopEngine(m_nCurrentChannel > 0 && !leavesStream);
    // A failure returns before the display, the timers or the current channel number are touched
    // here.
    if (url.empty() || m_pPlayer->PlayUrl(url, isStream ? PlayMode::Direct : PlayMode::ByScheme, stopEngine) != S_OK) {
        return E_FAIL;
    }

    DisarmWatchdog();
    m_bDrawStatusText = !isStream;
    PresentStart(request.id, record, fromCatalogue);
    // The notice needs the old channel number, so it goes out before the next line replaces it. It
    // may hold up the page for as long as kStopNoticeLimit.
    if (leavesStream) NotifyStreamStop(m_nCurrentChannel);
    m_nCurrentChannel = request.id;
    return S_OK;
}

std::string CQELAxCtrl::CatalogueUrl(const channels::ChannelInfo& channel) const {
    // A missing URL becomes an empty one, which StartChannel answers with E_FAIL.
    if (channel.kind == ChannelKind::PeerToPeer) return m_pChannelUpdater->GetChannelUrl(channel.id).value_or("");
    return TrackUrl(*m_pStreamChannelRecord, int32_t(channel.id), TrackMode::Playlist);
}

// While the stream fills, the start ad covers the video and the status bar loads its page unseen.
void CQELAxCtrl::PresentStart(int32_t id, const channels::ChannelRef& record, bool fromCatalogue) {
    CoverVideo(true);
    LayoutStatusBar(false);
    m_StatusBar.Navigate(GetMessageServiceUrl(id));
    // The old ad's timer is ended before StartPreroll may set a new one under the same id.
    EndStartAd();
    m_bUncoverOnPlay = true;

    const auto groups = fromCatalogue ? m_pChannelUpdater->GetChannelGroups(record->id) : std::set<uint32_t>();
    // Without the catalogue there is no flag to ask, so ads are allowed.
    const bool withAds = !fromCatalogue || (record->adFlag & channels::kAdFlagStartAd) != 0;
    StartPreroll(AudienceOf(id, groups, record ? record->language : u""), withAds);
}

// The channel number is left as it is. Callers that show the welcome page clear it through
// ShowWelcome.
bool CQELAxCtrl::StopPlayback() {
    if (m_nCurrentChannel <= 0) return true;
    const bool isStream = IsStreamChannel(m_nCurrentChannel);
    if (isStream) NotifyStreamStop(m_nCurrentChannel);
    return !m_pPlayer || m_pPlayer->Stop(StopEngine(!isStream)) == S_OK;
}

bool CQELAxCtrl::PlayWithWatchdog(const std::string& url, bool watchdog) {
    if (!m_pPlayer || m_pPlayer->PlayUrl(url, PlayMode::ByScheme, StopEngine::Yes) != S_OK) return false;
    DisarmWatchdog();
    m_bWatchdogArmed = watchdog;
    if (watchdog) SetTimer(kWatchdogTimer, kWatchdogPeriod);
    return true;
}

void CQELAxCtrl::DisarmWatchdog() {
    if (std::exchange(m_bWatchdogArmed, false)) KillTimer(kWatchdogTimer);
}

}  // namespace qel::control
