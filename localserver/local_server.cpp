// The server's life and its threads.
#include "localserver/local_server.h"

#include <list>

#include "common/http_client.h"
#include "common/key_store.h"
#include "platform/os/log.h"

namespace qel::localserver {
namespace {

constexpr int kMaxDatabaseCalls = 9;
constexpr auto kDatabaseRetryPause = 10ms;

}  // namespace

CLocalServer::CLocalServer(uint16_t port, const Path& dataFolder, const Deployment& deployment, Clock& clock,
                           RandomSource random)
    : m_port(port),
      m_flashCodebase(deployment.pages.flashCodebase),
      m_clock(clock),
      m_random(std::move(random)),
      m_pDBOperator(std::make_unique<ads::CDBOperator>(clock)),
      m_web(clock, [this] { m_responses.Nudge(); }) {
    Log("start server at port {}", port);
    m_pDBOperator->Open(dataFolder);
    CKeyStore(deployment.keys).GetKey(KeyId::AdReport, m_reportKey);
}

int CLocalServer::Start() {
    try {
        m_requestWorker.Start("local-request", [this](std::stop_token) { RequestThread(); });
        m_senderWorker.Start("local-sender", [this](std::stop_token stop) { SenderThread(std::move(stop)); });
        m_reportWorker.Start("local-report", [this](std::stop_token stop) { ReportThread(std::move(stop)); });
        if (m_web.StartServer(m_port, UrlTable()) == 0) return m_web.StartPollThread();
        LogError("CLocalServer::Start - can't listen on port {}", m_port);
    } catch (const std::system_error& error) {
        LogError("CLocalServer::Start - {}", error.what());
    }
    Stop();
    return -1;
}

void CLocalServer::Stop() {
    const std::array workers{&m_requestWorker, &m_senderWorker, &m_reportWorker};
    for (Worker* worker : workers) worker->RequestStop();
    m_requests.Close();
    m_responses.Close();
    m_reports.Close();
    m_web.StopServer();
    for (Worker* worker : workers) worker->Stop();
}

std::vector<UrlHandlerEntry> CLocalServer::UrlTable() {
    const auto as = [this](RequestType type) {
        return [this, type](SlotHandle slot, const QueryMap& query) { OnUrl(slot, type, query); };
    };
    return {
        {"/getstartco", as(RequestType::GetStartAd)},
        {"/startco", as(RequestType::StartAdPage)},
        {"/main.asx", as(RequestType::MainPlaylist)},
        {"/event.asx", as(RequestType::BreakPlaylist)},
        {"/co", as(RequestType::AdFile)},
    };
}

void CLocalServer::OnUrl(SlotHandle slot, RequestType type, const QueryMap& query) {
    Log("con = {:08x}", uint32_t(slot));
    auto request = ParseRequest(type, query);
    if (!request || !m_requests.Push({slot, std::move(*request)})) m_web.FinishSlot(slot);
}

void CLocalServer::RequestThread() {
    while (const auto pending = m_requests.Pop()) ProcessRequest(*pending);
}

// An answer whose slot is full is set aside until the web server says that there is room, so that a slow client holds
// up nobody else.
void CLocalServer::SenderThread(std::stop_token stop) {
    std::list<LocalServerResponse> unsent;
    while (!stop.stop_requested()) {
        if (auto response = m_responses.Pop()) unsent.push_back(std::move(*response));
        for (auto response = unsent.begin(); response != unsent.end();) {
            const bool waits = SendResponse(*response, stop) == SendResult::AwaitsRoom;
            response = waits ? std::next(response) : unsent.erase(response);
        }
    }
}

void CLocalServer::ReportThread(std::stop_token stop) {
    while (const auto item = m_reports.Pop()) PostAdReport(*item, stop);
}

// A report that can't be sent is lost.
void CLocalServer::PostAdReport(const AdReportItem& item, std::stop_token stop) const {
    const auto url = BuildAdReportUrl(item, m_reportKey, m_clock.WallSeconds());
    CHttpClient client({}, m_clock);
    if (url && client.Init(nullptr, kAnswerKibibytes) == 0) client.Get(*url, std::move(stop));
}

// The updater writes through a connection of its own, and a call that meets its lock fails at once.
int CLocalServer::RetryWhileBusy(const std::function<int()>& databaseCall) {
    for (int call = 1;; ++call) {
        const int result = databaseCall();
        if (result != ads::kDbBusy && result != ads::kDbLocked) return result;
        if (call == kMaxDatabaseCalls || !m_clock.Sleep(kDatabaseRetryPause, Worker::CurrentStopToken())) return result;
    }
}

}  // namespace qel::localserver
