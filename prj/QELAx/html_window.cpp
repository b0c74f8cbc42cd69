/*
 * Hosts a web browser control inside a window and decides where its links lead. Creation builds
 * the host, connects the event sink and loads a blank page; the browser's events then come back
 * through the sink to install the UI handler, to let a navigation pass or send it outside, and to
 * show the welcome page after an error. Two members steer this: m_currentUrl, the address this
 * window asked for, and m_openLinksOutside, which keeps other addresses out. Pages are written
 * straight into the loaded document, so writing needs one.
 */
#include "prj/QELAx/html_window.h"

#include <fmt/core.h>

#include "common/xml.h"
#include "platform/browser/outside.h"
#include "platform/browser/web_browser.h"
#include "platform/os/unicode.h"

namespace qel::control {
namespace {

constexpr std::string_view kWelcomeText = "Welcome to Qel networks";

// Plain pages on black. As window.external it has no names, so a script that calls it fails.
class CHtmlUIHandler : public com::Object<com::IDispatch, browser::IDocHostUIHandler> {
public:
    explicit CHtmlUIHandler(bool openNewWindow) : m_openNewWindow(openNewWindow) {}

    HRESULT GetHostInfo(browser::DOCHOSTUIINFO* info) override {
        // The choice is fixed when the handler is made, so a change of m_openLinksOutside shows
        // only after InstallUIHandler() has put in a new one.
        const uint32_t flags = browser::DOCHOSTUIFLAG_NO3DBORDER | browser::DOCHOSTUIFLAG_SCROLL_NO |
                               (m_openNewWindow ? browser::DOCHOSTUIFLAG_OPENNEWWIN : 0);
        return Give(info, browser::DOCHOSTUIINFO{flags, u"BODY {background-color:#000000}"});
    }

    HRESULT ShowContextMenu() override { return S_OK; }
    HRESULT GetExternal(com::ComPtr<com::IDispatch>* external) override { return Give(external, this); }

    HRESULT Invoke(com::DISPID /*id*/, com::InvokeKind /*kind*/, const com::DISPPARAMS* /*parameters*/,
                   com::VARIANT* /*result*/) override {
        return S_OK;
    }

private:
    bool m_openNewWindow;
};

template <typename Interface>
com::ComPtr<Interface> QueryDocument(const ui::HostWindow& host) {
    // Asked for afresh on each call, because a navigation can replace the document. Callers must
    // test the result for null.
    com::ComPtr<com::IUnknown> document;
    if (const auto browser = host.QueryControl<browser::IWebBrowser2>()) browser->get_Document(&document);
    return com::Query<Interface>(document);
}

std::string OneLinkPage(std::string_view link, std::string_view text) {
    return fmt::format(
        R"(<html><head><style type="text/css">{0})"
        R"(a:visited {{font-size:9pt; color:#009CE6; text-decoration: none;}}{0})"
        R"(a:hover {{font-size:9pt; color:#009CE6; text-decoration: underline;}}{0})"
        R"(a {{font-size: 9pt; color: #009CE6; text-decoration: none;}}</style></head>{0})"
        R"(<body leftmargin=2 topmargin=2 scroll=no oncontextmenu="return false"{0})"
        R"(onselectstart="return false" onmousedown="return false" onmouseup="return false" bgcolor="#030303"{0})"
        R"(style="font-family:Tahoma; font-size:9pt; color:#009CE6">)"
        R"(<a href="{1}{2}" target="window_name">{3}</a></body></html>)",
        std::string(10, '\t'), link.find("http") == std::string_view::npos ? "http://" : "", XmlEscape(link),
        XmlEscape(text));
}

}  // namespace

// Holds a plain reference to the window, so the connection must be closed before the window goes;
// WM_DESTROY does that.
class CHtmlWindow::EventSink : public com::Object<browser::DWebBrowserEvents2> {
public:
    explicit EventSink(CHtmlWindow& window) : m_window(window) {}

