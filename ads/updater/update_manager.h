// Keeps the ads, logos and pictures current. It owns the download engine and its two users, and lets one thread at a
// time into them. The control's thread makes, initialises and destroys it; Start() may come from another thread, which
// must have ended before Stop().
#pragma once

#include <memory>
#include <mutex>

#include "common/listeners.h"
#include "common/service_address.h"
#include "platform/os/files.h"
#include "platform/os/worker.h"

namespace qel::ads {

class CAdsUpdater;
class CDownloadEngine;
class CDownloadFileDatabase;

class CUpdateManager : public CMessageListener {
public:
    explicit CUpdateManager(Clock& clock = SystemClock());
    ~CUpdateManager() override;

    // Loads what is stored and starts the download worker. The listener, which may be null, hears of changed files and
    // outlives the manager. Always 0.
    int Init(IMessageListener* listener, const std::string& country, const ServiceRecords& adServers,
             const ServiceRecords& downServers, const Path& userFolder, const Path& appFolder);
    // Starts the update cycle, which only the master instance runs. -1 before Init() or without a thread.
    int Start();
    // Ends both threads at once, whatever they are doing. 0, or -1 before Init().
    int Stop();

    // The download worker's notice of a finished task.
    int OnMessage(const Message& notice) override;

private:
    void CycleThread(std::stop_token stop);
    void RunCycle(bool forceLogos, std::stop_token stop);

    Clock& m_clock;
    std::mutex m_mutex;  // taken before the download queue's
    std::unique_ptr<CDownloadEngine> m_engine;
    std::unique_ptr<CAdsUpdater> m_adsUpdater;
    std::unique_ptr<CDownloadFileDatabase> m_fileDatabase;
    Worker m_cycle;
};

}  // namespace qel::ads
