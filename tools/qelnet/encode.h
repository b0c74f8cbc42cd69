// One run of the encoder, cut into blocks of equal time. The encoder runs only as far ahead as the pipe holds, so
// whoever takes the blocks sets the pace. It belongs to the thread that made it, and ends with it.
#pragma once

#include "tools/qelnet/packet_splitter.h"

namespace qel::qelnet {

inline constexpr Milliseconds kBlockTime = 100ms;

class Encode {
public:
    Encode(const Programme& programme, Milliseconds airTime);

    // None until the encoder has got that far. Throws std::runtime_error when it has ended.
    std::optional<Bytes> NextBlock();
    // The rest of the packet that the last block ended in.
    Bytes Finish() { return std::exchange(m_uncut, {}); }

    // Known once there is a block.
    const Bytes& Header() const { return m_header; }
    // Puts a playlist's event, such as "adEvent30", after the next packet. RealMedia carries none.
    void Cue(std::string event);

private:
    bool ReadPacket();
    void TakeHeader();
    void AppendPacket(Packet packet);
    Bytes CutAt(uint32_t time);

    bool m_carriesCues;
    Process m_encoder;
    PacketSplitter m_splitter;
    Bytes m_header;
    std::optional<Packet> m_coming;  // the first packet that isn't in m_uncut
    Bytes m_uncut;
    uint32_t m_lastPacketTime = 0;  // of the packet that m_uncut ends with
    size_t m_lastPacketSize = 0;
    uint32_t m_blockEnd = 0;  // the packet time up to which the next block reaches
    std::vector<std::string> m_cues;
    uint32_t m_cuesSent = 0;
};

}  // namespace qel::qelnet
