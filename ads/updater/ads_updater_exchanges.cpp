// Asking the ad service, and sorting its answers into what is gone and what is pending.
#include "ads/updater/ads_updater.h"
#include "common/http_client.h"
#include "platform/os/log.h"

namespace qel::ads {

void CAdsUpdater::CheckVersion(std::stop_token stop) {
    Log("Checking ads version...");
    const auto list = RequestADVersion(stop);
    if (!list || list->unchanged) {
        Log("Ads version is unchanged.");
        return;
    }
    const bool purged = PurgeRemovedAds(list->ads);
    Log("Updating ad files info...");
    m_listApplied = RequestADInfo(list->ads, stop) && purged;
}

std::optional<AdVersionList> CAdsUpdater::RequestADVersion(std::stop_token stop) {
    const auto answer = m_servers.Post(
        BuildADVersionRequest(m_state.Version, m_country), kPlayerUserAgent,
        "CAdsUpdater::RequestADVersion - Post Ad version message failed, trying next service...", std::move(stop));
    AdVersionList list;
    if (!answer || ParseADVersionMsg(*answer, list) != AnswerError::None) return std::nullopt;

    m_newVersion = list.version;
    if (list.version > m_state.Version || !list.unchanged) m_versionSaved = false;
    m_state.LastUpdateTime = Now();
    m_state.RequestInterval = list.interval.value_or(m_state.RequestInterval);
    return list;
}

bool CAdsUpdater::PurgeRemovedAds(const AdVersions& listed) {
    for (const auto& [id, ad] : m_pending) {
        if (!listed.contains(id)) CancelDownload(id);
    }
    std::erase_if(m_pending, [&](const auto& entry) { return !listed.contains(entry.first); });

    std::set<uint32_t> removed;
    for (const auto& [id, ad] : m_ads) {
        if (!listed.contains(id) && (ad.usageType & kUsageSpecial) == 0) removed.insert(id);
    }
    if (m_database.DeleteAds(removed) != 0) return false;
    for (const uint32_t id : removed) m_ads.erase(id);
    return true;
}

bool CAdsUpdater::RequestADInfo(const AdVersions& listed, std::stop_token stop) {
    AdVersions wanted;
    for (const auto& [id, version] : listed) {
        const auto held = m_ads.find(id);
        if (held == m_ads.end()) {
            wanted[id] = 0;
        } else if (held->second.adVersion < version) {
            wanted[id] = held->second.adVersion;
        }
    }
    if (wanted.empty()) {
        Log("CAdsUpdater::RequestADInfo - No ad version or file version is updated, ignoring...");
        return true;
    }

    const auto answer =
        m_servers.Post(BuildADInfoRequest(wanted), kPlayerUserAgent,
                       "CAdsUpdater::RequestADInfo - Post Ad info message failed, trying next service...",
                       std::move(stop), "CAdsUpdater::RequestADInfo - FATAL ERROR: HTTP Object initializing failed.");
    std::vector<AdRecord> ads;
    if (!answer || ParseADInfoMsg(*answer, ads) != AnswerError::None) return false;
    for (AdRecord& ad : ads) ApplyInfo(std::move(ad));
    return true;
}

void CAdsUpdater::ApplyInfo(AdRecord ad) {
    const uint32_t id = ad.file_id;
    const auto entry = m_pending.find(id);
    if (entry == m_pending.end()) {
        if (!IsNews(ad)) return;
        m_pending.emplace(id, ad);
        if (HoldsFileOf(ad)) SaveFacts(ad);  // after which it is pending no more
        return;
    }

    AdRecord& pending = entry->second;
    if (ad.adVersion <= pending.adVersion) return;
    if (ad.fileVersion == pending.fileVersion) {
        static_cast<AdFacts&>(pending) = ad;
    } else {
        CancelDownload(id);
        pending = std::move(ad);
    }
}

}  // namespace qel::ads
