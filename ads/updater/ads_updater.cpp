// The updater's cycle, and how pending ads reach the database.
#include "ads/updater/ads_updater.h"

#include "platform/os/log.h"

namespace qel::ads {
namespace {

constexpr size_t kLongestCountry = 7;

}  // namespace

int CAdsUpdater::Initialize(std::string_view country, const ServiceRecords& servers, const Path& userFolder) {
    if (servers.empty()) {
        Log("CAdsUpdater::Initialize - there is no down service info.");
        return -1;
    }
    if (userFolder.empty()) return -1;
    m_country = country.substr(0, kLongestCountry);
    m_servers.SetServers(servers);
    m_userFolder = userFolder;
    m_database.Open(userFolder);

    std::map<FileType, FileTypeRecord> types;
    m_database.LoadFileTypes(types);
    if (types.contains(FileType::Advertisement)) m_state = types[FileType::Advertisement];
    m_state.TypeName = u"ADVERTISEMENT";

    m_database.LoadAds(std::nullopt, m_ads);
    for (const auto& [id, ad] : m_ads) {
        if (ad.status != AdStatus::Stored) AddDownloadItem(m_pending[id] = ad);
    }
    return 0;
}

void CAdsUpdater::UpdateAllAds(std::stop_token stop) {
    const int64_t elapsed = Now() - m_state.LastUpdateTime;
    if (elapsed < m_state.RequestInterval) {
        Log("CAdsUpdater::UpdateAllAds - [{}]/{} seconds elapsed, wait next time...", m_state.RequestInterval, elapsed);
    } else {
        CheckVersion(stop);
    }

    Log("Updating {} items...", m_pending.size());
    for (const auto& [id, ad] : AdMap(m_pending)) {  // a copy, since ads leave the map on the way
        if (stop.stop_requested()) return;
        Log("Updating AD: ID={}, File V={}, AD V={}", id, ad.fileVersion, ad.adVersion);
        UpdatePendingAd(ad);
    }
    if (m_pending.empty() && m_listApplied && !m_versionSaved) CommitVersion();
}

void CAdsUpdater::UpdatePendingAd(const AdRecord& ad) {
    if (!IsNews(ad)) return;  // queued at the start, and not again before the next
    if (HoldsFileOf(ad)) return SaveFacts(ad);
    if (!m_downloads.contains(ad.file_id)) AddDownloadItem(ad);
}

bool CAdsUpdater::IsNews(const AdRecord& ad) const {
    const auto held = m_ads.find(ad.file_id);
    return held == m_ads.end() || held->second.adVersion < ad.adVersion;
}

bool CAdsUpdater::HoldsFileOf(const AdRecord& ad) const {
    const auto held = m_ads.find(ad.file_id);
    return held != m_ads.end() && held->second.fileVersion == ad.fileVersion && held->second.status == AdStatus::Stored;
}

void CAdsUpdater::SaveFacts(const AdRecord& ad) {
    if (m_database.SaveAd(ad, SaveMode::Facts) != 0) return;
    static_cast<AdFacts&>(m_ads.at(ad.file_id)) = ad;
    m_pending.erase(ad.file_id);
}

void CAdsUpdater::SaveWithFile(AdRecord ad, const Path& localPath, std::stop_token stop) {
    const uint32_t id = ad.file_id;
    ad.status = AdStatus::Stored;
    const int result = m_database.SaveAd(ad, SaveMode::WithFile, localPath, std::move(stop));
    RemoveFile(localPath);  // also after a failure, since the next try fetches it anew
    if (result != 0) {
        Log("CAdsUpdater::SaveRecord - Failed to store file {}: code {}", id, result);
        return;
    }
    m_ads[id] = std::move(ad);
    m_pending.erase(id);
}

void CAdsUpdater::CommitVersion() {
    m_state.Version = m_newVersion;
    m_versionSaved = m_database.SaveFileType(m_state) == 0;
}

}  // namespace qel::ads
