// The stand-in stream service: the stream channel's playlist, the clip behind it, and the page that takes stop notices.
// Any thread may steer it and read what it has heard.
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

#include "tools/qelnet/options.h"
#include "tools/qelnet/web_server.h"

namespace qel::qelnet {

inline constexpr uint32_t kStreamChannelColour = 0x8C2F1B;  // most of its picture, as 0xRRGGBB

class StreamService {
public:
    // The web server must be stopped before this goes.
    StreamService(WebServer& web, const Options& options);

    // The deciphered track ids, in the order of their arrival. One that doesn't name the channel is refused instead.
    std::vector<std::string> PlaylistRequests() const;
    std::vector<std::string> StopNotices() const;

    // The clip is made when it is first asked for, so that the operator starts no later for it. On a busy machine that
    // can take longer than a player waits; this makes it now.
    void PrepareClip();
    // From now on the playlist isn't found.
    void WithdrawPlaylist();
    // Notices that are held are noted but not answered. They keep the web server from stopping.
    void HoldStopNotices(bool hold);

private:
    std::optional<std::string> TrackIdOf(const WebRequest& request) const;
    WebAnswer ServePlaylist(const WebRequest& request);
    WebAnswer ServeClip();
    WebAnswer TakeStopNotice(const WebRequest& request);

    const CipherKey m_key;
    const std::string m_playlist;

    std::once_flag m_clipMade;
    WebAnswer m_clip;

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::vector<std::string> m_playlistRequests;
    std::vector<std::string> m_stopNotices;
    bool m_withdrawn = false;
    bool m_holding = false;
};

}  // namespace qel::qelnet
