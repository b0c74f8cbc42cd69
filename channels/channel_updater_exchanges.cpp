// Where the updater's answers come from: the channel service's servers, and the two cache files.
#include <fmt/core.h>

#include "channels/channel_updater.h"
#include "channels/list_elements.h"
#include "channels/requests.h"
#include "common/form_post.h"
#include "platform/os/own_files.h"

namespace qel::channels {
namespace {

constexpr auto kListPath = &ChannelServiceRecord::listPath;
constexpr auto kLivePath = &ChannelServiceRecord::livePath;

std::string StartTagOf(std::string_view root) {
    return fmt::format("<{}", root);
}

}  // namespace

void CChannelUpdater::LoadCaches() {
    CXmlDocument cache;
    if (m_settings.cacheEnabled && cache.Load(m_settings.dataFolder / kListCacheName) && ApplyChannelList(cache)) {
        AnnounceFirstList();
    }
    if (cache.Load(m_settings.dataFolder / kPeerServicesCacheName)) m_peerServices.Parse(cache);
}

bool CChannelUpdater::ApplyChannelList(const CXmlDocument& list) {
    return m_store.UpdateStaticInfo(list, m_listState, {m_signedIn, m_live, m_subscriptions}) != ListResult::Refused;
}

LiveResult CChannelUpdater::FetchLiveStatus(std::stop_token stop) {
    const auto answer = SendRequest(kLivePath, LiveListRequest(m_listState.country), std::move(stop));
    return answer ? m_live.UpdateDynamicInfo(AsBytes(*answer), m_store) : LiveResult::Refused;
}

bool CChannelUpdater::FetchChannelList(std::stop_token stop) {
    const std::string request = ChannelListRequest(m_listState.version, m_settings.language, m_listState.country);
    const auto answer = SendRequest(kListPath, request, std::move(stop));
    CXmlDocument list;
    if (!answer || !list.LoadAnswer(*answer, StartTagOf(kListRoot)) || !ApplyChannelList(list)) return false;
    if (m_settings.cacheEnabled) m_store.WriteCache(m_settings.dataFolder / kListCacheName, m_listState.version);
    return true;
}

bool CChannelUpdater::FetchSubscriptions(std::stop_token stop) {
    const auto answer = SendRequest(kListPath, SubscriptionsRequest(m_userId), std::move(stop));
    CXmlDocument subscriptions;
    return answer && subscriptions.LoadBuffer(*answer) == CXmlDocument::Result::Loaded &&
           m_subscriptions.UpdateSubscribeInfo(subscriptions, m_store);
}

bool CChannelUpdater::FetchPeerServices(std::stop_token stop) {
    const auto answer = SendRequest(kListPath, PeerServicesRequest(), std::move(stop));
    if (!answer || answer->find("peer_service_id") == std::string::npos) return false;
    // The cache holds just what was read, so that it reads back the same.
    const auto document = AnswerDocument(*answer, StartTagOf(kPeerServicesRoot));
    CXmlDocument services;
    if (!document || services.LoadBuffer(*document) != CXmlDocument::Result::Loaded ||
        !m_peerServices.Parse(services)) {
        return false;
    }
    if (m_settings.cacheEnabled) ReplaceFile(m_settings.dataFolder / kPeerServicesCacheName, *document);
    return true;
}

// A server stays current until a transfer to it fails. The rotation runs once in the updater's life; after it, each
// request tries the built-in default alone.
std::optional<std::string> CChannelUpdater::SendRequest(ServerPath path, std::string_view text, std::stop_token stop) {
    if (!m_currentServer) m_currentServer = PickServer();
    if (!m_currentServer) m_currentServer = m_servers.front();
    for (; m_currentServer && !stop.stop_requested(); m_currentServer = PickServer()) {
        const ChannelServiceRecord& server = *m_currentServer;
        if (auto answer = PostForm(server.Url(server.*path), text, stop)) return answer;
    }
    return std::nullopt;
}

CChannelUpdater::Server CChannelUpdater::PickServer() {
    const auto index = m_rotation.Next(m_servers.size());
    return index ? m_servers[*index] : nullptr;
}

}  // namespace qel::channels
