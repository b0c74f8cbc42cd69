/*
 * Keeps waiting downloads sorted by priority and runs them one at a time on a worker thread.
 * AddTask() wakes the worker, PopNext() hands it the front entry, and RunTask() works on that
 * entry without the lock. The mutex guards the list and the note of the last popped task, through
 * which CancelById() reaches a transfer that has already left the list.
 */
#include "ads/downloads/download_engine.h"

#include <algorithm>

#include "common/http_client.h"

namespace qel::ads {

int CDownloadQueue::AddTask(const CDownloadTask& task, std::unique_ptr<CDownloader> downloader) {
    if (!downloader) return -1;
    const std::scoped_lock lock(m_mutex);
    if (m_entries.size() >= m_capacity) return kFull;
    // The new task goes before the first one with a higher number: a 20 added to 20, 20, 22
    // becomes the third.
    const auto runsLater = [&](const Entry& entry) { return entry.task.priority > task.priority; };
    m_entries.insert(std::ranges::find_if(m_entries, runsLater), {task, std::move(downloader)});
    m_added.notify_one();
    return 0;
}

bool CDownloadQueue::IsFull() const {
    const std::scoped_lock lock(m_mutex);
    return m_entries.size() >= m_capacity;
}

int CDownloadQueue::CancelById(TaskId id) {
    const std::scoped_lock lock(m_mutex);
    if (m_entries.remove_if([&](const Entry& entry) { return entry.task.id == id; }) > 0) return 0;
    if (m_lastPopped != id) return -1;
    m_cancelLastPopped.request_stop();
    return 0;
}

std::optional<CDownloadQueue::Entry> CDownloadQueue::PopNext(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    // The worker is back for more, so its previous task is over and can't be cancelled any longer.
    m_lastPopped.reset();
    m_added.wait(lock, stop, [this] { return !m_entries.empty(); });
    // A stop wins over waiting tasks, which stay in the list.
    if (stop.stop_requested()) return std::nullopt;
    Entry entry = std::move(m_entries.front());
    m_entries.pop_front();
    m_lastPopped = entry.task.id;
    // Copies of a stop source share one state, so a request on this copy reaches the token that
    // the download holds.
    m_cancelLastPopped = entry.cancel;
    return entry;
}

DownloadStatus CDownloadQueue::RunTask(const Entry& entry) {
    for (int attempt = 0; attempt < entry.task.attempts; ++attempt) {
        if (entry.downloader->BeginDownload(entry.cancel.get_token()) == 0) break;
    }
    return entry.downloader->State();
}

std::optional<TaskId> CDownloadEngine::Download(FileType type, int priority, std::string url, Path localPath) {
    auto downloader = std::make_unique<CHttpDownloader>();
    downloader->Set(std::move(url), std::move(localPath), kPlayerUserAgent);
    // A ticket is used up even when the queue turns out to be full.
    const TaskId id{type, ++m_lastTicket};
    if (AddTask({.id = id, .priority = priority}, std::move(downloader)) != 0) return std::nullopt;
    return id;
}

void CDownloadEngine::Start() {
    m_worker.Start("downloads", [this](std::stop_token stop) { WorkerThread(std::move(stop)); });
}

void CDownloadEngine::WorkerThread(std::stop_token stop) {
    LowerThreadPriority();
    while (auto entry = PopNext(stop)) {
        // Passes a stop of the worker on to the running transfer, at once if the stop has already
        // been requested.
        const std::stop_callback cancelOnStop(stop, [&] { entry->cancel.request_stop(); });
        const DownloadStatus status = RunTask(*entry);
        if (entry->cancel.stop_requested()) continue;
        m_listener.OnMessage({.id = DOWNLOAD_TASK_FINISHED, .lParam = LPARAM(status), .payload = entry->task.id});
    }
}

}  // namespace qel::ads
