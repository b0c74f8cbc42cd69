/*
 * Turns calls on the player and the ticks of a window timer into runs of one URL. Setting the URL
 * or calling play() leads to Open, which starts a PlaylistRun; each tick advances it with a copy
 * of the settings, and Report or Conclude turns the result into states and events. Raise posts
 * each event to the player's own window, and Deliver fires it there if its generation is still the
 * current one. WM_CREATE makes the video area that a run needs, and WM_DESTROY ends the run before
 * the area goes.
 */
#include "platform/media/media_player.h"

#include <cmath>

#include "platform/media/classes.h"
#include "platform/media/playlist_run.h"
#include "platform/os/text.h"
#include "platform/os/unicode.h"

namespace qel::media {
namespace {

constexpr uint32_t kAdvanceTimer = 1;
constexpr auto kAdvancePeriod = 20ms;
constexpr uint32_t kEventMessage = WM_USER;  // wParam: the generation; payload: a Delivery

using Delivery = std::function<void()>;

constexpr std::array kMembers{
    com::Getter<&IWMPPlayer::get_URL>(1, "URL"),
    com::Setter<&IWMPPlayer::put_URL>(1, "URL"),
    com::Method<&IWMPPlayer::close>(2, "close"),
    com::Getter<&IWMPPlayer::get_playState>(3, "playState"),
};

bool IsName(const com::BSTR& text, std::string_view name) {
    return EqualsNoCase(WideToNarrow(text), name);
}

}  // namespace

const com::TypeInfo kPlayerType{"IWMPPlayer", "Media player", kMembers};

MediaPlayer::MediaPlayer() : Extends(kPlayerClsid, com::kSafeForPages) {
    Persist("URL", m_url);
    Persist("autoStart", m_autoStart);
    Persist("playCount", m_playCount);
    Persist("stretchToFit", m_conditions.stretched);
}

MediaPlayer::~MediaPlayer() = default;

// A sink may do anything to the player, so an event waits until the player is no longer in the middle of something.
template <typename Event, typename... Arguments>
void MediaPlayer::Raise(Event event, Arguments... arguments) {
    // Arguments are captured by value because they outlive this call. The delivery holds its own
    // pointer to the connection point and doesn't touch the player.
    Delivery delivery = [=, events = m_events] { events->Fire(event, arguments...); };
    PostMessage(Handle(), {.id = kEventMessage, .wParam = m_generation, .payload = std::move(delivery)});
}

void MediaPlayer::Deliver(const Message& message) {
    const auto* delivery = message.Payload<Delivery>();
    // If two events wait with generation 3 and the sink of the first calls close(), the generation
    // becomes 4 and the second is dropped.
    if (delivery != nullptr && message.wParam == m_generation) (*delivery)();
}

HRESULT MediaPlayer::close() {
    // Raised before EndRun, so that the waiting events go stale while the state change that EndRun
    // raises still arrives.
    ++m_generation;
    EndRun();
    return S_OK;
}

HRESULT MediaPlayer::put_URL(const com::BSTR& url) {
    m_url = url;
    // Without a window or autoStart the new URL only ends the old run; OnCreate or play() can open
    // it later.
    if (m_url.empty() || !m_autoStart || !m_area) return close();
    Open();
    return S_OK;
}

HRESULT MediaPlayer::put_uiMode(const com::BSTR& mode) {
    return IsName(mode, "none") ? S_OK : E_NOTIMPL;
}

HRESULT MediaPlayer::get_fullScreen(bool* fullScreen) {
    return Give(fullScreen, m_area && m_area->IsFullScreen());
}

HRESULT MediaPlayer::put_fullScreen(bool fullScreen) {
    if (!m_area) return E_UNEXPECTED;
    m_area->SetFullScreen(fullScreen);
    return S_OK;
}

HRESULT MediaPlayer::get_volume(int32_t* volume) {
    // Rounded, not truncated: 29 is kept as 0.29, and 0.29 * 100 comes out just below 29.
    return Give(volume, int32_t(std::lround(m_conditions.volume * kFullVolume)));
}

HRESULT MediaPlayer::put_volume(int32_t volume) {
    m_conditions.volume = double(std::clamp(volume, 0, kFullVolume)) / kFullVolume;
    return S_OK;
}

HRESULT MediaPlayer::setMode(const com::BSTR& mode, bool value) {
    return IsName(mode, "loop") ? Give(&m_loops, value) : E_INVALIDARG;
}

HRESULT MediaPlayer::put_playCount(int32_t count) {
    return count > 0 ? Give(&m_playCount, count) : E_INVALIDARG;
}

HRESULT MediaPlayer::get_isAvailable(const com::BSTR& command, bool* available) {
    const bool canPlay = m_area && !m_url.empty();
    return Give(available, (IsName(command, "play") && canPlay) || (IsName(command, "pause") && m_run));
}

HRESULT MediaPlayer::play() {
    if (!m_area || m_url.empty()) return E_FAIL;
    if (!m_run) {
        Open();
    } else if (std::exchange(m_conditions.paused, false)) {
        // Forgetting the last report makes Advance announce the state again, although the run's
        // progress may be the same as before the pause.
        m_progress.reset();
        Advance();
    }
    return S_OK;
}

HRESULT MediaPlayer::pause() {
    if (!m_run) return E_FAIL;
    // The run hears of this at the next tick. Ticks go on, but Advance reports no progress while
    // paused, so the state stays Paused.
    m_conditions.paused = true;
    SetState(PlayState::Paused);
    return S_OK;
}

HRESULT MediaPlayer::put_bufferingTime(int32_t milliseconds) {
    return milliseconds >= 0 ? Give(&m_conditions.bufferingTime, Milliseconds(milliseconds)) : E_INVALIDARG;
}

HRESULT MediaPlayer::FindConnectionPoint(const com::IID& events, com::ComPtr<com::IConnectionPoint>* point) {
    return events == IWMPEvents::kIid ? Give(point, m_events) : CONNECT_E_NOCONNECTION;
}

LRESULT MediaPlayer::ProcessWindowMessage(const Message& message) {
    switch (message.id) {
        case WM_CREATE: return OnCreate();
        case WM_DESTROY:
            // The run goes first, as its entries hold references to the area. EndRun also needs
            // the area to leave full screen.
            close();
            m_area.reset();
            return 0;
        case WM_TIMER: Advance(); return 0;
        case kEventMessage: Deliver(message); return 0;
        default: return Control::ProcessWindowMessage(message);
    }
}

LRESULT MediaPlayer::OnCreate() {
    if (!StartGStreamer()) return kRefuseCreation;
    m_area = std::make_unique<VideoArea>(
        Handle(), VideoArea::Listener{.mouse = std::bind_front(&MediaPlayer::OnMouse, this),
                                      .key = [this](char16_t key) { Raise(&IWMPEvents::KeyPress, int16_t(key)); }});
    if (m_autoStart && !m_url.empty()) Open();
    return 0;
}

void MediaPlayer::OnMouse(const MousePress& press) {
    Raise(press.isDoubleClick ? &IWMPEvents::DoubleClick : &IWMPEvents::MouseDown, press.button, press.shiftState,
          press.point.x, press.point.y);
}

void MediaPlayer::Open() {
    ++m_generation;
    m_timesPlayed = 0;
    m_conditions.paused = false;
    Raise(&IWMPEvents::OpenStateChange, int32_t(OpenState::PlaylistChanged));
    StartRun();
}

void MediaPlayer::StartRun() {
    // The URL becomes the one entry of a playlist, so media and a fetched playlist take the same
    // path through EntryRun.
    m_run = std::make_unique<PlaylistRun>(Playlist{.entries = {{.urls = {WideToNarrow(m_url)}}}}, *m_area);
    m_progress.reset();
    Report(Progress::Opening);
    SetTimer(kAdvanceTimer, kAdvancePeriod);
}

void MediaPlayer::EndRun() {
    KillTimer(kAdvanceTimer);
    m_run.reset();
    if (m_area) m_area->SetFullScreen(false);
    SetState(m_url.empty() ? PlayState::Undefined : PlayState::Stopped);
}

void MediaPlayer::Advance() {
    if (!m_run) return;
    // A copy, so that full screen can force stretching without overwriting the host's own setting.
    Conditions conditions = m_conditions;
    conditions.now = SystemClock().Ticks();
    conditions.stretched |= m_area->IsFullScreen();
    const Progress progress = m_run->Advance(conditions);
    if (IsOver(progress)) {
        Conclude(progress);
    } else if (!conditions.paused) {
        Report(progress);
    }
}

void MediaPlayer::Report(Progress progress) {
    // Ticks mostly bring the same progress, and only a change raises events. Opening to Buffering
    // gives MediaOpen, Buffering(true) and the Buffering state; Playing then gives
    // Buffering(false) and the Playing state.
    const auto before = std::exchange(m_progress, progress);
    if (progress == before) return;
    if (progress == Progress::Opening) {
        Raise(&IWMPEvents::OpenStateChange, int32_t(OpenState::MediaOpening));
        return SetState(PlayState::Transitioning);
    }
    if (before == Progress::Opening) Raise(&IWMPEvents::OpenStateChange, int32_t(OpenState::MediaOpen));
    Raise(&IWMPEvents::Buffering, progress == Progress::Buffering);
    SetState(progress == Progress::Buffering ? PlayState::Buffering : PlayState::Playing);
}

void MediaPlayer::Conclude(Progress outcome) {
    // With a play count of 3, the first two ends make the count 1 and 2 and start again; the third
    // makes it 3 and stops. The count also grows while looping, and a failure is never repeated.
    // The generation stays, so events still waiting are delivered.
    if (outcome == Progress::Finished && (++m_timesPlayed < m_playCount || m_loops)) return StartRun();
    // Comes before the events below, so a sink hears of the stopped state first and of the error
    // after it.
    EndRun();
    if (outcome == Progress::LacksDecoder) {
        Raise(&IWMPEvents::OpenStateChange, int32_t(OpenState::BeginCodecAcquisition));
    }
    if (outcome != Progress::Finished) Raise(&IWMPEvents::MediaError, com::ComPtr<com::IUnknown>());
}

void MediaPlayer::SetState(PlayState state) {
    if (std::exchange(m_state, state) != state) Raise(&IWMPEvents::PlayStateChange, int32_t(state));
}

}  // namespace qel::media
