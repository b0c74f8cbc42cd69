#include "platform/media/playback.h"

#include "platform/os/log.h"

namespace qel::media {
namespace {

using Ending = PipelineNews::Ending;

constexpr auto kServerPatience = 20s;
// Data that comes later than this would only ever be thrown away, so the clock is stopped for it.
constexpr auto kLongestLateness = 400ms;
// After running dry it gathers more than at the start, so that a weak supply gives few stalls and not a stutter.
constexpr Milliseconds kRefillTime = 1s;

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

Playback::Playback(std::string url, VideoArea& area) : m_url(std::move(url)), m_area(area), m_pipeline(m_url, area) {}

Progress Playback::Advance(const Conditions& conditions) {
    if (m_download.content == Content::Image && m_download.complete) return ShowImage(conditions);
    if (const auto outcome = Outcome(conditions.now)) return *outcome;
    WatchSupply(conditions);
    // A live stream runs on unseen during a break. It is then back at once and at the right place, whereas a new
    // connection would start at the oldest block that the server has.
    const bool waitsOutBreak = conditions.interrupted && m_pipeline.News().ending == Ending::Length;
    m_pipeline.SetOutput(conditions, m_hasPlayed);
    m_pipeline.SetRunning(m_progress == Progress::Playing && !conditions.paused && !waitsOutBreak);
    return m_progress;
}

std::optional<Progress> Playback::Outcome(Milliseconds now) {
    const DownloadState before = std::exchange(m_download, m_pipeline.Tap().State());
    const PipelineNews& news = m_pipeline.ReadNews();
    if (!m_lastSignOfLife || m_download.received != before.received || m_progress == Progress::Playing) {
        m_lastSignOfLife = now;
    }
    if (!news.error.empty()) return Fail(news.error, news.lacksDecoder ? Progress::LacksDecoder : Progress::Failed);
    if (m_download.content == Content::Playlist && m_download.complete) return Progress::Finished;
    if (news.reachedEnd) return Progress::Finished;
    if (HasTimedOut(now)) return Fail("the server has stopped answering");
    return std::nullopt;
}

// An endless stream may pause for any time: its server is waiting for the broadcast too.
bool Playback::HasTimedOut(Milliseconds now) const {
    const bool isEndless = m_pipeline.News().ending == Ending::Closing && m_download.content == Content::Stream;
    return now - *m_lastSignOfLife >= kServerPatience && (!isEndless || m_download.complete);
}

Progress Playback::ShowImage(const Conditions& conditions) {
    if (!m_image) {
        auto image = ui::Image::Decode(m_pipeline.Tap().TakenOut());
        if (!image) return Fail("the image can't be decoded");
        m_image.emplace(std::move(*image), m_area);
    }
    m_image->SetOutput(conditions);
    return Progress::Playing;
}

void Playback::WatchSupply(const Conditions& conditions) {
    if (m_progress == Progress::Playing) {
        if (!m_download.complete && m_pipeline.Lateness() > kLongestLateness) m_progress = Progress::Buffering;
        return;
    }
    if (m_download.content == Content::Stream) m_progress = Progress::Buffering;
    if (!m_pipeline.IsReady()) return;
    if (!m_bufferedAt) {
        m_bufferedAt = conditions.now + std::max(conditions.bufferingTime, m_hasPlayed ? kRefillTime : 0ms);
    }
    if (conditions.now < *m_bufferedAt && !m_download.complete) return;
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
    if (m_progress != Progress::Playing) return {};
    return m_pipeline.Tap().TakeCommands(m_pipeline.Position());
}

bool Playback::WasCutOff() const {
    const PipelineNews& news = m_pipeline.News();
    const bool hungUp = m_download.complete || news.downloadBroke;
    return hungUp && news.ending == Ending::Closing && m_download.content == Content::Stream && !news.lacksDecoder;
}

std::optional<Playlist> Playback::FetchedPlaylist() {
    if (m_download.content != Content::Playlist) return std::nullopt;
    Playlist playlist = ParsePlaylist(m_pipeline.Tap().TakenOut());
    const std::string& redirectedTo = m_pipeline.News().redirectedTo;
    const std::string& base = redirectedTo.empty() ? m_url : redirectedTo;
    MakeAbsolute(playlist.entries, base);
    for (PlaylistEvent& event : playlist.events) MakeAbsolute(event.entries, base);
    return playlist;
}

}  // namespace qel::media
