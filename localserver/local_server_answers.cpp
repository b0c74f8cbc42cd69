// What each of the five paths answers. Runs on the request worker.
#include "localserver/ad_pages.h"
#include "localserver/local_server.h"
#include "localserver/playlists.h"
#include "platform/os/unicode.h"

namespace qel::localserver {
namespace {

constexpr std::string_view kUnknownType = "text/plain";

}  // namespace

void CLocalServer::ProcessRequest(const PendingRequest& pending) {
    Answer answer = BuildAnswer(pending.request);
    if (!answer) {
        m_web.FinishSlot(pending.slot);
        return;
    }
    const auto* text = std::get_if<std::string>(&answer->content);
    const uint32_t length = text != nullptr ? uint32_t(text->size()) : std::get<FileTransfer>(answer->content).size;
    const SlotInfo info{
        .contentType = std::string(answer->contentType), .contentLength = length, .chunked = length == 0};
    answer->slot = pending.slot;
    if (m_web.SetSlotInfo(pending.slot, info) == 0) m_responses.Push(std::move(*answer));
}

CLocalServer::Answer CLocalServer::BuildAnswer(const LocalServerRequest& request) {
    switch (request.type) {
        case RequestType::GetStartAd: return AnswerGetStartAd(request);
        case RequestType::StartAdPage: return AnswerStartAdPage(request);
        case RequestType::MainPlaylist:
            return LocalServerResponse{.contentType = kAsfType, .content = BuildMainAsx(m_port, request)};
        case RequestType::BreakPlaylist: return AnswerBreakPlaylist(request);
        case RequestType::AdFile: return AnswerAdFile(request);
    }
    return std::nullopt;
}

CLocalServer::Answer CLocalServer::AnswerGetStartAd(const LocalServerRequest& request) {
    const auto fid = request.af == 0 ? SpecialStartAd() : ChooseStartAd(request);
    const auto ad = fid ? LoadAd(*fid) : std::nullopt;
    if (!ad) return std::nullopt;
    return LocalServerResponse{.contentType = kHtmlType,
                               .content = BuildPreload(m_port, ad->file_id, m_links.Take(), ad->duration)};
}

CLocalServer::Answer CLocalServer::AnswerStartAdPage(const LocalServerRequest& request) {
    const auto ad = LoadAd(request.fid);
    if (!ad) return std::nullopt;
    const std::string extension = WideToNarrow(ad->externsion);
    if (IsHtmlAd(extension)) {
        return LocalServerResponse{.contentType = kHtmlType, .content = BeginTransfer(request, ad->fileSize)};
    }
    const std::string link = BuildAdFileLink(m_port, request.fid, request.seq, request);
    return LocalServerResponse{.contentType = kHtmlType, .content = BuildAdPage(extension, link, m_flashCodebase)};
}

CLocalServer::Answer CLocalServer::AnswerBreakPlaylist(const LocalServerRequest& request) {
    const AdBreakPlan plan = FillAdBreak(request);
    std::vector<BreakEntry> entries;
    entries.reserve(plan.ads.size() + 1);
    for (const PlannedAd& ad : plan.ads) entries.push_back({ad.fid, m_links.Take(), ad.duration});
    if (const auto filler = plan.openSeconds > 0 ? SpecialBreakAd() : std::nullopt) {
        entries.push_back({*filler, m_links.Take(), plan.openSeconds});
    }
    return LocalServerResponse{.contentType = kAsfType, .content = BuildEventAsx(m_port, entries, request)};
}

// The record may have failed to load only because the database was busy, so the file is tried all the same.
CLocalServer::Answer CLocalServer::AnswerAdFile(const LocalServerRequest& request) {
    const auto ad = LoadAd(request.fid);
    return LocalServerResponse{.contentType = ad ? ContentTypeOfAd(WideToNarrow(ad->externsion)) : kUnknownType,
                               .content = BeginTransfer(request, ad ? ad->fileSize : 0)};
}

CLocalServer::FileTransfer CLocalServer::BeginTransfer(const LocalServerRequest& request, uint32_t size) {
    return {.seq = request.seq,
            .report = {.fid = request.fid, .target = "http://" + request.loc, .text = request.rpt},
            .size = size};
}

}  // namespace qel::localserver
