// The channel logos, pictures and other files that the download service announces: which there are, which are on disk,
// and which still have to be fetched. One thread at a time uses it; the update manager sees to that.
#pragma once

#include <map>

#include "ads/downloads/base_folders.h"
#include "ads/downloads/download_file.h"
#include "ads/downloads/server_selector.h"

namespace qel::ads {

// wParam is a ChangeKind, and the payload the FileChanges.
inline constexpr uint32_t DOWNLOAD_FILES_CHANGED = 0xE401;

enum class ChangeKind : WPARAM { Present = 0, Removed = 2 };

struct FileChange {
    FileType fileType{};
    Path path;  // empty when the channels lost their file
    std::vector<uint32_t> channels;

    bool operator==(const FileChange&) const = default;
};

using FileChanges = std::vector<FileChange>;

class CDownloadFileDatabase {
public:
    CDownloadFileDatabase(CDownloadEngine& engine, const Clock& clock);
    // Saves once more.
    ~CDownloadFileDatabase();

    // Loads DownDatabase.Xml and queues what it left unfinished. -1 without a server or a user folder.
    int Initialize(IMessageListener* listener, std::string country, const ServiceRecords& servers,
                   const BaseFolders& bases);

    // Fetches and applies the list when it is due. -1 for an answer that can't be used, else 0.
    int RequestList(FileType type, bool force, std::stop_token stop);
    // A download has finished.
    void OnMessage(TaskId id, DownloadStatus status, std::stop_token stop);
    // Announces the files whose lifetime has begun. -1 when it isn't due.
    int Maintain();

    void SaveIfDue();
    // 0, or -1 with the old file left as it was.
    int Save();

private:
    struct Schedule {
        int32_t interval = 0;  // seconds
        int64_t lastRequest = 0;
    };

    using ChannelSlot = std::pair<FileType, uint32_t>;

    // Lists
    void RemoveChannels(FileType type, const std::vector<uint32_t>& channels);
    void RemoveChannelFile(uint32_t channel, FileType type);
    void MergeFile(DownloadFileEntry entry);
    void AddChannels(const DownloadFileEntry& entry, DownloadFileRecord& stored);

    // Downloads
    bool QueueDownload(DownloadFileRecord& record);
    void AddPending(DownloadFileRecord& record);
    void QueuePending();
    bool Install(DownloadFileRecord& record);
    void OnDownloadError(DownloadFileRecord& record);
    void Forget(DownloadFileRecord& record);

    // Storage
    int Load();
    void Restore(DownloadFileRecord saved);
    FileChanges ActiveFiles() const;

    void Notify(ChangeKind kind, const FileChanges& changes);
    int64_t Now() const { return m_clock.WallSeconds().count(); }

    CDownloadEngine& m_engine;
    const Clock& m_clock;
    IMessageListener* m_listener = nullptr;
    std::string m_country;
    CServerSelector m_servers;
    BaseFolders m_bases;

    std::map<std::string, DownloadFileRecord> m_files;  // by local path
    std::map<ChannelSlot, std::string> m_installed;     // the local path of each channel's file
    std::vector<DownloadFileRecord*> m_pending;         // those of m_files that wait to be queued, by priority

    std::map<FileType, Schedule> m_schedules;
    int64_t m_lastSave = 0;
    int64_t m_lastMaintenance = 0;
};

}  // namespace qel::ads
