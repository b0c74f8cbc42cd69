#include "platform/media/plugin_player.h"

#include "platform/media/classes.h"

namespace qel::media {

PluginPlayer::PluginPlayer() : Extends(kPluginClsid) {
    m_player->put_stretchToFit(true);
}

HRESULT PluginPlayer::get_Playing(bool* playing) {
    int32_t state = 0;
    m_player->get_playState(&state);
    return Give(playing, PlayState(state) == PlayState::Playing);
}

HRESULT PluginPlayer::fullscreen() {
    bool fullScreen = false;
    m_player->get_fullScreen(&fullScreen);
    return m_player->put_fullScreen(!fullScreen);
}

HRESULT PluginPlayer::get_Volume(int32_t* volume) {
    int32_t percent = 0;
    m_player->get_volume(&percent);
    return Give(volume, percent * kVolumeScale);
}

HRESULT PluginPlayer::toggleMute() {
    bool mute = false;
    m_player->get_mute(&mute);
    return m_player->put_mute(!mute);
}

HRESULT PluginPlayer::addTarget(const com::BSTR& url, const com::VARIANT& options, int32_t mode, int32_t position) {
    if (options != com::VARIANT() || mode != kAppendAndGo || position != kAtEnd) return E_NOTIMPL;
    return m_player->put_URL(url);
}

LRESULT PluginPlayer::ProcessWindowMessage(const Message& message) {
    if (message.id == WM_CREATE) {
        m_host.Create(Handle());
        if (Failed(m_host.AttachControl(m_player))) return kRefuseCreation;
    }
    if (message.id == WM_SIZE) ui::MoveWindow(m_host.Handle(), ui::GetClientRect(Handle()));
    return Control::ProcessWindowMessage(message);
}

}  // namespace qel::media
