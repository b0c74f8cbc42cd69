// A window that is filled by one control. When it goes, it destroys the control's window and then releases the control.
// Main-loop thread only.
#pragma once

#include "platform/com/unknown.h"
#include "platform/ui/screen_window.h"

namespace qel::ui {

class HostWindow : public ScreenWindow {
public:
    ~HostWindow() override;

    // Makes a control by its class id as text, or by its ProgID, and attaches it.
    HRESULT CreateControl(std::string_view className);
    // Gives the control its site and activates it in place. On failure the window hosts nothing.
    HRESULT AttachControl(com::ComPtr<com::IUnknown> control);

    template <typename Interface>
    com::ComPtr<Interface> QueryControl() const {
        return com::Query<Interface>(m_control);
    }

protected:
    LRESULT ProcessWindowMessage(const Message& message) override;

private:
    void FitControl() const;
    void ReleaseControl();

    com::ComPtr<com::IUnknown> m_control;
};

}  // namespace qel::ui
