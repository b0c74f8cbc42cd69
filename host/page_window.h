// The container's one window: a browser that fills it, under the title of its page. Main-loop thread only.
#pragma once

#include "platform/com/connection_point.h"
#include "platform/ui/host_window.h"

namespace qel::host {

class PageWindow {
public:
    // Throws std::runtime_error when there is no display.
    explicit PageWindow(const std::string& url);

    bool IsOpen() const { return m_window.Handle() != HWND{}; }
    // Why the first page couldn't be shown. For later ones there is the browser's error page.
    const std::optional<std::string>& Failure() const { return m_failure; }

private:
    class EventSink;

    std::optional<std::string> m_failure;
    ui::HostWindow m_window;
    com::Connection m_events;
};

}  // namespace qel::host
