// The control's own requests: the start ad from the local media server, and the operator's stream and message services.
#include "common/http_client.h"
#include "common/key_store.h"
#include "prj/QELAx/control.h"

namespace qel::control {
namespace {

constexpr auto kLongestStartAd = 1h;
constexpr std::string_view kStopNoticeUserAgent = "QELAx 2.3.5.3";

// A stop notice holds up the page, and also its closing.
constexpr auto kStopServerLimit = 1000ms;
constexpr auto kStopNoticeLimit = 1500ms;

bool SendStopNotice(const std::string& url, Milliseconds limit) {
    CHttpClient client({.total = limit});
    client.Init(nullptr, kAnswerKibibytes);
    client.SetUserAgent(kStopNoticeUserAgent);
    return client.Get(url, {}) == 0;
}

}  // namespace

Audience CQELAxCtrl::AudienceOf(int32_t channel, std::set<uint32_t> groups, std::u16string language) const {
    const ServiceRecord tracker = m_ServiceDirectory.GetServiceAddress(service::kAdTrack);
    return {.channel = channel,
            .groups = std::move(groups),
            .language = std::move(language),
            .contentId = BuildContentId(m_peerId, channel),
            .trackingPage = tracker->host + tracker->path};
}

PrerollResult CQELAxCtrl::StartPreroll(const Audience& audience, bool withAds) {
    const uint16_t serverPort = m_pInstanceManager->GetPort();
    const PreloadAnswer answer =
        serverPort != 0 ? RequestPreload(StartAdUrl(serverPort, audience, withAds)) : PrerollResult::RequestFailed;
    const auto* ad = std::get_if<Preload>(&answer);
    if (ad == nullptr) {
        CoverVideo(false);
        return std::get<PrerollResult>(answer);
    }

    m_CoverWindow.Navigate(StartAdPageUrl(ad->page, audience));
    const bool covers = ad->duration >= 0s && ad->duration < kLongestStartAd;
    CoverVideo(covers);
    m_bStartAdShowing = covers && ad->duration > 0s;  // one without a duration stays until the programme plays
    if (m_bStartAdShowing) SetTimer(kStartAdTimer, ad->duration);
    return PrerollResult::Shown;
}

void CQELAxCtrl::EndStartAd() {
    KillTimer(kStartAdTimer);
    m_bStartAdShowing = false;
}

std::string CQELAxCtrl::TrackUrl(const ServiceAddressInfo& server, int32_t channel, TrackMode mode) const {
    CipherKey key{};
    CKeyStore(m_deployment.keys).GetKey(KeyId::StreamRequest, key);
    return BuildTrackUrl(server, channel, mode, BuildTrackId(m_peerId, channel, SystemClock().WallSeconds()), key);
}

// A server that took a notice gets the next one too. Once the rotation is used up, only the default is tried.
bool CQELAxCtrl::NotifyStreamStop(int32_t channel) {
    if (!m_pStopAddress) {
        m_pStopAddress = m_ServiceDirectory.GetRecord(service::kStreamChannelStop, ServerRole::Default);
    }
    const Milliseconds deadline = SystemClock().Ticks() + kStopNoticeLimit;
    for (; m_pStopAddress; m_pStopAddress = m_StopAddressList.Next()) {
        const Milliseconds limit = std::min(deadline - SystemClock().Ticks(), kStopServerLimit);
        if (limit <= 0ms) break;
        if (SendStopNotice(TrackUrl(*m_pStopAddress, channel, TrackMode::StopNotice), limit)) return true;
    }
    return false;
}

std::string CQELAxCtrl::GetMessageServiceUrl(int32_t channel) const {
    return MessagePageUrl(*m_ServiceDirectory.GetServiceAddress(service::kMessage), channel);
}

}  // namespace qel::control
