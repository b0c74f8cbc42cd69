// ASX playlists. They only look like XML: names come in any case, values may lack their quotes and "&" stands bare.
// Pure functions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/os/clock.h"

namespace qel::media {

struct PlaylistEntry {
    std::vector<std::string> urls;         // the same content in several places, to be tried in order
    std::optional<Milliseconds> duration;  // the longest that it plays

    bool operator==(const PlaylistEntry&) const = default;
};

// What plays when the stream names it in a script command.
struct PlaylistEvent {
    std::string name;
    bool resumes = true;  // afterwards the interrupted entry goes on; otherwise the next one starts
    std::vector<PlaylistEntry> entries;
};

struct Playlist {
    std::vector<PlaylistEntry> entries;
    std::vector<PlaylistEvent> events;
};

// Whether content that begins with `start` is a playlist; none while it is too short to tell.
std::optional<bool> IsPlaylist(std::string_view start);

// Takes what it understands and passes over the rest. URLs stay as they are written.
Playlist ParsePlaylist(std::string_view text);

}  // namespace qel::media
