#include "host/page_window.h"

#include <stdexcept>

#include "platform/browser/web_browser.h"
#include "platform/os/unicode.h"

namespace qel::host {
namespace {

constexpr Size kWindowSize{1100, 780};
constexpr const char* kUntitled = "qelhost";

}  // namespace

class PageWindow::EventSink : public com::Object<browser::DWebBrowserEvents2> {
public:
    explicit EventSink(PageWindow& owner) : m_owner(owner) {}

    void NavigateComplete2() override { m_hasShownPage = true; }

    void NavigateError(const com::BSTR& url, const com::BSTR& reason) override {
        if (!m_hasShownPage) m_owner.m_failure = WideToNarrow(url + u" can't be shown: " + reason);
    }

    void TitleChange(const com::BSTR& title) override {
        ui::SetWindowTitle(m_owner.m_window.Handle(), title.empty() ? kUntitled : WideToNarrow(title));
    }

private:
    PageWindow& m_owner;
    bool m_hasShownPage = false;
};

PageWindow::PageWindow(const std::string& url) {
    if (m_window.CreateTopLevel(kUntitled, kWindowSize) == HWND{}) throw std::runtime_error("there is no display");
    if (Failed(m_window.AttachControl(browser::MakeContainerBrowser())))
        throw std::runtime_error("there is no browser");
    const auto browser = m_window.QueryControl<browser::IWebBrowser2>();
    m_events.Open(browser.Get(), browser::DWebBrowserEvents2::kIid, com::Make<EventSink>(*this).Get());
    browser->Navigate2(NarrowToWide(url));
}

}  // namespace qel::host
