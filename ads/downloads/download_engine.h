// A bounded queue of downloads in order of priority, and the one worker that runs them. Any thread may add and cancel
// tasks; the listener is called on the worker, outside the queue's lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>

#include "ads/downloads/downloader.h"
#include "ads/file_type.h"
#include "common/listeners.h"
#include "platform/os/worker.h"

namespace qel::ads {

// The payload is the TaskId, and lParam the DownloadStatus.
inline constexpr uint32_t DOWNLOAD_TASK_FINISHED = 0xF0001;

// The ticket is never used again, so the id of a task whose owner is gone finds nothing.
struct TaskId {
    FileType fileType{};
    uint32_t ticket = 0;

    bool operator==(const TaskId&) const = default;
};

struct CDownloadTask {
    TaskId id;
    int priority = 0;  // lower runs first
    int attempts = 1;
};

class CDownloadQueue {
public:
    static constexpr int kFull = -3;

    explicit CDownloadQueue(size_t capacity) : m_capacity(capacity) {}

    // 0, kFull, or -1 without a downloader. Tasks of equal priority keep their order.
    int AddTask(const CDownloadTask& task, std::unique_ptr<CDownloader> downloader);
    bool IsFull() const;
    // Removes the task when it waits and ends its transfer when it runs; either way it isn't reported. -1 when it is
    // neither.
    int CancelById(TaskId id);

protected:
    struct Entry {
        CDownloadTask task;
        std::unique_ptr<CDownloader> downloader;
        std::stop_source cancel;
    };

    // Waits for a task; none on stop.
    std::optional<Entry> PopNext(std::stop_token stop);
    static DownloadStatus RunTask(const Entry& entry);

private:
    const size_t m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_added;
    std::list<Entry> m_entries;
    std::optional<TaskId> m_lastPopped;
    std::stop_source m_cancelLastPopped;
};

class CDownloadEngine : public CDownloadQueue {
public:
    CDownloadEngine(size_t capacity, IMessageListener& listener) : CDownloadQueue(capacity), m_listener(listener) {}

    // Queues one attempt at an HTTP download. None when the queue is full.
    std::optional<TaskId> Download(FileType type, int priority, std::string url, Path localPath);

    void Start();
    // The task in progress ends unreported.
    void RequestStop() { m_worker.RequestStop(); }
    void Stop() { m_worker.Stop(); }

private:
    void WorkerThread(std::stop_token stop);

    IMessageListener& m_listener;
    std::atomic<uint32_t> m_lastTicket = 0;
    Worker m_worker;
};

}  // namespace qel::ads
