// The states that the media player reports. Scripts and event sinks know them by these numbers.
#pragma once

#include <cstdint>

namespace qel::media {

enum class PlayState : int32_t {
    Undefined = 0,  // it has no URL
    Stopped = 1,
    Paused = 2,
    Playing = 3,
    Buffering = 6,
    Transitioning = 9,  // it is opening something
};

enum class OpenState : int32_t {
    PlaylistChanged = 7,
    MediaOpening = 12,
    MediaOpen = 13,
    BeginCodecAcquisition = 14,  // the media needs a decoder that isn't installed
};

}  // namespace qel::media
