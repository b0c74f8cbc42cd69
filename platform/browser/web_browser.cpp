/*
 * Joins one WebView, which runs the page, to one PageObjects, which holds the controls that the
 * page embeds. The host's calls go down to the view, and the view answers through WebView::Client,
 * where page progress becomes events fired on m_events. Both parts are made on WM_CREATE and
 * dropped on WM_DESTROY, so Navigate2, write and SetUIHandler return E_UNEXPECTED outside that
 * span.
 */
#include "platform/browser/web_browser.h"

#include "platform/browser/outside.h"
#include "platform/browser/page_objects.h"
#include "platform/browser/web_view.h"
#include "platform/com/classes.h"
#include "platform/com/connection_point.h"
#include "platform/media/classes.h"
#include "platform/os/unicode.h"
#include "platform/ui/control.h"

namespace qel::browser {
namespace {

constexpr com::CLSID kBrowserClsid = com::Guid("{6C1D40B2-7E55-4A0F-9B38-D2A4E07F51C9}");
// Navigate2 posts this to its own window, so that the load and its events start from the message
// loop.
constexpr uint32_t WM_START_NAVIGATION = WM_USER;

// Decides which classes a page may embed, what shows before the first paint and whether a new view
// takes the focus.
enum class Role { InsideControl, Container };

// The browser is its own document too: what the document's interfaces set holds for the view.
class WebBrowser
    : public com::Extends<ui::Control, IWebBrowser2, IHTMLDocument2, ICustomDoc, com::IConnectionPointContainer>,
      private WebView::Client {
public:
    explicit WebBrowser(Role role) : Extends(kBrowserClsid), m_role(role) {}

    HRESULT Navigate2(const com::BSTR& url) override {
        if (!m_view) return E_UNEXPECTED;
        if (url.empty()) return E_INVALIDARG;
        // Only the newest address is kept. After two quick calls the first message loads the
        // second address, and the second message finds nothing to do.
        m_nextUrl = url;
        PostMessage(Handle(), {.id = WM_START_NAVIGATION});
        return S_OK;
    }

    HRESULT get_Document(com::ComPtr<com::IUnknown>* document) override { return Give(document, this); }

    HRESULT write(const com::BSTR& html) override {
        if (!m_view) return E_UNEXPECTED;
        // An address still waiting for its message would otherwise replace this document a moment
        // later.
        m_nextUrl.reset();
        m_view->Write(WideToNarrow(html));
        return S_OK;
    }

    HRESULT SetUIHandler(IDocHostUIHandler* handler) override {
        if (!m_view) return E_UNEXPECTED;
        m_handler = handler;
        // Nothing of the former handler's answer may stay when the new handler is null or fills in
        // only a part.
        m_hostInfo = {};
        if (m_handler) m_handler->GetHostInfo(&m_hostInfo);
        // Flags of 0x28 hold 0x08 and 0x20: the first makes `scrolls` false here, the second
        // matters in AllowsNavigation.
        const bool scrolls = (m_hostInfo.flags & DOCHOSTUIFLAG_SCROLL_NO) == 0;
        m_view->SetStyleSheet((scrolls ? "" : "html { overflow: hidden !important; }") +
                              WideToNarrow(m_hostInfo.hostCss));
        return S_OK;
    }

    HRESULT FindConnectionPoint(const com::IID& events, com::ComPtr<com::IConnectionPoint>* point) override {
        return events == DWebBrowserEvents2::kIid ? Give(point, m_events) : CONNECT_E_NOCONNECTION;
    }

private:
    LRESULT ProcessWindowMessage(const Message& message) override {
        if (message.id == WM_CREATE) OnCreate();
        if (message.id == WM_DESTROY) OnDestroy();
        if (message.id == WM_START_NAVIGATION) StartNavigation();
        return Control::ProcessWindowMessage(message);
    }

    void OnCreate() {
        const auto allowsClass = [role = m_role](const com::CLSID& clsid) {
            return role == Role::Container || clsid == media::kPlayerClsid;
        };
        // Made before the view, whose events use m_objects without a check. External() reads
        // m_handler when it is called, so a handler set later is found too.
        m_objects.emplace(Handle(), PageObjects::Policy{allowsClass, [this] { return External(); }});
        m_view.emplace(Handle(), static_cast<Client&>(*this));
        if (m_role == Role::InsideControl) m_view->SetBlackBackground();  // no white flash over the video
        if (m_role == Role::Container) m_view->TakeFocus();
    }

    void OnDestroy() {
        m_objects.reset();
        m_view.reset();
        // A handler that holds the browser in turn would otherwise keep both alive.
        m_handler = nullptr;
    }

    void StartNavigation() {
        // Emptied before the sinks are asked, so that an address set from within BeforeNavigate2
        // stays for its own message.
        const auto url = std::exchange(m_nextUrl, std::nullopt);
        if (url && SinksAllow(*url)) m_view->Load(WideToNarrow(*url));
    }

    bool SinksAllow(const com::BSTR& url) {
        // The sinks share this one flag, so a later one can overrule an earlier one. Without sinks
        // the navigation goes ahead.
        bool cancel = false;
        m_events->Fire(&DWebBrowserEvents2::BeforeNavigate2, url, cancel);
        return !cancel;
    }

    com::ComPtr<com::IDispatch> External() const {
        com::ComPtr<com::IDispatch> external;
        if (m_handler) m_handler->GetExternal(&external);
        return external;
    }

    bool AllowsNavigation(const std::string& url, bool isLinkClick) override {
        // The sinks come first, so a link that they cancel isn't opened outside either. With
        // DOCHOSTUIFLAG_OPENNEWWIN a clicked link leaves for OpenOutside, while a navigation by
        // script stays in this view.
        if (!SinksAllow(NarrowToWide(url))) return false;
        if (!isLinkClick || (m_hostInfo.flags & DOCHOSTUIFLAG_OPENNEWWIN) == 0) return true;
        OpenOutside(url);
        return false;
    }

    void OnPageFailed(const std::string& url, const std::string& reason) override {
        // An address that waits in m_nextUrl will replace the failed page anyway, so its failure
        // is kept quiet.
        if (!m_nextUrl) m_events->Fire(&DWebBrowserEvents2::NavigateError, NarrowToWide(url), NarrowToWide(reason));
    }

    // Only S_OK suppresses the menu; a handler that fails leaves it on.
    bool AllowsContextMenu() override { return !m_handler || m_handler->ShowContextMenu() != S_OK; }
    void OnPageGone() override { m_objects->Clear(); }
    void OnPageCommitted() override { m_events->Fire(&DWebBrowserEvents2::NavigateComplete2); }
    void OnPageLoaded() override { m_events->Fire(&DWebBrowserEvents2::DocumentComplete); }
    void OnTitle(const std::string& title) override {
        m_events->Fire(&DWebBrowserEvents2::TitleChange, NarrowToWide(title));
    }
    std::string OnBridgeRequest(std::string_view request) override { return m_objects->Serve(request); }

    const Role m_role;
    const com::ComPtr<com::ConnectionPoint<DWebBrowserEvents2>> m_events =
        com::Make<com::ConnectionPoint<DWebBrowserEvents2>>();
    com::ComPtr<IDocHostUIHandler> m_handler;
    DOCHOSTUIINFO m_hostInfo;
    std::optional<com::BSTR> m_nextUrl;  // until WM_START_NAVIGATION
    // Both exist while the window does.
    std::optional<WebView> m_view;
    std::optional<PageObjects> m_objects;
};

}  // namespace

void RegisterClasses() {
    media::RegisterClasses();
    com::RegisterClass(
        kBrowserClsid, [] { return com::Make<WebBrowser>(Role::InsideControl); }, kBrowserClass);
}

// Made directly, because the registered maker gives the InsideControl role. The classes are
// registered all the same, for the pages to embed.
com::ComPtr<com::IUnknown> MakeContainerBrowser() {
    RegisterClasses();
    return com::Make<WebBrowser>(Role::Container);
}

}  // namespace qel::browser
