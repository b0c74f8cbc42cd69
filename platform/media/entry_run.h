// Plays one entry of a playlist: the first of its URLs that works, for no longer than its duration. The URL may turn
// out to be a playlist itself. Main-loop thread only.
#pragma once

#include "platform/media/playback.h"

namespace qel::media {

class PlaylistRun;

class EntryRun {
public:
    // `depth` counts the playlists around the entry.
    EntryRun(PlaylistEntry entry, VideoArea& area, int depth);
    ~EntryRun();

    Progress Advance(const Conditions& conditions);
    std::vector<ScriptCommand> TakeCommands();

private:
    Progress AdvancePlayback(const Conditions& conditions);
    Progress Conclude(Progress outcome, Milliseconds now);
    Progress TryNextUrl(Progress failure);
    bool HasUsedItsTime(const Conditions& conditions);

    const PlaylistEntry m_entry;
    VideoArea& m_area;
    const int m_depth;

    size_t m_urlIndex = 0;
    std::optional<Playback> m_playback;
    std::unique_ptr<PlaylistRun> m_nested;

    int m_reconnects = 0;  // since it last played
    Milliseconds m_connectAt{};

    std::optional<Milliseconds> m_lastTick;  // none until it has played
    Milliseconds m_timeUsed{};
};

}  // namespace qel::media
