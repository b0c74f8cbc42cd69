// One connection to one URL, from opening through buffering and playing to its end. Main-loop thread only.
#pragma once

#include <deque>

#include "platform/media/download.h"
#include "platform/media/pipeline.h"
#include "platform/media/playlist.h"
#include "platform/media/script_scanner.h"
#include "platform/media/still_image.h"

namespace qel::media {

class Playback {
public:
    Playback(std::string url, VideoArea& area);

    // An image never finishes. A playlist finishes as soon as it has been fetched.
    Progress Advance(const Conditions& conditions);
    // Those that the playing has reached.
    std::vector<ScriptCommand> TakeCommands();

    bool IsImage() const { return m_image.has_value(); }
    // The server of an endless stream has hung up.
    bool WasCutOff() const { return IsEndless() && m_state.isOver; }
    // For a playback that has finished: the playlist that the URL turned out to be, with absolute URLs.
    std::optional<Playlist> FetchedPlaylist();

private:
    bool HasTimedOut(Milliseconds now) const;
    bool IsEndless() const;
    Progress ShowImage(const Conditions& conditions);
    Progress AdvanceStream(const Conditions& conditions);
    void FeedPipeline();
    void WatchSupply(const Conditions& conditions);
    Progress Fail(std::string_view reason, Progress outcome = Progress::Failed) const;

    const std::string m_url;
    VideoArea& m_area;
    Progress m_progress = Progress::Opening;

    Download m_download;
    DownloadState m_state;
    std::optional<Milliseconds> m_lastSignOfLife;

    std::optional<StillImage> m_image;

    std::optional<Pipeline> m_pipeline;
    bool m_hasFedAll = false;
    bool m_hasPlayed = false;
    std::optional<Milliseconds> m_bufferedAt;
    ScriptScanner m_scanner;
    std::deque<ScriptCommand> m_commands;
};

}  // namespace qel::media
