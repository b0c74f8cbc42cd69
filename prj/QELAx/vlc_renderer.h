// The second renderer, over the hosted plug-in. It reports nothing to its parent. The control's thread only.
#pragma once

#include "platform/media/plugin_interface.h"
#include "platform/ui/host_window.h"
#include "prj/QELAx/media_renderer.h"

namespace qel::control {

class CVlcRenderer final : public IMediaRenderer {
public:
    HWND Create(HWND parent) override;
    // Only lets go of the plug-in: the window stays as long as this object.
    bool Destroy() override;
    int32_t GetVolume() override;
    HRESULT SetVolume(int32_t volume) override;
    HWND GetWindow() override { return m_host.Handle(); }
    HRESULT Mute() override { return SetMuted(true); }
    HRESULT Unmute() override { return SetMuted(false); }
    bool IsMuted() override { return m_muted; }
    HRESULT Play(std::string_view url) override;
    HRESULT Pause() override { return m_plugin ? m_plugin->pause() : E_FAIL; }
    HRESULT Resume() override { return m_plugin ? m_plugin->play() : E_FAIL; }
    HRESULT Stop() override { return m_plugin ? m_plugin->stop() : E_FAIL; }
    HRESULT Refresh() override;
    bool IsPlaying() override;
    HRESULT SetFullScreen(bool fullScreen) override;
    bool IsFullScreen() override;
    HRESULT SetMode(const char* /*name*/, bool /*value*/) override { return S_OK; }
    HRESULT SetPlayCount(int32_t /*count*/) override { return S_OK; }

private:
    HRESULT SetMuted(bool muted);

    ui::HostWindow m_host;
    com::ComPtr<media::IVLCControl> m_plugin;
    bool m_muted = false;
};

}  // namespace qel::control
