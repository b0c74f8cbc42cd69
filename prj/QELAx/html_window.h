// A plain browser in a child window of the control: the cover over the video, and the status bar. It has a black
// background and no border, scroll bars or context menu. Main-loop thread only.
#pragma once

#include "platform/com/connection_point.h"
#include "platform/ui/host_window.h"

namespace qel::control {

class CHtmlWindow : public ui::ScreenWindow {
public:
    ~CHtmlWindow() override;

    // `homePage` is where the welcome page leads. The window is visible, and blank.
    HWND Create(HWND parent, const Rect& rect, std::string homePage);

    // From now until a navigation fails, the window keeps the page that Navigate() asked for, and every other address
    // opens in the desktop's browser.
    void OpenLinksOutside() { m_openLinksOutside = true; }

    // Each gives E_FAIL when there is no browser.
    HRESULT Navigate(const std::string& url);
    HRESULT WriteHtml(std::string_view html);
    // Writes a page of one link.
    HRESULT SetStatusText(std::string_view link, std::string_view text);
    // SetStatusText() with the home page and "Welcome to Qel networks".
    HRESULT ShowWelcomePage();

protected:
    LRESULT ProcessWindowMessage(const Message& message) override;

private:
    class EventSink;

    HRESULT OnCreate();
    HRESULT InstallUIHandler();
    void OnBeforeNavigate2(const std::string& url, bool& cancel) const;
    void OnNavigateError();

    ui::HostWindow m_host;
    com::Connection m_events;
    std::string m_homePage;
    std::string m_currentUrl;  // of the last navigation that this window asked for itself
    bool m_openLinksOutside = false;
};

// Opens an http or https address in the desktop's browser; E_FAIL for any other, or when no browser can be started.
// That browser takes nothing but an address, so a body to post gives E_NOTIMPL.
HRESULT OpenBrowserWithPost(const std::string& url, std::string_view postData);

}  // namespace qel::control
