// The interfaces and events of the media player object. Main-loop thread only.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/media/player_states.h"

namespace qel::media {

inline constexpr int32_t kFullVolume = 100;

struct IWMPSettings : virtual com::IUnknown {
    static constexpr com::IID kIid = com::InterfaceId("IWMPSettings");

    virtual HRESULT get_volume(int32_t* volume) = 0;
    // A value beyond 0 or kFullVolume counts as that limit.
    virtual HRESULT put_volume(int32_t volume) = 0;
    virtual HRESULT get_mute(bool* mute) = 0;
    virtual HRESULT put_mute(bool mute) = 0;
    // The one mode is "loop".
    virtual HRESULT setMode(const com::BSTR& mode, bool value) = 0;
    virtual HRESULT put_playCount(int32_t count) = 0;
};

struct IWMPControls : virtual com::IUnknown {
    static constexpr com::IID kIid = com::InterfaceId("IWMPControls");

    // `command` is "play" or "pause".
    virtual HRESULT get_isAvailable(const com::BSTR& command, bool* available) = 0;
    virtual HRESULT play() = 0;
    virtual HRESULT pause() = 0;
};

struct IWMPNetwork : virtual com::IUnknown {
    static constexpr com::IID kIid = com::InterfaceId("IWMPNetwork");

    // How long the player gathers further data once it has the first picture.
    virtual HRESULT put_bufferingTime(int32_t milliseconds) = 0;
};

// Has nothing to ask: the reason of a media error goes to the log.
struct IWMPError : virtual com::IUnknown {
    static constexpr com::IID kIid = com::InterfaceId("IWMPError");
};

struct IWMPPlayer : virtual com::IDispatch {
    static constexpr com::IID kIid = com::InterfaceId("IWMPPlayer");
    using Base = com::IDispatch;

    // Ends playing and full screen. The URL stays, for IWMPControls::play().
    virtual HRESULT close() = 0;
    virtual HRESULT get_URL(com::BSTR* url) = 0;
    // Media or an ASX playlist, over http or https. It starts by itself; what goes wrong shows as MediaError.
    virtual HRESULT put_URL(const com::BSTR& url) = 0;
    virtual HRESULT get_playState(int32_t* state) = 0;
    virtual HRESULT get_controls(com::ComPtr<IWMPControls>* controls) = 0;
    virtual HRESULT get_settings(com::ComPtr<IWMPSettings>* settings) = 0;
    virtual HRESULT get_network(com::ComPtr<IWMPNetwork>* network) = 0;
    virtual HRESULT get_error(com::ComPtr<IWMPError>* error) = 0;
    // The player has neither buttons nor a menu, so anything but "none" and false gives E_NOTIMPL.
    virtual HRESULT put_uiMode(const com::BSTR& mode) = 0;
    virtual HRESULT put_enableContextMenu(bool enable) = 0;
    virtual HRESULT get_fullScreen(bool* fullScreen) = 0;
    virtual HRESULT put_fullScreen(bool fullScreen) = 0;
};

struct IWMPPlayer2 : virtual IWMPPlayer {
    static constexpr com::IID kIid = com::InterfaceId("IWMPPlayer2");
    using Base = IWMPPlayer;

    // Either way the picture is drawn into the host's window, so siblings can lie over it.
    virtual HRESULT put_windowlessVideo(bool windowless) = 0;
    // Whether a small picture grows to the window's size. It always keeps its shape.
    virtual HRESULT put_stretchToFit(bool stretch) = 0;
};

inline constexpr int16_t kLeftButton = 1;
inline constexpr int16_t kRightButton = 2;
inline constexpr int16_t kMiddleButton = 4;

// Events come from the main loop, never from inside a call on the player, and those of a URL end when it is closed or
// replaced. Buffering(false) comes before each PlayStateChange to Playing that follows a wait for data.
struct IWMPEvents : virtual com::IUnknown {
    static constexpr com::IID kIid = com::Guid("{19A6627B-DA9E-47C1-BB23-00B5E668236A}");

    virtual void OpenStateChange(int32_t newState) = 0;
    virtual void PlayStateChange(int32_t newState) = 0;
    virtual void Buffering(bool start) = 0;
    virtual void MediaError(const com::ComPtr<com::IUnknown>& media) = 0;
    virtual void DoubleClick(int16_t button, int16_t shiftState, int32_t x, int32_t y) = 0;
    virtual void KeyPress(int16_t key) = 0;
    virtual void MouseDown(int16_t button, int16_t shiftState, int32_t x, int32_t y) = 0;
};

// The same events by number.
struct _WMPOCXEvents : virtual com::IDispatch {
    static constexpr com::IID kIid = com::Guid("{6BF52A51-394A-11D3-B153-00C04F79FAA6}");
    using Base = com::IDispatch;

    static constexpr com::DISPID kOpenStateChange = 5001;
    static constexpr com::DISPID kPlayStateChange = 5101;
    static constexpr com::DISPID kBuffering = 5402;
    static constexpr com::DISPID kMediaError = 5821;
    static constexpr com::DISPID kDoubleClick = 6506;
    static constexpr com::DISPID kKeyPress = 6508;
    static constexpr com::DISPID kMouseDown = 6510;
};

}  // namespace qel::media
