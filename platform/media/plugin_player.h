// The plug-in object: a thin face on a media player that fills its window. Main-loop thread only.
#pragma once

#include "platform/media/media_player.h"
#include "platform/media/plugin_interface.h"
#include "platform/ui/host_window.h"

namespace qel::media {

class PluginPlayer : public com::Extends<ui::Control, IVLCControl> {
public:
    PluginPlayer();

    HRESULT play() override { return m_player->play(); }
    HRESULT pause() override { return m_player->pause(); }
    HRESULT stop() override { return m_player->close(); }
    HRESULT get_Playing(bool* playing) override;
    HRESULT fullscreen() override;
    HRESULT get_FullScreen(bool* fullScreen) override { return m_player->get_fullScreen(fullScreen); }
    HRESULT get_Volume(int32_t* volume) override;
    HRESULT put_Volume(int32_t volume) override { return m_player->put_volume(volume / kVolumeScale); }
    HRESULT toggleMute() override;
    HRESULT addTarget(const com::BSTR& url, const com::VARIANT& options, int32_t mode, int32_t position) override;

protected:
    LRESULT ProcessWindowMessage(const Message& message) override;

private:
    const com::ComPtr<MediaPlayer> m_player = com::Make<MediaPlayer>();
    ui::HostWindow m_host;
};

}  // namespace qel::media
