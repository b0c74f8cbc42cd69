/*
 * Answers three paths for the stream channel: a playlist, the clip that its entries play, and the
 * notice that a player has stopped. Playlist requests and stop notices carry an enciphered track
 * id, which TrackIdOf() reads and which is then kept for PlaylistRequests() and StopNotices().
 * WithdrawPlaylist() and HoldStopNotices() change how requests are answered, and share m_mutex
 * with those lists.
 */
#include "tools/qelnet/stream_service.h"

#include "common/cipher.h"
#include "platform/os/log.h"
#include "platform/os/process.h"
#include "tools/qelnet/lineup.h"

namespace qel::qelnet {
namespace {

constexpr std::string_view kClipPath = "/files/direct.wmv";
constexpr std::chrono::seconds kClipLength = 30s;
constexpr std::chrono::hours kPlaylistLength = 2h;

std::string Playlist(std::string_view clipUrl) {
    std::string playlist = "<ASX version=\"3.0\">\n";
    // Two hours of 30-second clips make 240 entries, all with the same address.
    for (auto length = 0s; length < kPlaylistLength; length += kClipLength) {
        playlist += fmt::format("<ENTRY><REF href=\"{}\"/></ENTRY>\n", clipUrl);
    }
    return playlist + "</ASX>\n";
}

// A title, and a bar that swings below it and ends where it began.
WebAnswer MakeClip() {
    // The bar swings once in 3 s, so 30 s hold ten whole swings and the next entry carries on
    // without a jump. It is 96 wide, so x=272 is the middle of 640, and it moves between 148 and
    // 396.
    const std::string graph = fmt::format(
        "color=c=0x{:06x}:s=640x360:r=25,"
        "drawtext=font=DejaVu Sans:text='Qel Direct':fontsize=68:fontcolor=white:x=(w-tw)/2:y=104,"
        "drawtext=font=DejaVu Sans:text='Straight from the server':fontsize=20:fontcolor=white@0.85:x=(w-tw)/2:y=226"
        "[card];color=c=0xffc48a:s=96x6:r=25[bar];[card][bar]overlay=x=272+124*sin(t*2*PI/3):y=194;"
        "sine=262:beep_factor=2",
        kStreamChannelColour);
    const TemporaryFolder folder;
    const Path file = folder.Get() / "clip.wmv";
    // The graph's sources have no end of their own, so it is -t that stops ffmpeg. At 25 frames a
    // second, -g 125 puts key frames at most 5 s apart.
    const Command command{"ffmpeg",
                          "-nostdin",
                          "-loglevel",
                          "error",
                          "-filter_complex",
                          graph,
                          "-t",
                          std::to_string(kClipLength.count()),
                          "-threads",
                          "1",
                          "-c:v",
                          "wmv2",
                          "-q:v",
                          "2",
                          "-g",
                          "125",
                          "-c:a",
                          "wmav2",
                          "-b:a",
                          "32k",
                          file};
    // The clip is read into memory because the answer outlives `folder`. A failed run and an
    // unreadable file both give status 500.
    const auto clip = RunCommand(command).exitCode == 0 ? ReadFile(file) : std::nullopt;
    return clip ? WebAnswer{*clip, "video/x-ms-wmv"} : WebAnswer{.status = 500};
}

}  // namespace

StreamService::StreamService(WebServer& web, const Options& options)
    : m_key(options.keys.streamRequest), m_playlist(Playlist(web.Url(kClipPath))) {
    // The handlers hold a pointer to this service, so it must stay where it is for as long as they
    // can be called.
    web.Add(fmt::format("{}{}.asx", kStreamsPath, kStreamChannel),
            [this](const WebRequest& request) { return ServePlaylist(request); });
    web.Add(kClipPath, [this](const WebRequest& /*request*/) { return ServeClip(); });
    web.Add(kStreamStopPath, [this](const WebRequest& request) { return TakeStopNotice(request); });
}

std::vector<std::string> StreamService::PlaylistRequests() const {
    // The caller gets a copy made under the lock, so requests can go on adding to the list.
    const std::scoped_lock lock(m_mutex);
    return m_playlistRequests;
}

std::vector<std::string> StreamService::StopNotices() const {
    const std::scoped_lock lock(m_mutex);
    return m_stopNotices;
}

void StreamService::WithdrawPlaylist() {
    const std::scoped_lock lock(m_mutex);
    m_withdrawn = true;
}

void StreamService::HoldStopNotices(bool hold) {
    const std::scoped_lock lock(m_mutex);
    m_holding = hold;
    // Waiting handlers look at m_holding again when woken, so a call with `hold` true leaves them
    // waiting.
    m_released.notify_all();
}

std::optional<std::string> StreamService::TrackIdOf(const WebRequest& request) const {
    std::string trackId = DecipherHex(m_key, request.Field("content"));
    // The slashes make the whole number count: if the channel were 12, "/12/" would match but
    // "/112/" wouldn't.
    if (trackId.find(fmt::format("/{}/", kStreamChannel)) == std::string::npos) return std::nullopt;
    return trackId;
}

WebAnswer StreamService::ServePlaylist(const WebRequest& request) {
    const auto trackId = TrackIdOf(request);
    if (!trackId) return {.status = 400};

    Log("stream started: {}", *trackId);
    const std::scoped_lock lock(m_mutex);
    // The request is noted before the answer is chosen, so one that gets 404 is listed as well.
    m_playlistRequests.push_back(*trackId);
    return m_withdrawn ? WebAnswer{.status = 404} : WebAnswer{m_playlist, "video/x-ms-asf"};
}

void StreamService::PrepareClip() {
    // Requests that arrive while the clip is being made wait here for it. Afterwards m_clip is
    // only read and needs no lock; an answer of 500 is kept in the same way.
    std::call_once(m_clipMade, [this] { m_clip = MakeClip(); });
}

WebAnswer StreamService::ServeClip() {
    PrepareClip();
    return m_clip;
}

WebAnswer StreamService::TakeStopNotice(const WebRequest& request) {
    const auto trackId = TrackIdOf(request);
    // The channel must be right both inside the enciphered id and in the plain field `c`.
    if (!trackId || request.Field("c") != std::to_string(kStreamChannel)) return {.status = 400};

    Log("stream stopped: {}", *trackId);
    std::unique_lock lock(m_mutex);
    // The notice is listed before the wait, so StopNotices() shows it while its answer is held
    // back. The wait lets go of the mutex, so other requests and HoldStopNotices() can get in.
    m_stopNotices.push_back(*trackId);
    m_released.wait(lock, [this] { return !m_holding; });
    return {"OK", "text/plain"};
}

}  // namespace qel::qelnet
