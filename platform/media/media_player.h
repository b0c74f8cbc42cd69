// The media player object: its settings, its state and its events around the playlist that it runs. It plays only while
// it has a window. Main-loop thread only.
#pragma once

#include "platform/com/connection_point.h"
#include "platform/media/player_interfaces.h"
#include "platform/media/progress.h"
#include "platform/ui/control.h"

namespace qel::media {

// Incomplete here, so the destructor is defined in the source file, where the unique_ptr members
// can delete them.
class PlaylistRun;
class VideoArea;
struct MousePress;

extern const com::TypeInfo kPlayerType;

class MediaPlayer : public com::Extends<ui::Control, IWMPPlayer2, IWMPSettings, IWMPControls, IWMPNetwork, IWMPError,
                                        com::IConnectionPointContainer>,
                    public com::Dispatches<kPlayerType> {
public:
    MediaPlayer();
    ~MediaPlayer() override;

    HRESULT close() override;
    HRESULT get_URL(com::BSTR* url) override { return Give(url, m_url); }
    HRESULT put_URL(const com::BSTR& url) override;
    HRESULT get_playState(int32_t* state) override { return Give(state, int32_t(m_state)); }
    // Controls, settings, network and error are further faces of this one object, so these getters
    // hand out the player itself and no separate object has to be kept in step with it.
    HRESULT get_controls(com::ComPtr<IWMPControls>* controls) override { return Give(controls, this); }
    HRESULT get_settings(com::ComPtr<IWMPSettings>* settings) override { return Give(settings, this); }
    HRESULT get_network(com::ComPtr<IWMPNetwork>* network) override { return Give(network, this); }
    HRESULT get_error(com::ComPtr<IWMPError>* error) override { return Give(error, this); }
    HRESULT put_uiMode(const com::BSTR& mode) override;
    HRESULT put_enableContextMenu(bool enable) override { return enable ? E_NOTIMPL : S_OK; }
    HRESULT get_fullScreen(bool* fullScreen) override;
    HRESULT put_fullScreen(bool fullScreen) override;
    HRESULT put_windowlessVideo(bool /*windowless*/) override { return S_OK; }
    // Like the other values in m_conditions, this reaches the run with the next tick, when Advance
    // makes a new copy.
    HRESULT put_stretchToFit(bool stretch) override { return Give(&m_conditions.stretched, stretch); }

    HRESULT get_volume(int32_t* volume) override;
    HRESULT put_volume(int32_t volume) override;
    HRESULT get_mute(bool* mute) override { return Give(mute, m_conditions.muted); }
    HRESULT put_mute(bool mute) override { return Give(&m_conditions.muted, mute); }
    HRESULT setMode(const com::BSTR& mode, bool value) override;
    HRESULT put_playCount(int32_t count) override;

    HRESULT get_isAvailable(const com::BSTR& command, bool* available) override;
    HRESULT play() override;
    HRESULT pause() override;

    HRESULT put_bufferingTime(int32_t milliseconds) override;
    HRESULT FindConnectionPoint(const com::IID& events, com::ComPtr<com::IConnectionPoint>* point) override;

protected:
    LRESULT ProcessWindowMessage(const Message& message) override;

private:
    LRESULT OnCreate();
    void OnMouse(const MousePress& press);

    // Starts the URL afresh, with a new generation and a play count of zero. StartRun alone serves
    // a repeat and keeps both.
    void Open();
    void StartRun();
    void EndRun();
    void Advance();
    void Report(Progress progress);
    void Conclude(Progress outcome);
    void SetState(PlayState state);

    template <typename Event, typename... Arguments>
    void Raise(Event event, Arguments... arguments);
    void Deliver(const Message& message);

    com::BSTR m_url;
    bool m_autoStart = true;
    bool m_loops = false;
    int32_t m_playCount = 1;
    // The lasting settings and the paused flag. The time and the effect of full screen are filled
    // into a copy at each tick.
    Conditions m_conditions;

    PlayState m_state = PlayState::Undefined;
    // While it is empty, the next Report counts as a change whatever the progress.
    std::optional<Progress> m_progress;  // as last reported
    // Runs that have finished without failure since Open.
    int64_t m_timesPlayed = 0;
    WPARAM m_generation = 0;  // tells the waiting events of an earlier URL from this one's

    const com::ComPtr<com::ConnectionPoint<IWMPEvents>> m_events = com::Make<com::ConnectionPoint<IWMPEvents>>();
    // Null before WM_CREATE and after WM_DESTROY, and with it null no run is started.
    std::unique_ptr<VideoArea> m_area;
    // Declared after m_area so that it is destroyed first, as the entries it plays hold references
    // to the area.
    std::unique_ptr<PlaylistRun> m_run;
};

}  // namespace qel::media
