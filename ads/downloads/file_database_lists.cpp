// Fetching the download service's lists, and merging what they announce.
#include <algorithm>

#include "ads/downloads/file_database.h"
#include "ads/downloads/file_list.h"

namespace qel::ads {

int CDownloadFileDatabase::RequestList(FileType type, bool force, std::stop_token stop) {
    constexpr std::string_view kNoUserAgent;
    Schedule& schedule = m_schedules.at(type);
    if (!force && Now() - schedule.lastRequest < schedule.interval) return 0;

    const auto answer =
        m_servers.Post(BuildListRequest(type, m_country, Now()), kNoUserAgent,
                       "CDownloadFileDatabase::SendListRequest - Post file list message failed, trying next service...",
                       std::move(stop));
    if (!answer) return 0;
    auto list = ParseListResponse(*answer, m_bases);
    if (!list) return -1;

    if (list->channelsWithoutFile) RemoveChannels(list->type, *list->channelsWithoutFile);
    for (DownloadFileEntry& entry : list->files) MergeFile(std::move(entry));
    if (list->interval) m_schedules.at(list->type).interval = *list->interval;
    schedule.lastRequest = Now();
    return 0;
}

void CDownloadFileDatabase::RemoveChannels(FileType type, const std::vector<uint32_t>& channels) {
    for (const uint32_t channel : channels) RemoveChannelFile(channel, type);
    Notify(ChangeKind::Removed, {{.fileType = type, .channels = channels}});
}

// The record and its file stay.
void CDownloadFileDatabase::RemoveChannelFile(uint32_t channel, FileType type) {
    const auto installed = m_installed.extract({type, channel});
    if (!installed) return;
    const auto file = m_files.find(installed.mapped());
    if (file != m_files.end()) std::erase(file->second.channels, channel);
}

void CDownloadFileDatabase::MergeFile(DownloadFileEntry entry) {
    CheckLifetime(entry, Now());
    const std::string path = entry.LocalPath();
    if (const auto file = m_files.find(path); file != m_files.end()) {
        DownloadFileRecord& stored = file->second;
        AddChannels(entry, stored);
        if (stored.version >= entry.version) return;
        Forget(stored);
    }
    DownloadFileRecord& record = m_files[path] = {std::move(entry)};
    record.priority = KindOf(record.fileType).priority;
    if (!QueueDownload(record)) AddPending(record);
}

void CDownloadFileDatabase::AddChannels(const DownloadFileEntry& entry, DownloadFileRecord& stored) {
    for (const uint32_t channel : entry.channels) {
        if (std::ranges::find(stored.channels, channel) != stored.channels.end()) continue;
        stored.channels.push_back(channel);
        if (stored.status != DownloadStatus::Down_Completed) continue;
        m_installed[{entry.fileType, channel}] = stored.LocalPath();
        CheckLifetime(stored, Now());
        Notify(ChangeKind::Present, {{entry.fileType, stored.LocalPath(), {channel}}});
    }
    stored.channels.erase(std::unique(stored.channels.begin(), stored.channels.end()), stored.channels.end());
}

}  // namespace qel::ads
