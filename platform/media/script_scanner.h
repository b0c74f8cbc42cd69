// Finds the script commands in an ASF stream while its bytes go by, in pieces of any size. It belongs to one thread at
// a time.
#pragma once

#include <string>

#include "platform/media/asf.h"

namespace qel::media {

struct ScriptCommand {
    std::string type;
    std::string text;
    Milliseconds streamTime{};  // on the broadcaster's clock, so the same on every connection
    Milliseconds position{};    // from the first packet that the scanner saw

    bool operator==(const ScriptCommand&) const = default;
};

class ScriptScanner {
public:
    // The commands that these bytes complete. A stream that isn't ASF or has no command stream costs nothing further.
    std::vector<ScriptCommand> Scan(ByteView bytes);

private:
    enum class Stage { Signature, Header, Packets, Done };

    void ReadSignature();
    void ReadHeader();
    void ReadPacket(std::vector<ScriptCommand>& found);

    Stage m_stage = Stage::Signature;
    Bytes m_unit;  // the header or packet being gathered
    size_t m_unitSize = asf::kObjectHeadSize;
    uint8_t m_commandStream = 0;
    std::optional<Milliseconds> m_firstTime;
};

}  // namespace qel::media
