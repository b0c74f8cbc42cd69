// Fetching and checking ad files.
#include "ads/downloads/base_folders.h"
#include "ads/updater/ads_updater.h"
#include "common/digest.h"
#include "platform/os/log.h"
#include "platform/os/unicode.h"

namespace qel::ads {
namespace {

constexpr int kAdPriority = 21;
constexpr int kMostTries = 3;

bool CheckFileConsistency(const AdDownloadItem& item, std::stop_token stop) {
    constexpr std::string_view kCaller = "CAdsUpdater::CheckFileConsistency";
    const std::string& path = item.localPath.native();
    const FileCheck check = CheckFileDigest(path, item.checksum, std::move(stop));
    if (check == FileCheck::NoDigest) Log("{} - Failed to intialize SHA512 algorithm.", kCaller);
    if (check == FileCheck::Unreadable) Log("{} - Failed to open file {}.", kCaller, path);
    if (check == FileCheck::Differs) Log("{} - File: {} is not correct: check failed.", kCaller, path);
    return check == FileCheck::Matches;
}

bool ArrivedSound(const AdDownloadItem& item, DownloadStatus status, std::stop_token stop) {
    constexpr std::string_view kCaller = "CAdsUpdater::EventListen";
    const std::string& path = item.localPath.native();
    if (status != DownloadStatus::Down_Completed) {
        const bool badUrl = status == DownloadStatus::Down_InvalidUrl;
        Log("{} - ERROR: {} {}", kCaller, badUrl ? "Invalid URL for" : "Failed to download", path);
        return false;
    }
    Log("{} - Advertisement file downloading completed: {}", kCaller, path);
    if (item.checksum.empty() || CheckFileConsistency(item, stop)) return true;
    if (!stop.stop_requested()) Log("{} - ERROR: Checksum is not consistent with file {}.", kCaller, path);
    return false;
}

}  // namespace

void CAdsUpdater::AddDownloadItem(const AdRecord& ad) {
    const auto refuse = [&](std::string_view reason) {
        Log("CAdsUpdater::AddDownloadItem - Failed to add task for file {}: {}", ad.file_id, reason);
    };
    const std::string name = fmt::format("{}.{}{}", ad.file_id, WideToNarrow(ad.externsion), kAdFileSuffix);
    if (ad.urls.empty()) return refuse("remote url is empty");
    if (!IsPlainName(name)) return refuse("unsafe extension");  // it may come from the database
    if (m_engine.IsFull()) return refuse("task list full");
    AddDownloadItem(AdDownloadItem{.file_id = ad.file_id,
                                   .url = WideToNarrow(*ad.urls.begin()),
                                   .checksum = WideToNarrow(ad.checksum),
                                   .localPath = m_userFolder / name});
}

void CAdsUpdater::AddDownloadItem(AdDownloadItem item) {
    const uint32_t id = item.file_id;
    const auto task = m_engine.Download(FileType::Advertisement, kAdPriority, item.url, item.localPath);
    if (!task) {
        Log("CAdsUpdater::AddDownloadItem - Failed to add task(FileID={}), task is full: {}", id, item.url);
        return;
    }
    Log("CAdsUpdater::AddDownloadItem - Add task successfully(FileID={}): {}", id, item.url);
    item.task = *task;
    m_downloads[id] = std::move(item);
}

void CAdsUpdater::CancelDownload(uint32_t fileId) {
    const auto download = m_downloads.extract(fileId);
    if (!download) return;
    m_engine.CancelById(download.mapped().task);
    RemoveFile(download.mapped().localPath);
}

void CAdsUpdater::EventListen(TaskId id, DownloadStatus status, std::stop_token stop) {
    const auto owner = std::ranges::find(m_downloads, id, [](const auto& download) { return download.second.task; });
    if (owner == m_downloads.end()) return;
    AdDownloadItem item = std::move(m_downloads.extract(owner).mapped());
    if (ArrivedSound(item, status, stop)) {
        SaveWithFile(m_pending.at(item.file_id), item.localPath, stop);
    } else {
        OnDownloadError(std::move(item));
    }
}

// An ad that is given up stays pending, and the next cycle starts on it afresh.
void CAdsUpdater::OnDownloadError(AdDownloadItem item) {
    ++item.tries;
    Log("CAdsUpdater::OnDownloadError - Download Error [Tried {} times]: {}", item.tries, item.localPath.native());
    RemoveFile(item.localPath);
    if (item.tries < kMostTries) return AddDownloadItem(std::move(item));
    Log("CAdsUpdater::OnDownloadError - Reach MAX Error: {}", item.localPath.native());
    m_pending.at(item.file_id).status = AdStatus::GivenUp;
}

}  // namespace qel::ads