    void BeforeNavigate2(const com::BSTR& url, bool& cancel) override {
        m_window.OnBeforeNavigate2(WideToNarrow(url), cancel);
    }
    void NavigateComplete2() override { m_window.InstallUIHandler(); }
    void DocumentComplete() override { m_window.InstallUIHandler(); }
    void NavigateError(const com::BSTR& /*url*/, const com::BSTR& /*reason*/) override { m_window.OnNavigateError(); }

private:
    CHtmlWindow& m_window;
};

CHtmlWindow::~CHtmlWindow() {
    // Done here and not left to the base class, since by then this class's members would be gone
    // and virtual calls would no longer reach it.
    Destroy();
}

HWND CHtmlWindow::Create(HWND parent, const Rect& rect, std::string homePage) {
    m_homePage = std::move(homePage);
    return ScreenWindow::Create(parent, rect);
}

LRESULT CHtmlWindow::ProcessWindowMessage(const Message& message) {
    switch (message.id) {
        case WM_CREATE: return OnCreate();  // without a browser the window still comes, and stays empty
        case WM_SIZE: ui::MoveWindow(m_host.Handle(), ui::GetClientRect(Handle())); return 0;
        case WM_DESTROY: m_events.Close(); return 0;
        default: return ScreenWindow::ProcessWindowMessage(message);
    }
}

HRESULT CHtmlWindow::OnCreate() {
    browser::RegisterClasses();
    m_host.Create(Handle());
    m_host.CreateControl(browser::kBrowserClass);
    const auto browser = m_host.QueryControl<browser::IWebBrowser2>();
    if (!browser) return E_FAIL;
    // Connected before the first navigation, so that the sink is there for its events.
    m_events.Open(browser.Get(), browser::DWebBrowserEvents2::kIid, com::Make<EventSink>(*this).Get());
    browser->Navigate2(u"about:blank");
    // The result is ignored: if there is no document yet, the sink repeats this when the
    // navigation completes.
    InstallUIHandler();
    m_openLinksOutside = false;
    return S_OK;
}

HRESULT CHtmlWindow::Navigate(const std::string& url) {
    const auto browser = m_host.QueryControl<browser::IWebBrowser2>();
    const com::BSTR wide = NarrowToWide(url);
    if (!browser || Failed(browser->Navigate2(wide))) return E_FAIL;
    m_currentUrl = WideToNarrow(wide);  // as the browser will report it, should `url` not be well-formed
    return S_OK;
}

HRESULT CHtmlWindow::WriteHtml(std::string_view html) {
    const auto document = QueryDocument<browser::IHTMLDocument2>(m_host);
    return document && Succeeded(document->write(NarrowToWide(html))) ? S_OK : E_FAIL;
}

HRESULT CHtmlWindow::SetStatusText(std::string_view link, std::string_view text) {
    return WriteHtml(OneLinkPage(link, text));
}

HRESULT CHtmlWindow::ShowWelcomePage() {
    return SetStatusText(m_homePage, kWelcomeText);
}

HRESULT CHtmlWindow::InstallUIHandler() {
    const auto document = QueryDocument<browser::ICustomDoc>(m_host);
    return document ? document->SetUIHandler(com::Make<CHtmlUIHandler>(m_openLinksOutside).Get()) : E_FAIL;
}

// With links going outside, only m_currentUrl may load here. Any other address is cancelled even
// when the outside browser can't be started, so the window keeps its page.
void CHtmlWindow::OnBeforeNavigate2(const std::string& url, bool& cancel) const {
    if (!m_openLinksOutside || url == m_currentUrl) return;
    OpenBrowserWithPost(url, "");
    cancel = true;
}

void CHtmlWindow::OnNavigateError() {
    ShowWelcomePage();
    // With the address forgotten and the flag down, later links load in this window until
    // OpenLinksOutside() is called again.
    m_currentUrl.clear();
    m_openLinksOutside = false;
}

HRESULT OpenBrowserWithPost(const std::string& url, std::string_view postData) {
    return postData.empty() ? browser::OpenOutside(url) : E_NOTIMPL;
}

}  // namespace qel::control
