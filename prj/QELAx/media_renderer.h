// What plays a URL in a child window of the control, and the messages by which it reports. The control's thread only.
#pragma once

#include <memory>
#include <string_view>

#include "platform/com/hresult.h"
#include "platform/media/player_states.h"
#include "platform/os/window.h"

namespace qel::control {

// These are sent to the parent window from the main loop, never from inside a call on the renderer. The handler may
// call the renderer, and may destroy it.
inline constexpr uint32_t WM_WMP_PLAYSTATE = 0x1406;   // wParam: a PlayReport; lParam: the renderer's window
inline constexpr uint32_t WM_WMP_OPENSTATE = 0x1407;   // wParam: a media::OpenState; lParam: the renderer's window
inline constexpr uint32_t WM_WMP_DBLCLICK = 0x1408;    // wParam: WM_LBUTTONDBLCLK; lParam: the renderer's window
inline constexpr uint32_t WM_WMP_MEDIAERROR = 0x1409;  // no arguments

inline constexpr WPARAM WM_LBUTTONDBLCLK = 0x0203;

// The state in the high word, the flag in the low one.
struct PlayReport {
    media::PlayState state = media::PlayState::Undefined;
    bool bufferingDone = false;

    static constexpr PlayReport Unpack(WPARAM word) {
        return {media::PlayState(uint16_t(word >> 16)), uint16_t(word) != 0};
    }
    constexpr WPARAM Pack() const { return WPARAM(state) << 16 | WPARAM(bufferingDone); }
};

// Without a window the commands give E_FAIL and the questions 0 or false.
class IMediaRenderer {
public:
    virtual ~IMediaRenderer() = default;

    // The window is empty until it is moved. `HWND{}` on failure.
    virtual HWND Create(HWND parent) = 0;
    virtual bool Destroy() = 0;
    // From 0 to 100.
    virtual int32_t GetVolume() = 0;
    virtual HRESULT SetVolume(int32_t volume) = 0;
    virtual HWND GetWindow() = 0;
    virtual HRESULT Mute() = 0;
    virtual HRESULT Unmute() = 0;
    virtual bool IsMuted() = 0;
    // Takes the place of whatever plays. It doesn't wait for the server: a dead URL shows as a media error.
    virtual HRESULT Play(std::string_view url) = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Resume() = 0;
    virtual HRESULT Stop() = 0;
    // Opens the last URL anew.
    virtual HRESULT Refresh() = 0;
    virtual bool IsPlaying() = 0;
    virtual HRESULT SetFullScreen(bool fullScreen) = 0;
    virtual bool IsFullScreen() = 0;
    virtual HRESULT SetMode(const char* name, bool value) = 0;
    virtual HRESULT SetPlayCount(int32_t count) = 0;
};

enum class RendererKind { Vlc = 1, Wmp = 2 };

// Null for any other kind.
std::unique_ptr<IMediaRenderer> MakeRenderer(RendererKind kind);

}  // namespace qel::control
