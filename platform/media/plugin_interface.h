// The interface of the plug-in: the media player with fewer controls and no events. Main-loop thread only.
#pragma once

#include "platform/com/variant.h"

namespace qel::media {

struct IVLCControl : virtual com::IUnknown {
    static constexpr com::IID kIid = com::Guid("{C2FA41D0-B113-476E-AC8C-9BD14999C1C1}");

    static constexpr int32_t kAppendAndGo = 12;
    static constexpr int32_t kAtEnd = -666;
    // Its volume runs from 0 to 200.
    static constexpr int32_t kVolumeScale = 2;

    virtual HRESULT play() = 0;
    virtual HRESULT pause() = 0;
    virtual HRESULT stop() = 0;
    virtual HRESULT get_Playing(bool* playing) = 0;
    // Switches to full screen, or back.
    virtual HRESULT fullscreen() = 0;
    // The user can leave full screen, so only the plug-in knows which way fullscreen() would switch.
    virtual HRESULT get_FullScreen(bool* fullScreen) = 0;
    virtual HRESULT get_Volume(int32_t* volume) = 0;
    virtual HRESULT put_Volume(int32_t volume) = 0;
    virtual HRESULT toggleMute() = 0;
    // It keeps no list of targets, so options, and anything but kAppendAndGo and kAtEnd, give E_NOTIMPL.
    virtual HRESULT addTarget(const com::BSTR& url, const com::VARIANT& options, int32_t mode, int32_t position) = 0;
};

}  // namespace qel::media
