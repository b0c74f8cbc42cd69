/*
 * Each tick goes to a connection to the current URL or, once that URL has turned out to be a
 * playlist, to a nested run of it. When a connection is over, Conclude turns it into a nested run,
 * a delayed reconnect or a final outcome. A failure moves on to the next URL, and Opening tells
 * the caller to keep ticking.
 */
#include "platform/media/entry_run.h"

#include "platform/media/playlist_run.h"

namespace qel::media {
namespace {

// A playlist that leads back to itself would otherwise nest without end.
constexpr int kDeepestNesting = 8;
constexpr Milliseconds kImageDuration = 5s;  // unless the entry gives one
constexpr int kMostReconnects = 5;
// Reconnects with no playing in between wait 0, 250, 500, 750 and 1000 ms; the sixth cut-off is a
// failure.
constexpr Milliseconds kReconnectDelayStep = 250ms;

}  // namespace

EntryRun::EntryRun(PlaylistEntry entry, VideoArea& area, int depth)
    : m_entry(std::move(entry)), m_area(area), m_depth(depth) {}

EntryRun::~EntryRun() = default;

Progress EntryRun::Advance(const Conditions& conditions) {
    if (HasUsedItsTime(conditions)) return Progress::Finished;
    const Progress progress = m_nested ? m_nested->Advance(conditions) : AdvancePlayback(conditions);
    if (progress == Progress::Playing) {
        m_lastTick = conditions.now;
        m_reconnects = 0;
    }
    return IsOver(progress) && progress != Progress::Finished ? TryNextUrl(progress) : progress;
}

std::vector<ScriptCommand> EntryRun::TakeCommands() {
    if (m_nested) return m_nested->TakeCommands();
    return m_playback ? m_playback->TakeCommands() : std::vector<ScriptCommand>();
}

Progress EntryRun::AdvancePlayback(const Conditions& conditions) {
    if (conditions.now < m_connectAt) return Progress::Opening;
    if (!m_playback) m_playback.emplace(m_entry.urls.at(m_urlIndex), m_area);
    const Progress progress = m_playback->Advance(conditions);
    return IsOver(progress) ? Conclude(progress, conditions.now) : progress;
}

Progress EntryRun::Conclude(Progress outcome, Milliseconds now) {
    // Both answers come from the playback, so they are taken before the reset. A missing decoder
    // would be missing after a reconnect too.
    auto playlist = outcome == Progress::Finished ? m_playback->FetchedPlaylist() : std::nullopt;
    const bool wasCutOff = outcome != Progress::LacksDecoder && m_playback->WasCutOff();
    m_playback.reset();

    if (playlist) {
        if (m_depth >= kDeepestNesting) return Progress::Failed;
        m_nested = std::make_unique<PlaylistRun>(std::move(*playlist), m_area, m_depth + 1);
        return Progress::Opening;
    }
    if (!wasCutOff) return outcome;
    // A live server hangs up when the stream gets a new header, and expects its client back.
    if (m_reconnects == kMostReconnects) return Progress::Failed;
    m_connectAt = now + m_reconnects++ * kReconnectDelayStep;
    return Progress::Opening;
}

Progress EntryRun::TryNextUrl(Progress failure) {
    m_nested.reset();
    m_reconnects = 0;
    return ++m_urlIndex < m_entry.urls.size() ? Progress::Opening : failure;
}

// Stalls count too, so a break whose ads hang still ends on time.
bool EntryRun::HasUsedItsTime(const Conditions& conditions) {
    if (!m_lastTick) return false;
    const Milliseconds passed = conditions.now - *std::exchange(m_lastTick, conditions.now);
    // The sum carries over to the next URL: of a 30 s duration, 20 s used by the first leave 10 s
    // for the second.
    if (!conditions.paused && !conditions.interrupted) m_timeUsed += passed;
    const bool isImage = m_playback && m_playback->IsImage();
    return m_timeUsed >= m_entry.duration.value_or(isImage ? kImageDuration : Milliseconds::max());
}

}  // namespace qel::media
