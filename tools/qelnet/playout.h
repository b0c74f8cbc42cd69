// A channel's endless run of blocks: one encode after another, with the cues of its ad breaks. It belongs to the thread
// that made it.
#pragma once

#include <fstream>

#include "tools/qelnet/encode.h"

namespace qel::qelnet {

class Playout {
public:
    struct Block {
        Bytes payload;
        std::optional<Bytes> header;  // of the stream that begins with this block
    };

    // Both throw std::runtime_error when the encoder or the recording fails.
    Playout(const SourceOptions& options, uint32_t channel);
    // None until the encoder has got that far.
    std::optional<Block> NextBlock();

    void CueAdBreak(std::chrono::seconds length);
    // Both start a new encode, whose packet times begin at 0 again. Only the first says so with a header.
    void SwitchHeader();
    void RestartTimes();

private:
    std::optional<Block> CutBlock();
    void Record(const Block& block);

    SourceOptions m_options;
    Programme m_programme;
    Milliseconds m_airTime = SystemClock().WallTime();  // of the first block
    Milliseconds m_played{};
    Encode m_encode;
    std::optional<Bytes> m_lastOfOldEncode;
    bool m_headerDue = true;
    std::ofstream m_recording;
};

}  // namespace qel::qelnet
