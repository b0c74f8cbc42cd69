/*
 * Runs ffmpeg for one programme and turns its output into blocks that each cover 100 ms of packet
 * time. NextBlock pulls packets from the splitter, gathers their bytes in m_uncut and cuts a block
 * once a packet arrives whose time reaches m_blockEnd. The first packet fixes the header and the
 * time from which blocks are counted.
 */
#include "tools/qelnet/encode.h"

#include <fmt/core.h>

#include "tools/qelnet/lineup.h"
#include "tools/qelnet/script_commands.h"

namespace qel::qelnet {

Encode::Encode(const Programme& programme, Milliseconds airTime)
    : m_carriesCues(programme.channel == kMainChannel && programme.format == StreamFormat::Asf),
      m_encoder(EncodeCommand(programme, airTime), {.captureOutput = true}),
      m_splitter(programme.format) {}

void Encode::Cue(std::string event) {
    if (m_carriesCues) m_cues.push_back(std::move(event));
}

std::optional<Bytes> Encode::NextBlock() {
    while (m_coming || ReadPacket()) {
        if (m_header.empty()) TakeHeader();
        // The packet stays in m_coming after a cut, so one that comes after a long gap yields
        // several blocks, one a call.
        if (m_coming->time >= m_blockEnd) return CutAt(std::exchange(m_blockEnd, m_blockEnd + kBlockTime.count()));
        AppendPacket(*std::exchange(m_coming, std::nullopt));
    }
    // Looked at only when no packet can be read, so output still in the pipe goes out first. Exit
    // code 0 counts as an end too.
    if (const auto exitCode = m_encoder.Wait(0ms)) {
        throw std::runtime_error(fmt::format("ffmpeg has ended with exit code {}", *exitCode));
    }
    return std::nullopt;
}

bool Encode::ReadPacket() {
    while (!(m_coming = m_splitter.TakePacket())) {
        const auto output = m_encoder.Read(0ms);
        if (!output) return false;
        m_splitter.Append(AsBytes(*output));
    }
    return true;
}

void Encode::TakeHeader() {
    m_header = m_splitter.Header();
    if (m_carriesCues) m_header = AddCommandStream(m_header).value_or(m_header);
    m_blockEnd = m_coming->time + kBlockTime.count();
}

void Encode::AppendPacket(Packet packet) {
    m_uncut.insert(m_uncut.end(), packet.bytes.begin(), packet.bytes.end());
    m_lastPacketTime = packet.time;
    m_lastPacketSize = packet.bytes.size();
    // The exchange empties the queue, so each event goes out once. One that can't be made adds no
    // bytes but still uses up a number.
    for (const std::string& event : std::exchange(m_cues, {})) {
        const Bytes cue = MakeEventPacket(m_header, packet.bytes, event, m_cuesSent++).value_or(Bytes());
        m_uncut.insert(m_uncut.end(), cue.begin(), cue.end());
    }
}

// A packet lasts until the next one's time, and the cut falls inside it in proportion: blocks know no packets.
Bytes Encode::CutAt(uint32_t time) {
    // With a 3200-byte packet at 5080, the next at 5120 and a cut at 5100, 3200 * 20 / 40 = 1600
    // bytes stay for the next block. The divisor is above zero, since the last packet's time was
    // below the block's end and the coming one's isn't.
    const size_t later = m_lastPacketSize * (m_coming->time - time) / (m_coming->time - m_lastPacketTime);
    const auto cut = m_uncut.end() - ptrdiff_t(later);
    Bytes block(m_uncut.begin(), cut);
    m_uncut.erase(m_uncut.begin(), cut);
    return block;
}

}  // namespace qel::qelnet
