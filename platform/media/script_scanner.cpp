#include "platform/media/script_scanner.h"

#include "platform/os/unicode.h"

namespace qel::media {
namespace {

constexpr size_t kLargestUnit = 1024 * 1024;

std::string ReadWideText(ByteReader& in) {
    std::u16string text;
    while (const char16_t unit = in.U16()) text += unit;
    return WideToNarrow(text);
}

}  // namespace

std::vector<ScriptCommand> ScriptScanner::Scan(ByteView bytes) {
    std::vector<ScriptCommand> found;
    ByteReader in(bytes);
    while (m_stage != Stage::Done && in.Remaining() > 0) {
        const ByteView piece = in.Take(std::min(in.Remaining(), m_unitSize - m_unit.size()));
        m_unit.insert(m_unit.end(), piece.begin(), piece.end());
        if (m_unit.size() < m_unitSize) break;
        if (m_stage == Stage::Signature) {
            ReadSignature();
        } else if (m_stage == Stage::Header) {
            ReadHeader();
        } else {
            ReadPacket(found);
        }
    }
    return found;
}

void ScriptScanner::ReadSignature() {
    const auto size = asf::HeaderObjectSize(m_unit);
    m_stage = size && *size <= kLargestUnit ? Stage::Header : Stage::Done;
    m_unitSize = size.value_or(0) + asf::kDataObjectHeadSize;
}

void ScriptScanner::ReadHeader() {
    const auto header = asf::ParseHeader(m_unit);
    m_unit.clear();
    if (!header || !header->commandStream || header->packetSize > kLargestUnit) {
        m_stage = Stage::Done;
        return;
    }
    m_stage = Stage::Packets;
    m_commandStream = *header->commandStream;
    m_unitSize = header->packetSize;
}

void ScriptScanner::ReadPacket(std::vector<ScriptCommand>& found) {
    const asf::Packet packet = asf::ParsePacket(m_unit).value_or(asf::Packet{});
    for (const asf::Payload& payload : packet.payloads) {
        const Milliseconds time = payload.presentationTime;
        if (!m_firstTime) m_firstTime = time;
        if (payload.stream != m_commandStream || !payload.isWholeObject) continue;
        ByteReader in(payload.data, std::endian::little);
        ScriptCommand command{
            .type = ReadWideText(in), .text = ReadWideText(in), .streamTime = time, .position = time - *m_firstTime};
        if (in.Ok()) found.push_back(std::move(command));
    }
    m_unit.clear();
}

}  // namespace qel::media
