// Writing answers into their slots. Runs on the sender worker.
#include "localserver/local_server.h"
#include "platform/os/log.h"

namespace qel::localserver {

CLocalServer::SendResult CLocalServer::SendResponse(LocalServerResponse& response, std::stop_token stop) {
    auto* text = std::get_if<std::string>(&response.content);
    const SendResult result = text != nullptr
                                  ? SendText(response.slot, *text)
                                  : SendFile(response.slot, std::get<FileTransfer>(response.content), std::move(stop));
    if (result == SendResult::Done) m_web.FinishSlot(response.slot);
    if (result == SendResult::Failed) m_web.AbortSlot(response.slot);
    return result;
}

// In pieces, because the playlist of a long break can be larger than a slot.
CLocalServer::SendResult CLocalServer::SendText(SlotHandle slot, std::string& text) {
    while (!text.empty()) {
        const std::string_view piece = std::string_view(text).substr(0, ads::kSegmentSize);
        const WriteResult written = m_web.WriteSlot(slot, AsBytes(piece));
        if (written == WriteResult::NoRoom) return SendResult::AwaitsRoom;
        if (written == WriteResult::Refused) return SendResult::Failed;
        text.erase(0, piece.size());
    }
    return SendResult::Done;
}

CLocalServer::SendResult CLocalServer::SendFile(SlotHandle slot, FileTransfer& file, std::stop_token stop) {
    const bool sizeKnown = file.size != 0;
    while (!sizeKnown || file.sent < file.size) {
        if (stop.stop_requested()) return SendResult::Failed;
        if (file.piece.empty()) {
            const int result = RetryWhileBusy(
                [&] { return m_pDBOperator->ReadSegment(file.report.fid, file.nextSegment, file.piece); });
            if (result == ads::kDbNoSuchRow && !sizeKnown && file.sent > 0) break;
            const bool outgrown = sizeKnown && file.sent + file.piece.size() > file.size;  // replaced meanwhile
            if (result != 0 || file.piece.empty() || outgrown) return SendResult::Failed;
        }

        const WriteResult written = m_web.WriteSlot(slot, file.piece);
        if (written == WriteResult::NoRoom) return SendResult::AwaitsRoom;
        if (written == WriteResult::Refused) {
            Log("SSSSSSSSSSSSSSSSSSSSend error");
            return SendResult::Failed;
        }
        file.sent += file.piece.size();
        file.piece.clear();
        ++file.nextSegment;
    }
    return CompleteFile(file);
}

// When the tracking page is so slow that the queue has filled, the report is dropped: the media must not wait for it.
CLocalServer::SendResult CLocalServer::CompleteFile(const FileTransfer& file) {
    Log("SSSSSSSSSSSSSSSSSSSSend success->fid = {}", file.report.fid);
    if (m_links.ClaimReport(file.seq)) m_reports.TryPush(file.report);
    return SendResult::Done;
}

}  // namespace qel::localserver
