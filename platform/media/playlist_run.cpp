#include "platform/media/playlist_run.h"

#include "platform/os/text.h"

namespace qel::media {

PlaylistRun::PlaylistRun(Playlist playlist, VideoArea& area, int depth)
    : m_playlist(std::move(playlist)), m_area(area), m_depth(depth) {}

Progress PlaylistRun::Advance(const Conditions& conditions) {
    m_unknownCommands.clear();
    const std::optional<Progress> inBreak = AdvanceBreak(conditions);
    Conditions behindBreak = conditions;
    behindBreak.interrupted |= inBreak.has_value();
    // The programme is advanced under a break too, unseen and unheard, so that it is in its place when the break ends.
    const Progress programme = AdvanceEntries(behindBreak);
    return inBreak.value_or(programme);
}

// The programme keeps the screen until the first ad really plays, so an empty or dead break is never seen.
std::optional<Progress> PlaylistRun::AdvanceBreak(const Conditions& conditions) {
    if (!m_break) return std::nullopt;
    const Progress progress = m_break->Advance(conditions);
    m_breakShows = !IsOver(progress) && (m_breakShows || progress == Progress::Playing);
    if (IsOver(progress)) m_break.reset();
    if (IsOver(progress) && !m_breakResumes) {
        m_entry.reset();
        m_outcome = Progress::Finished;
    }
    return m_breakShows ? std::optional(progress) : std::nullopt;
}

Progress PlaylistRun::AdvanceEntries(const Conditions& conditions) {
    if (!m_entry) {
        if (m_nextEntry == m_playlist.entries.size()) return m_outcome;
        m_entry.emplace(m_playlist.entries[m_nextEntry++], m_area, m_depth);
    }
    const Progress progress = m_entry->Advance(conditions);
    if (IsOver(progress)) {
        m_entry.reset();
        m_outcome = progress;
        return m_nextEntry == m_playlist.entries.size() ? m_outcome : Progress::Opening;
    }
    for (ScriptCommand& command : m_entry->TakeCommands()) Obey(std::move(command));
    return progress;
}

void PlaylistRun::Obey(ScriptCommand command) {
    if (!EqualsNoCase(command.type, "EVENT")) return;
    const auto event = std::ranges::find_if(
        m_playlist.events, [&](const PlaylistEvent& each) { return EqualsNoCase(each.name, command.text); });
    if (event == m_playlist.events.end()) return m_unknownCommands.push_back(std::move(command));
    // After a reconnect the server repeats its last seconds, and with them a cue that has had its break.
    if (std::exchange(m_lastCue, command.streamTime) == command.streamTime || m_break) return;
    m_break = std::make_unique<PlaylistRun>(Playlist{.entries = event->entries}, m_area, m_depth);
    m_breakResumes = event->resumes;
}

}  // namespace qel::media
