// Whatever plays (a URL, an entry, a playlist) is advanced by the player's timer: it is told the conditions, and tells
// its progress. So no call ever comes back up from a pipeline's threads.
#pragma once

#include "platform/os/clock.h"

namespace qel::media {

struct Conditions {
    Milliseconds now{};
    Milliseconds bufferingTime = 100ms;
    double volume = 0.5;  // of the full amplitude
    bool muted = false;
    bool stretched = false;
    bool paused = false;
    bool interrupted = false;  // a break has the screen and the sound
};

enum class Progress { Opening, Buffering, Playing, Finished, Failed, LacksDecoder };

constexpr bool IsOver(Progress progress) {
    return progress >= Progress::Finished;
}

}  // namespace qel::media
