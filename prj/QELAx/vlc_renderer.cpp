/*
 * Drives the hosted plug-in through one pointer, which Create fills and Destroy clears. While it
 * is null, playback and sound commands return E_FAIL and queries put to the plug-in answer 0 or
 * false. The mute state is kept here, not read from the plug-in.
 */
#include "prj/QELAx/vlc_renderer.h"

#include <algorithm>

#include "platform/media/classes.h"
#include "platform/media/player_interfaces.h"
#include "platform/os/unicode.h"

namespace qel::control {

using Plugin = media::IVLCControl;

HWND CVlcRenderer::Create(HWND parent) {
    media::RegisterClasses();
    // Either failure takes the host window down too, so no window stays without its control.
    if (m_host.Create(parent) == HWND{} || Failed(m_host.CreateControl(media::kPluginClass))) m_host.Destroy();
    m_plugin = m_host.QueryControl<Plugin>();
    m_muted = false;
    return m_host.Handle();
}

bool CVlcRenderer::Destroy() {
    m_plugin = nullptr;
    return true;
}

int32_t CVlcRenderer::GetVolume() {
    int32_t volume = 0;
    return m_plugin && Succeeded(m_plugin->get_Volume(&volume)) ? volume / Plugin::kVolumeScale : 0;
}

HRESULT CVlcRenderer::SetVolume(int32_t volume) {
    // The clamp comes before the scaling, so it works in the caller's units; GetVolume divides by
    // the same factor.
    return m_plugin ? m_plugin->put_Volume(std::clamp(volume, 0, media::kFullVolume) * Plugin::kVolumeScale) : E_FAIL;
}

HRESULT CVlcRenderer::Play(std::string_view url) {
    return m_plugin ? m_plugin->addTarget(NarrowToWide(url), {}, Plugin::kAppendAndGo, Plugin::kAtEnd) : E_FAIL;
}

HRESULT CVlcRenderer::Refresh() {
    Stop();
    return Resume();
}

bool CVlcRenderer::IsPlaying() {
    bool playing = false;
    return m_plugin && Succeeded(m_plugin->get_Playing(&playing)) && playing;
}

// The plug-in only has switches, for this as for the sound, so they are thrown only when the state differs.
HRESULT CVlcRenderer::SetFullScreen(bool fullScreen) {
    if (!m_plugin) return E_FAIL;
    return fullScreen == IsFullScreen() ? S_OK : m_plugin->fullscreen();
}

bool CVlcRenderer::IsFullScreen() {
    bool fullScreen = false;
    return m_plugin && Succeeded(m_plugin->get_FullScreen(&fullScreen)) && fullScreen;
}

HRESULT CVlcRenderer::SetMuted(bool muted) {
    if (!m_plugin) return E_FAIL;
    // The second of two Mute() calls finds m_muted already true and returns S_OK; a second toggle
    // would bring the sound back.
    return std::exchange(m_muted, muted) == muted ? S_OK : m_plugin->toggleMute();
}

}  // namespace qel::control
