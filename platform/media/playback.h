// One connection to one URL, from opening through buffering and playing to its end. Main-loop thread only.
#pragma once

#include "platform/media/pipeline.h"
#include "platform/media/playlist.h"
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
    // For a playback that is over: the server of an endless stream has hung up.
    bool WasCutOff() const;
    // For a playback that has finished: the playlist that the URL turned out to be, with absolute URLs.
    std::optional<Playlist> FetchedPlaylist();

private:
    std::optional<Progress> Outcome(Milliseconds now);
    bool HasTimedOut(Milliseconds now) const;
    Progress ShowImage(const Conditions& conditions);
    void WatchSupply(const Conditions& conditions);
    Progress Fail(std::string_view reason, Progress outcome = Progress::Failed) const;

    const std::string m_url;
    VideoArea& m_area;
    Pipeline m_pipeline;
    std::optional<StillImage> m_image;
    DownloadState m_download;
    Progress m_progress = Progress::Opening;
    bool m_hasPlayed = false;
    std::optional<Milliseconds> m_lastSignOfLife;
    std::optional<Milliseconds> m_bufferedAt;
};

}  // namespace qel::media
