// What a channel shows, and the ffmpeg command that encodes it without end.
#pragma once

#include "platform/os/process.h"
#include "tools/qelnet/options.h"

namespace qel::qelnet {

inline constexpr uint32_t kStreamBitRate = 1'000'000;

struct Programme {
    uint32_t channel = 0;  // decides the test picture's title, colours and tone
    Path video;            // looped in place of the test picture
    StreamFormat format = StreamFormat::Asf;
    bool smallPicture = false;  // 512x288 in place of 640x360, which takes another stream header
};

// The stream comes on standard output, as fast as it is read. `airTime`, since 1970, is when its first frame is due.
Command EncodeCommand(const Programme& programme, Milliseconds airTime);

}  // namespace qel::qelnet
