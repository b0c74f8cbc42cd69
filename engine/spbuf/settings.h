// What qelplayer.ini can change: when a stream counts as ready to play.
#pragma once

#include "platform/os/files.h"

namespace qel::engine {

struct StartSettings {
    // The two block counts are for a ring of 56, and are scaled when the real ring is set up.
    int64_t continusblock = 13;           // consecutive blocks that the continuity check looks at
    int64_t continusblockcoverage = 100;  // the percentage of them that must be held
    int64_t releasetimeout = 50'000;      // milliseconds after which the stream is ready without the check
    int64_t timedelay = 3;                // blocks between blockStart and the checked ones

    bool operator==(const StartSettings&) const = default;
};

// The defaults when there is no such file; all zero when it can't be read to its end.
StartSettings ReadStartSettings(const Path& file = "qelplayer.ini");

}  // namespace qel::engine
