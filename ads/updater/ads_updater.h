// Keeps the ads database in step with the ad service. One thread at a time uses it; the update manager sees to that.
//
// An ad that is new or changed waits in the pending map until the database holds it, with its checked file. The list's
// version is stored last, when nothing is pending, so an update that is cut short starts over at the next request.
#pragma once

#include "ads/database/db_operator.h"
#include "ads/downloads/download_engine.h"
#include "ads/downloads/server_selector.h"
#include "ads/updater/ad_messages.h"

namespace qel::ads {

// One ad file that is queued or being downloaded.
struct AdDownloadItem {
    uint32_t file_id = 0;
    std::string url;
    std::string checksum;
    Path localPath;
    int tries = 0;
    TaskId task;
};

class CAdsUpdater {
public:
    CAdsUpdater(CDownloadEngine& engine, Clock& clock) : m_engine(engine), m_clock(clock), m_database(clock) {}

    // Loads the stored ads and queues those that lack their file. -1 without a server or a user folder.
    int Initialize(std::string_view country, const ServiceRecords& servers, const Path& userFolder);
    // The work of one cycle.
    void UpdateAllAds(std::stop_token stop);
    // A download has finished.
    void EventListen(TaskId id, DownloadStatus status, std::stop_token stop);

private:
    // Exchanges
    void CheckVersion(std::stop_token stop);
    std::optional<AdVersionList> RequestADVersion(std::stop_token stop);
    bool PurgeRemovedAds(const AdVersions& listed);
    bool RequestADInfo(const AdVersions& listed, std::stop_token stop);
    void ApplyInfo(AdRecord ad);

    // Pending ads
    void UpdatePendingAd(const AdRecord& ad);
    bool IsNews(const AdRecord& ad) const;
    bool HoldsFileOf(const AdRecord& ad) const;
    void SaveFacts(const AdRecord& ad);
    void SaveWithFile(AdRecord ad, const Path& localPath, std::stop_token stop);
    void CommitVersion();

    // Downloads
    void AddDownloadItem(const AdRecord& ad);
    void AddDownloadItem(AdDownloadItem item);
    void CancelDownload(uint32_t fileId);
    void OnDownloadError(AdDownloadItem item);

    int64_t Now() const { return m_clock.WallSeconds().count(); }

    CDownloadEngine& m_engine;
    const Clock& m_clock;
    std::string m_country;
    CServerSelector m_servers;
    Path m_userFolder;
    CDBOperator m_database;

    FileTypeRecord m_state{.Type_ID = FileType::Advertisement, .RequestInterval = 60};
    uint32_t m_newVersion = 0;
    bool m_versionSaved = true;
    bool m_listApplied = true;  // the last new list has left nothing undone but the pending ads

    AdMap m_ads;  // as the database holds them
    AdMap m_pending;
    std::map<uint32_t, AdDownloadItem> m_downloads;  // each for a pending ad
};

}  // namespace qel::ads
