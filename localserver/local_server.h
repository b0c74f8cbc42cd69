// The local media server: it gives the media player and the cover window their playlists, ad pages and ad files, and
// reports the ads that were shown. One thread makes, starts and stops it. Inside, a request passes four threads:
//
//   poll thread (OnUrl) -> request worker (ProcessRequest) -> sender worker (SendResponse) -> report worker
#pragma once

#include <variant>

#include "ads/database/db_operator.h"
#include "localserver/ad_report.h"
#include "localserver/blocking_queue.h"
#include "localserver/break_planner.h"
#include "localserver/link_sequence.h"
#include "localserver/request.h"
#include "localserver/stream_server.h"

namespace qel::localserver {

class CLocalServer {
public:
    // Opens the ads database in `dataFolder`. If that fails, the requests that need it fail one by one.
    CLocalServer(uint16_t port, const Path& dataFolder, const Deployment& deployment, Clock& clock = SystemClock(),
                 RandomSource random = SystemRandom);
    ~CLocalServer() { Stop(); }

    // 0, or -1 when the port can't be listened on or a thread can't be made. A server is started only once.
    int Start();
    // Drops whatever is under way.
    void Stop();

private:
    struct PendingRequest {
        SlotHandle slot{};
        LocalServerRequest request;
    };

    // An ad file on its way from the database into a slot.
    struct FileTransfer {
        uint32_t seq = 0;
        AdReportItem report;
        uint32_t size = 0;  // 0: not known
        uint16_t nextSegment = 0;
        uint64_t sent = 0;
        Bytes piece;  // read, and waiting for room
    };

    struct LocalServerResponse {
        SlotHandle slot{};
        std::string_view contentType;
        std::variant<std::string, FileTransfer> content;
    };

    using Answer = std::optional<LocalServerResponse>;
    enum class SendResult { Failed = -1, Done = 0, AwaitsRoom = 1 };

    // local_server.cpp
    std::vector<UrlHandlerEntry> UrlTable();
    void OnUrl(SlotHandle slot, RequestType type, const QueryMap& query);
    void RequestThread();
    void SenderThread(std::stop_token stop);
    void ReportThread(std::stop_token stop);
    void PostAdReport(const AdReportItem& item, std::stop_token stop) const;
    int RetryWhileBusy(const std::function<int()>& databaseCall);

    // local_server_answers.cpp
    void ProcessRequest(const PendingRequest& pending);
    Answer BuildAnswer(const LocalServerRequest& request);
    Answer AnswerGetStartAd(const LocalServerRequest& request);
    Answer AnswerStartAdPage(const LocalServerRequest& request);
    Answer AnswerBreakPlaylist(const LocalServerRequest& request);
    Answer AnswerAdFile(const LocalServerRequest& request);
    static FileTransfer BeginTransfer(const LocalServerRequest& request, uint32_t size);

    // local_server_ads.cpp
    std::optional<uint32_t> ChooseStartAd(const LocalServerRequest& request);
    AdBreakPlan FillAdBreak(const LocalServerRequest& request);
    std::optional<std::vector<ads::AdRecord>> OfferedAds(const ads::AdQuery& query);
    std::optional<uint32_t> SpecialStartAd();
    std::optional<uint32_t> SpecialBreakAd();
    std::optional<ads::AdRecord> LoadAd(uint32_t fid);
    void CountPlay(uint32_t fid);

    // local_server_sending.cpp
    SendResult SendResponse(LocalServerResponse& response, std::stop_token stop);
    SendResult SendText(SlotHandle slot, std::string& text);
    SendResult SendFile(SlotHandle slot, FileTransfer& file, std::stop_token stop);
    SendResult CompleteFile(const FileTransfer& file);

    const uint16_t m_port;
    const std::string m_flashCodebase;
    CipherKey m_reportKey{};
    Clock& m_clock;
    const RandomSource m_random;

    const std::unique_ptr<ads::CDBOperator> m_pDBOperator;  // its calls take turns, so two workers can share it
    LinkSequence m_links;
    CBlockingQueue<PendingRequest> m_requests;
    CBlockingQueue<LocalServerResponse> m_responses;
    CBlockingQueue<AdReportItem> m_reports;

    CStreamServer m_web;
    Worker m_requestWorker;
    Worker m_senderWorker;
    Worker m_reportWorker;
};

}  // namespace qel::localserver
