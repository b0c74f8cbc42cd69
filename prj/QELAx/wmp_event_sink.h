// Turns the few events of the media player that matter into messages to the control's window. The control's thread
// only.
#pragma once

#include "platform/com/object.h"
#include "platform/media/player_interfaces.h"
#include "platform/os/window.h"

namespace qel::control {

class CWmpEventSink : public com::Object<media::IWMPEvents, media::_WMPOCXEvents> {
public:
    // `context` is the lParam of the messages that have one.
    CWmpEventSink(HWND target, HWND context, com::ComPtr<media::IWMPError> error);

    void OpenStateChange(int32_t newState) override;
    void PlayStateChange(int32_t newState) override;
    void Buffering(bool start) override;
    void MediaError(const com::ComPtr<com::IUnknown>& media) override;
    void DoubleClick(int16_t button, int16_t shiftState, int32_t x, int32_t y) override;
    void KeyPress(int16_t key) override;
    void MouseDown(int16_t button, int16_t shiftState, int32_t x, int32_t y) override;

    // An event with the wrong number or types of arguments is refused; one that isn't listed above is ignored.
    HRESULT Invoke(com::DISPID id, com::InvokeKind kind, const com::DISPPARAMS* parameters,
                   com::VARIANT* result) override;

private:
    void SendWithContext(uint32_t id, WPARAM wParam) const;

    bool m_bufferingDone = false;
    const HWND m_target;
    const HWND m_context;
    const com::ComPtr<media::IWMPError> m_error;
};

}  // namespace qel::control
