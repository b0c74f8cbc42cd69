#include "ads/updater/update_manager.h"

#include "ads/downloads/file_database.h"
#include "ads/updater/ads_updater.h"

namespace qel::ads {
namespace {

constexpr size_t kQueueCapacity = 100;
constexpr auto kCyclePeriod = 4s;

}  // namespace

CUpdateManager::CUpdateManager(Clock& clock) : m_clock(clock) {}

CUpdateManager::~CUpdateManager() {
    Stop();
}

int CUpdateManager::Init(IMessageListener* listener, const std::string& country, const ServiceRecords& adServers,
                         const ServiceRecords& downServers, const Path& userFolder, const Path& appFolder) {
    m_engine = std::make_unique<CDownloadEngine>(kQueueCapacity, *this);
    m_adsUpdater = std::make_unique<CAdsUpdater>(*m_engine, m_clock);
    m_adsUpdater->Initialize(country, adServers, userFolder);
    m_fileDatabase = std::make_unique<CDownloadFileDatabase>(*m_engine, m_clock);
    m_fileDatabase->Initialize(listener, country, downServers, {userFolder, appFolder});
    m_engine->Start();
    return 0;
}

int CUpdateManager::Start() {
    if (!m_engine) return -1;
    try {
        m_cycle.Start("update cycle", [this](std::stop_token stop) { CycleThread(std::move(stop)); });
    } catch (const std::system_error&) {
        return -1;
    }
    return 0;
}

int CUpdateManager::Stop() {
    if (!m_engine) return -1;
    m_engine->RequestStop();  // the cycle may be waiting for the lock that the worker holds
    m_cycle.Stop();
    m_engine->Stop();
    return 0;
}

int CUpdateManager::OnMessage(const Message& notice) {
    const auto* id = notice.Payload<TaskId>();
    if (id == nullptr || !m_engine) return -1;
    const std::scoped_lock lock(m_mutex);
    if (id->fileType == FileType::Advertisement) {
        m_adsUpdater->EventListen(*id, DownloadStatus(notice.lParam), Worker::CurrentStopToken());
    } else {
        m_fileDatabase->OnMessage(*id, DownloadStatus(notice.lParam), Worker::CurrentStopToken());
    }
    return 0;
}

void CUpdateManager::CycleThread(std::stop_token stop) {
    LowerThreadPriority();
    for (bool first = true; !stop.stop_requested(); first = false) {
        const Milliseconds start = m_clock.Ticks();
        RunCycle(first, stop);
        const auto elapsed = std::chrono::floor<std::chrono::seconds>(m_clock.Ticks() - start);
        if (elapsed < kCyclePeriod) m_clock.Sleep(kCyclePeriod - elapsed, stop);
    }
}

void CUpdateManager::RunCycle(bool forceLogos, std::stop_token stop) {
    const std::scoped_lock lock(m_mutex);
    m_fileDatabase->Maintain();
    m_fileDatabase->SaveIfDue();
    for (const FileKind& kind : kFileKinds) {
        if (stop.stop_requested()) return;
        m_fileDatabase->RequestList(kind.type, forceLogos && kind.type == FileType::ChannelLogo, stop);
    }
    if (!stop.stop_requested()) m_adsUpdater->UpdateAllAds(stop);
}

}  // namespace qel::ads
