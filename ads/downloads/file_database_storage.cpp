// Saving to DownDatabase.Xml, and taking up from it.
#include "ads/downloads/database_xml.h"
#include "ads/downloads/file_database.h"

namespace qel::ads {
namespace {

constexpr std::chrono::seconds kSaveInterval = 600s;

// What failed before the restart waits behind everything fresh.
int PriorityAfterRestart(const DownloadFileRecord& saved) {
    constexpr int kAfterInvalidUrl = 29;
    constexpr int kAfterFailure = 30;
    switch (saved.status) {
        case DownloadStatus::Down_InvalidUrl: return kAfterInvalidUrl;
        case DownloadStatus::Down_Failure:
        case DownloadStatus::Down_unableDown: return kAfterFailure;
        default: return KindOf(saved.fileType).priority;
    }
}

}  // namespace

void CDownloadFileDatabase::SaveIfDue() {
    if (Now() - m_lastSave >= kSaveInterval.count()) Save();
}

int CDownloadFileDatabase::Save() {
    if (m_bases.User().empty()) return -1;
    AtomicFile file(m_bases.User() / kDownDatabaseName);
    if (!file.IsOpen()) return -1;
    m_lastSave = Now();

    SavedDatabase saved{.timestamp = m_lastSave};
    for (const FileKind& kind : kFileKinds) {
        const Schedule& schedule = m_schedules.at(kind.type);
        SavedList list{.type = kind.type, .updated = schedule.lastRequest, .interval = schedule.interval};
        for (const auto& [path, record] : m_files) {
            if (record.fileType == kind.type) list.files.push_back(record);
        }
        saved.lists.push_back(std::move(list));
    }
    file.Write(BuildDatabaseXml(saved));
    return file.Commit() ? 0 : -1;
}

int CDownloadFileDatabase::Load() {
    const auto text = ReadFile(m_bases.User() / kDownDatabaseName);
    auto saved = text ? ParseDatabaseXml(*text, m_bases) : std::nullopt;
    if (!saved) return -1;

    m_lastSave = saved->timestamp.value_or(Now());
    for (auto& [type, schedule] : m_schedules) schedule.lastRequest = m_lastSave;
    for (SavedList& list : saved->lists) {
        Schedule& schedule = m_schedules.at(list.type);
        schedule = {list.interval.value_or(schedule.interval), list.updated.value_or(schedule.lastRequest)};
        for (DownloadFileRecord& file : list.files) Restore(std::move(file));
    }
    Notify(ChangeKind::Present, ActiveFiles());
    QueuePending();
    return 0;
}

void CDownloadFileDatabase::Restore(DownloadFileRecord saved) {
    const std::string path = saved.LocalPath();
    CheckLifetime(saved, Now());
    if (saved.life == Life::Expired) RemoveFile(path);
    // A record without its file comes back with the next list of its type.
    std::error_code ignored;
    if (saved.life == Life::Expired || !std::filesystem::is_regular_file(path, ignored)) return;

    if (const auto twin = m_files.find(path); twin != m_files.end()) Forget(twin->second);
    DownloadFileRecord& record = m_files[path] = std::move(saved);
    record.priority = PriorityAfterRestart(record);
    if (record.status == DownloadStatus::Down_Completed) {
        for (const uint32_t channel : record.channels) m_installed[{record.fileType, channel}] = path;
    } else {
        AddPending(record);
    }
}

FileChanges CDownloadFileDatabase::ActiveFiles() const {
    FileChanges active;
    for (const auto& [path, record] : m_files) {
        if (record.status == DownloadStatus::Down_Completed && record.life == Life::Actived) {
            active.push_back({record.fileType, path, record.channels});
        }
    }
    return active;
}

}  // namespace qel::ads
