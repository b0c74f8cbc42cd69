/*
 * Hands out a channel's blocks one at a time, records them if asked, and cues ad breaks by the
 * time played. NextBlock() gets each block from CutBlock(), which puts the last block of a
 * replaced encode before the first of the new one.
 */
#include "tools/qelnet/playout.h"

#include <fmt/core.h>

#include "tools/qelnet/lineup.h"

namespace qel::qelnet {

// Only the main channel plays the video and is recorded; any other gets an empty path, and so the
// test picture.
Playout::Playout(const SourceOptions& options, uint32_t channel)
    : m_options(options),
      m_programme{channel, channel == kMainChannel ? options.video : Path(), options.format},
      m_encode(m_programme, m_airTime) {
    if (options.recording.empty() || channel != kMainChannel) return;
    m_recording.open(options.recording, std::ios::binary);
    if (!m_recording) throw std::runtime_error(fmt::format("can't write to {}", options.recording.native()));
}

std::optional<Playout::Block> Playout::NextBlock() {
    auto block = CutBlock();
    if (!block) return std::nullopt;
    if (m_recording.is_open()) Record(*block);
    m_played += kBlockTime;
    // The check for a period above zero also keeps the remainder from dividing by zero. With a
    // period of 60 s, cues come at 60 s, 120 s and so on.
    if (m_options.adPeriod > 0s && m_played % m_options.adPeriod == 0ms) CueAdBreak(m_options.adLength);
    return block;
}

std::optional<Playout::Block> Playout::CutBlock() {
    // This block still belongs to the old header, so it leaves m_headerDue set for the block after
    // it.
    if (m_lastOfOldEncode) return Block{*std::exchange(m_lastOfOldEncode, std::nullopt)};
    auto payload = m_encode.NextBlock();
    if (!payload) return std::nullopt;
    const bool isFirst = std::exchange(m_headerDue, false);
    return Block{std::move(*payload), isFirst ? std::optional(m_encode.Header()) : std::nullopt};
}

void Playout::Record(const Block& block) {
    if (block.header) m_recording << AsText(*block.header);
    m_recording << AsText(block.payload) << std::flush;
}

void Playout::CueAdBreak(std::chrono::seconds length) {
    m_encode.Cue(fmt::format("adEvent{}", length.count()));
}

void Playout::SwitchHeader() {
    m_programme.smallPicture = !m_programme.smallPicture;
    m_headerDue = true;
    RestartTimes();
}

void Playout::RestartTimes() {
    // While a held block waits, the current encode has given out nothing, so a second restart
    // drops that encode and keeps the held block.
    if (!m_lastOfOldEncode) m_lastOfOldEncode = m_encode.Finish();
    m_encode = Encode(m_programme, m_airTime + m_played);
}

}  // namespace qel::qelnet
