/*
 * Runs the hosted media player in a window of this object's own. Create makes the window, and its
 * WM_CREATE then builds the host, the player, the settings and the event link in that order; a
 * required step that fails refuses the window. WM_DESTROY takes them apart again. Without a
 * player, playback commands fail and queries answer 0 or false. Several commands ask the player's
 * state first, to skip needless calls or refuse ones it can't take.
 */
#include "prj/QELAx/wmp_renderer.h"

#include "platform/com/control_interfaces.h"
#include "platform/media/classes.h"
#include "platform/os/unicode.h"
#include "prj/QELAx/wmp_event_sink.h"

namespace qel::control {
namespace {

using media::PlayState;

// Short, because the engine has buffered the stream already.
constexpr Milliseconds kBufferingTime = 100ms;

}  // namespace

CWmpRenderer::~CWmpRenderer() {
    // This has to happen here, while the object is still a CWmpRenderer: from the base's
    // destructor, WM_DESTROY would no longer reach this class's handler or find its members.
    ScreenWindow::Destroy();
}

HWND CWmpRenderer::Create(HWND parent) {
    return ScreenWindow::Create(parent);
}

bool CWmpRenderer::Destroy() {
    ScreenWindow::Destroy();
    return true;
}

int32_t CWmpRenderer::GetVolume() {
    int32_t volume = 0;
    return m_settings && Succeeded(m_settings->get_volume(&volume)) ? volume : 0;
}

HRESULT CWmpRenderer::SetVolume(int32_t volume) {
    return m_settings ? m_settings->put_volume(volume) : E_FAIL;
}

HWND CWmpRenderer::GetWindow() {
    return Handle();
}

HRESULT CWmpRenderer::Mute() {
    return m_settings ? m_settings->put_mute(true) : E_FAIL;
}

HRESULT CWmpRenderer::Unmute() {
    return m_settings ? m_settings->put_mute(false) : E_FAIL;
}

bool CWmpRenderer::IsMuted() {
    bool mute = false;
    return m_settings && Succeeded(m_settings->get_mute(&mute)) && mute;
}

HRESULT CWmpRenderer::Play(std::string_view url) {
    // A player in the Undefined state takes a URL at once; in another state its play command must
    // be available.
    if (!m_player || (!IsIn(PlayState::Undefined) && !CanPlay())) return E_FAIL;
    return m_player->put_URL(NarrowToWide(url));
}

HRESULT CWmpRenderer::Pause() {
    if (IsIn(PlayState::Paused)) return S_OK;
    const auto controls = Controls();
    return controls ? controls->pause() : E_FAIL;
}

HRESULT CWmpRenderer::Resume() {
    if (IsIn(PlayState::Playing)) return S_OK;
    const auto controls = Controls();
    return controls ? controls->play() : E_FAIL;
}

HRESULT CWmpRenderer::Stop() {
    if (!m_player) return E_FAIL;
    // In the Undefined state there is nothing to close, so stopping counts as done.
    return IsIn(PlayState::Undefined) || Succeeded(m_player->close()) ? S_OK : E_FAIL;
}

HRESULT CWmpRenderer::Refresh() {
    if (!m_player) return E_FAIL;
    m_player->close();
    // Asked only after the close, whose own result isn't looked at.
    return CanPlay() ? Controls()->play() : E_FAIL;
}

bool CWmpRenderer::IsPlaying() {
    return IsIn(PlayState::Playing);
}

HRESULT CWmpRenderer::SetFullScreen(bool fullScreen) {
    return m_player ? m_player->put_fullScreen(fullScreen) : E_FAIL;
}

bool CWmpRenderer::IsFullScreen() {
    bool fullScreen = false;
    return m_player && Succeeded(m_player->get_fullScreen(&fullScreen)) && fullScreen;
}

HRESULT CWmpRenderer::SetMode(const char* name, bool value) {
    // S_FALSE is a success code, so Succeeded() holds for a null name although nothing is set.
    if (name == nullptr) return S_FALSE;
    return m_settings ? m_settings->setMode(NarrowToWide(name), value) : E_FAIL;
}

HRESULT CWmpRenderer::SetPlayCount(int32_t count) {
    return m_settings ? m_settings->put_playCount(count) : E_FAIL;
}

LRESULT CWmpRenderer::ProcessWindowMessage(const Message& message) {
    switch (message.id) {
        case WM_CREATE: return OnCreate() ? 0 : kRefuseCreation;
        // Destruction and sizing go on to the base class as well, unlike the two cases that return
        // their own answer.
        case WM_DESTROY: OnDestroy(); break;
        case WM_SIZE: ui::MoveWindow(m_host.Handle(), ui::GetClientRect(Handle())); break;
        case WM_FORWARDMSG: return Forward(message.Payload<Message>());
        default: break;
    }
    return ScreenWindow::ProcessWindowMessage(message);
}

bool CWmpRenderer::OnCreate() {
    media::RegisterClasses();
    if (m_host.Create(Handle(), ui::GetClientRect(Handle())) == HWND{}) return false;
    if (Failed(m_host.CreateControl(media::kPlayerClass))) return false;
    m_player = m_host.QueryControl<media::IWMPPlayer>();
    return m_player && SetUpPlayer() && AdviseSink();
}

bool CWmpRenderer::SetUpPlayer() {
    if (Failed(m_player->put_uiMode(u"none")) || Failed(m_player->put_enableContextMenu(false))) return false;
    const auto player2 = com::Query<media::IWMPPlayer2>(m_player);
    if (!player2) return false;
    // The one setting here whose failure is accepted; the others refuse the window.
    player2->put_windowlessVideo(true);
    com::ComPtr<media::IWMPNetwork> network;
    return Succeeded(player2->put_stretchToFit(true)) && Succeeded(m_player->get_settings(&m_settings)) &&
           Succeeded(m_player->get_network(&network)) && Succeeded(network->put_bufferingTime(kBufferingTime.count()));
}

bool CWmpRenderer::AdviseSink() {
    com::ComPtr<media::IWMPError> error;
    if (Failed(m_player->get_error(&error))) return false;
    // The parent is read once, so the events keep going to the window that was the parent at
    // creation.
    const auto sink = com::Make<CWmpEventSink>(ui::GetParent(Handle()), Handle(), std::move(error));
    // The sink implements both interfaces; the second is tried only if the player refuses the
    // first.
    return Succeeded(m_events.Open(m_player.Get(), media::IWMPEvents::kIid, sink.Get())) ||
           Succeeded(m_events.Open(m_player.Get(), media::_WMPOCXEvents::kIid, sink.Get()));
}

void CWmpRenderer::OnDestroy() {
    // The events are cut off first, so closing the player sends nothing more to the parent. The
    // player may be null here, when creation failed halfway.
    m_events.Close();
    m_settings = nullptr;
    if (m_player) m_player->close();
    m_player = nullptr;
}

LRESULT CWmpRenderer::Forward(const Message* message) const {
    const auto player = com::Query<com::IOleInPlaceObjectWindowless>(m_player);
    LRESULT result = 0;
    if (player && message != nullptr) player->OnWindowMessage(*message, &result);
    return result;
}

bool CWmpRenderer::IsIn(PlayState state) const {
    int32_t current = 0;
    // A state that can't be read counts as no match, so false doesn't prove that the player is in
    // another state.
    return m_player && Succeeded(m_player->get_playState(&current)) && PlayState(current) == state;
}

com::ComPtr<media::IWMPControls> CWmpRenderer::Controls() const {
    com::ComPtr<media::IWMPControls> controls;
    if (m_player) m_player->get_controls(&controls);
    return controls;
}

bool CWmpRenderer::CanPlay() const {
    const auto controls = Controls();
    bool available = false;
    return controls && Succeeded(controls->get_isAvailable(u"play", &available)) && available;
}

}  // namespace qel::control
