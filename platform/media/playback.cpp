#include "platform/media/playback.h"

#include "platform/os/log.h"

namespace qel::media {
namespace {

constexpr auto kServerPatience = 20s;
// Data that comes later than this would only ever be thrown away, so the clock is stopped for it.
constexpr auto kLongestLateness = 400ms;
// After running dry it gathers more than at the start, so that a weak supply gives few stalls and not a stutter.
constexpr Milliseconds kRefillTime = 1s;
constexpr size_t kMostWaitingCommands = 256;

void MakeAbsolute(std::vector<PlaylistEntry>& entries, const std::string& base) {
    constexpr auto kFlags = GUriFlags(G_URI_FLAGS_PARSE_RELAXED | G_URI_FLAGS_ENCODED);
    for (PlaylistEntry& entry : entries) {
        for (std::string& url : entry.urls) {
            const ui::GText absolute(g_uri_resolve_relative(base.c_str(), url.c_str(), kFlags, nullptr));
            if (absolute) url = absolute.get();
        }
    }
}

}  // namespace

Playback::Playback(std::string url, VideoArea& area) : m_url(std::move(url)), m_area(area), m_download(m_url) {}

Progress Playback::Advance(const Conditions& conditions) {
    const uint64_t receivedBefore = std::exchange(m_state, m_download.State()).received;
    if (!m_lastSignOfLife || m_state.received != receivedBefore || m_progress == Progress::Playing) {
        m_lastSignOfLife = conditions.now;
    }
    if (HasTimedOut(conditions.now)) return Fail("the server has stopped answering");
    if (m_state.content == Content::Stream) return AdvanceStream(conditions);
    if (!m_state.isOver) return Progress::Opening;
    if (!m_state.error.empty()) return Fail(m_state.error);
    return m_state.content == Content::Image ? ShowImage(conditions) : Progress::Finished;
}

// An endless stream may pause for any time: its server is waiting for the broadcast too.
bool Playback::HasTimedOut(Milliseconds now) const {
    return now - *m_lastSignOfLife >= kServerPatience && (!IsEndless() || m_state.isOver);
}

bool Playback::IsEndless() const {
    return m_state.content == Content::Stream && m_state.ending == Ending::Closing;
}

Progress Playback::ShowImage(const Conditions& conditions) {
    if (!m_image) {
        auto image = ui::Image::Decode(m_download.Take());
        if (!image) return Fail("the image can't be decoded");
        m_image.emplace(std::move(*image), m_area);
    }
    m_image->SetOutput(conditions);
    return m_progress = Progress::Playing;
}

Progress Playback::AdvanceStream(const Conditions& conditions) {
    if (!m_pipeline) m_pipeline.emplace(m_area);
    const PipelineNews& news = m_pipeline->ReadNews();
    if (!news.error.empty()) return Fail(news.error, news.lacksDecoder ? Progress::LacksDecoder : Progress::Failed);
    if (news.reachedEnd) return m_state.error.empty() ? Progress::Finished : Fail(m_state.error);

    FeedPipeline();
    WatchSupply(conditions);
    // A live stream runs on unseen during a break. It is then back at once and at the right place, whereas a new
    // connection would start at the oldest block that the server has.
    const bool waitsOutBreak = conditions.interrupted && m_state.ending == Ending::Length;
    m_pipeline->SetOutput(conditions, m_hasPlayed);
    m_pipeline->SetRunning(m_progress == Progress::Playing && !conditions.paused && !waitsOutBreak);
    return m_progress;
}

// The demultiplexer passes over script commands, so they are read here on the way.
void Playback::FeedPipeline() {
    if (m_hasFedAll || !m_pipeline->HasRoom()) return;
    const std::string bytes = m_download.Take();
    for (ScriptCommand& command : m_scanner.Scan(AsBytes(bytes))) {
        if (m_commands.size() < kMostWaitingCommands) m_commands.push_back(std::move(command));
    }
    m_pipeline->Feed(AsBytes(bytes));
    m_hasFedAll = m_state.isOver;
    if (m_hasFedAll) m_pipeline->FeedEnd();
}

void Playback::WatchSupply(const Conditions& conditions) {
    if (m_progress == Progress::Playing && (m_hasFedAll || m_pipeline->Lateness() <= kLongestLateness)) return;
    if (std::exchange(m_progress, Progress::Buffering) != Progress::Buffering || !m_pipeline->IsReady()) return;
    if (!m_bufferedAt) {
        m_bufferedAt = conditions.now + std::max(conditions.bufferingTime, m_hasPlayed ? kRefillTime : 0ms);
    }
    if (conditions.now < *m_bufferedAt && !m_hasFedAll) return;
    m_bufferedAt.reset();
    m_progress = Progress::Playing;
    m_hasPlayed = true;
}

Progress Playback::Fail(std::string_view reason, Progress outcome) const {
    // The query may say who is watching.
    LogError("Can't play {}: {}", m_url.substr(0, m_url.find('?')), reason);
    return outcome;
}

std::vector<ScriptCommand> Playback::TakeCommands() {
    if (m_commands.empty() || m_progress != Progress::Playing) return {};
    const Milliseconds position = m_pipeline->Position();
    std::vector<ScriptCommand> due;
    for (; !m_commands.empty() && m_commands.front().position <= position; m_commands.pop_front()) {
        due.push_back(std::move(m_commands.front()));
    }
    return due;
}

std::optional<Playlist> Playback::FetchedPlaylist() {
    if (m_state.content != Content::Playlist) return std::nullopt;
    Playlist playlist = ParsePlaylist(m_download.Take());
    MakeAbsolute(playlist.entries, m_state.url);
    for (PlaylistEvent& event : playlist.events) MakeAbsolute(event.entries, m_state.url);
    return playlist;
}

}  // namespace qel::media
