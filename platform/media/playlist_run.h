// Plays a playlist: its entries in order, and a break whenever the stream names one of its events. Main-loop thread
// only.
#pragma once

#include "platform/media/entry_run.h"

namespace qel::media {

class PlaylistRun {
public:
    PlaylistRun(Playlist playlist, VideoArea& area, int depth = 0);

    // An entry that fails is passed over; the run ends as its last entry does. A break never fails it.
    Progress Advance(const Conditions& conditions);
    // Those of the last Advance() that name no event here. A playlist further out may know them.
    std::vector<ScriptCommand> TakeCommands() { return std::exchange(m_unknownCommands, {}); }

private:
    std::optional<Progress> AdvanceBreak(const Conditions& conditions);
    Progress AdvanceEntries(const Conditions& conditions);
    void Obey(ScriptCommand command);

    const Playlist m_playlist;
    VideoArea& m_area;
    const int m_depth;

    size_t m_nextEntry = 0;
    std::optional<EntryRun> m_entry;
    Progress m_outcome = Progress::Failed;  // of the last entry that ended; a playlist without any fails

    std::unique_ptr<PlaylistRun> m_break;
    bool m_breakShows = false;
    bool m_breakResumes = true;
    std::optional<Milliseconds> m_lastCue;
    std::vector<ScriptCommand> m_unknownCommands;
};

}  // namespace qel::media
