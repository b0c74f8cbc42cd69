// The life of a download: queued, checked, put in place or tried again.
#include "ads/downloads/file_database.h"

#include <algorithm>

#include "common/digest.h"

namespace qel::ads {
namespace {

constexpr std::chrono::seconds kMaintenanceInterval = 10s;
// With two URLs a record gets six attempts, two in each of three sweeps, before it becomes
// Down_unableDown.
constexpr int kSweepLimit = 3;
constexpr int kPriorityStepPerSweep = 2;

// Such a file may be announced, but only HTTP is fetched.
bool IsPeerUrl(std::string_view url) {
    return url.starts_with("qelp://");
}

// Reads the temporary file, so one that fails the check never replaces the file in place. Any
// result but Matches counts as a failure.
bool CheckChecksum(const DownloadFileEntry& entry, std::stop_token stop) {
    return entry.checksum.empty() ||
           CheckFileDigest(entry.TemporaryPath(), entry.checksum, std::move(stop)) == FileCheck::Matches;
}

}  // namespace

CDownloadFileDatabase::CDownloadFileDatabase(CDownloadEngine& engine, const Clock& clock)
    : m_engine(engine), m_clock(clock) {
    for (const FileKind& kind : kFileKinds) m_schedules[kind.type].interval = kind.defaultInterval;
}

CDownloadFileDatabase::~CDownloadFileDatabase() {
    Save();
}

int CDownloadFileDatabase::Initialize(IMessageListener* listener, std::string country, const ServiceRecords& servers,
                                      const BaseFolders& bases) {
    // Tested before any member is set, so a refused call changes nothing.
    if (servers.empty() || bases.User().empty()) return -1;
    m_listener = listener;
    m_country = std::move(country);
    m_servers.SetServers(servers);
    m_bases = bases;
    Load();
    return 0;
}

bool CDownloadFileDatabase::QueueDownload(DownloadFileRecord& record) {
    const std::string& url = record.urls[record.urlIndex];
    // A full queue is tested first to spare a downloader and a ticket. Another thread may still
    // fill it in between, so the result of Download() decides.
    if (IsPeerUrl(url) || m_engine.IsFull()) return false;
    record.task = m_engine.Download(record.fileType, KindOf(record.fileType).priority, url, record.TemporaryPath());
    if (record.task) record.status = DownloadStatus::Down_Downloading;
    return record.task.has_value();
}

void CDownloadFileDatabase::AddPending(DownloadFileRecord& record) {
    record.status = DownloadStatus::Down_PrepareDown;
    // Goes behind records of equal priority. The list holds addresses of records in m_files, so a
    // record must leave it before it is erased.
    m_pending.insert(std::ranges::upper_bound(m_pending, record.priority, {}, &DownloadFileRecord::priority), &record);
}

void CDownloadFileDatabase::QueuePending() {
    // The list is emptied before the walk, so records that can't be queued yet are put back in
    // their old order.
    for (DownloadFileRecord* record : std::exchange(m_pending, {})) {
        if (!QueueDownload(*record)) m_pending.push_back(record);
    }
}

void CDownloadFileDatabase::OnMessage(TaskId id, DownloadStatus status, std::stop_token stop) {
    // A task whose record has been forgotten finds no owner, and its result is ignored.
    const auto owner = std::ranges::find(m_files, id, [](const auto& file) { return file.second.task; });
    if (owner != m_files.end()) {
        DownloadFileRecord& record = owner->second;
        record.task.reset();
        const bool sound = status == DownloadStatus::Down_Completed && CheckChecksum(record, std::move(stop));
        if (sound && CheckLifetime(record, Now()) == Life::Expired) {
            // The task is already reset, so Forget() wouldn't remove this file.
            RemoveFile(record.TemporaryPath());
            Forget(record);
        } else if (!sound || !Install(record)) {
            OnDownloadError(record);
        }
    }
    // Runs even without an owner, since the finished task may have left room in the queue.
    QueuePending();
}

bool CDownloadFileDatabase::Install(DownloadFileRecord& record) {
    const std::string path = record.LocalPath();
    std::error_code error;
    // Both names lie in the same folder, so the finished file takes the place of an older one by a
    // rename, without copying.
    std::filesystem::rename(record.TemporaryPath(), path, error);
    if (error) return false;

    record.status = DownloadStatus::Down_Completed;
    FileChange change{record.fileType, path};
    for (const uint32_t channel : record.channels) {
        // Lists only the channels whose path is new. A newer version under the same path lists
        // none, but the change is still sent.
        if (std::exchange(m_installed[{record.fileType, channel}], path) != path) change.channels.push_back(channel);
    }
    Notify(ChangeKind::Present, {change});
    return true;
}

void CDownloadFileDatabase::OnDownloadError(DownloadFileRecord& record) {
    RemoveFile(record.TemporaryPath());
    // Moves on to the next URL, and after the last one begins a new sweep at a lower rank: a
    // priority of 0 becomes 2 after the first sweep and 6 after the second.
    if (++record.urlIndex == record.urls.size()) {
        record.urlIndex = 0;
        ++record.sweep;
        record.priority += kPriorityStepPerSweep * record.sweep;
    }
    if (record.sweep < kSweepLimit) {
        AddPending(record);
    } else {
        record.status = DownloadStatus::Down_unableDown;
    }
}

// A file that is in place stays on disk.
void CDownloadFileDatabase::Forget(DownloadFileRecord& record) {
    if (record.task) {
        m_engine.CancelById(*record.task);
        RemoveFile(record.TemporaryPath());
    }
    std::erase(m_pending, &record);
    // Must come last, because it destroys the record that the reference names.
    m_files.erase(record.LocalPath());
}

int CDownloadFileDatabase::Maintain() {
    const int64_t now = Now();
    // After a run at 100, a call at 109 returns -1 and one at 110 does the work.
    if (now - m_lastMaintenance < kMaintenanceInterval.count()) return -1;
    m_lastMaintenance = now;
    FileChanges activated;
    for (auto& [path, record] : m_files) {
        // The status is tested first because CheckLifetime() reports a change only once, and a
        // file that isn't in place yet mustn't use it up. A file that expires here gets its new
        // life but isn't announced.
        if (record.status == DownloadStatus::Down_Completed && CheckLifetime(record, now) == Life::Actived) {
            activated.push_back({record.fileType, path, record.channels});
        }
    }
    if (!activated.empty()) Notify(ChangeKind::Present, activated);
    return 0;
}

void CDownloadFileDatabase::Notify(ChangeKind kind, const FileChanges& changes) {
    if (m_listener == nullptr) return;
    m_listener->OnMessage({.id = DOWNLOAD_FILES_CHANGED, .wParam = WPARAM(kind), .payload = changes});
}

}  // namespace qel::ads
