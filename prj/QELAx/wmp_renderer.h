// The renderer that the control uses: a window of its own around the hosted media player, whose events it passes to
// its parent. The control's thread only.
#pragma once

#include "platform/com/connection_point.h"
#include "platform/media/player_interfaces.h"
#include "platform/ui/host_window.h"
#include "prj/QELAx/media_renderer.h"

namespace qel::control {

// Payload: a Message for the player itself. The answer is the player's.
inline constexpr uint32_t WM_FORWARDMSG = 0x037F;

class CWmpRenderer final : public IMediaRenderer, private ui::ScreenWindow {
public:
    ~CWmpRenderer() override;

    HWND Create(HWND parent) override;
    bool Destroy() override;
    int32_t GetVolume() override;
    HRESULT SetVolume(int32_t volume) override;
    HWND GetWindow() override;
    HRESULT Mute() override;
    HRESULT Unmute() override;
    bool IsMuted() override;
    HRESULT Play(std::string_view url) override;
    HRESULT Pause() override;
    HRESULT Resume() override;
    HRESULT Stop() override;
    HRESULT Refresh() override;
    bool IsPlaying() override;
    HRESULT SetFullScreen(bool fullScreen) override;
    bool IsFullScreen() override;
    HRESULT SetMode(const char* name, bool value) override;
    HRESULT SetPlayCount(int32_t count) override;

private:
    LRESULT ProcessWindowMessage(const Message& message) override;
    bool OnCreate();
    bool SetUpPlayer();
    bool AdviseSink();
    void OnDestroy();
    LRESULT Forward(const Message* message) const;

    bool IsIn(media::PlayState state) const;
    com::ComPtr<media::IWMPControls> Controls() const;
    bool CanPlay() const;

    ui::HostWindow m_host;
    com::ComPtr<media::IWMPPlayer> m_player;
    com::ComPtr<media::IWMPSettings> m_settings;
    com::Connection m_events;
};

}  // namespace qel::control
