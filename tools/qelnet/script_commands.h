// Puts script commands, such as the cue of an ad break, into the ASF stream that ffmpeg writes. Pure functions.
#pragma once

#include <optional>

#include "platform/os/bytes.h"

namespace qel::qelnet {

// `header` is the header object and whatever follows it before the first packet. Gives the same with one more stream,
// for commands; none when it is no ASF header.
std::optional<Bytes> AddCommandStream(ByteView header);

// A data packet of the stream's packet size that names a playlist's EVENT, such as "adEvent30". It goes right after
// `previousPacket`, whose send time it takes. `header` comes from AddCommandStream(); `count` is the number of commands
// sent before. None when header or packet can't be read, or the name doesn't fit.
std::optional<Bytes> MakeEventPacket(ByteView header, ByteView previousPacket, std::string_view name, uint32_t count);

}  // namespace qel::qelnet
