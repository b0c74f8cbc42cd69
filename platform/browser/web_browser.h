// The browser object: a control that shows web pages and hosts the controls that they embed. Main-loop thread only.
#pragma once

#include "platform/com/dispatch.h"

namespace qel::browser {

inline constexpr std::string_view kBrowserClass = "Shell.Explorer";

// Makes kBrowserClass known. It is for pages inside a control: they can embed the media player and no other class.
void RegisterClasses();

// The browser of a container, whose pages can embed every registered class that is safe for them.
com::ComPtr<com::IUnknown> MakeContainerBrowser();

struct IWebBrowser2 : virtual com::IUnknown {
    static constexpr com::IID kIid = com::InterfaceId("IWebBrowser2");

    // Takes the place of any navigation under way. Its events, BeforeNavigate2 too, come after this has returned.
    virtual HRESULT Navigate2(const com::BSTR& url) = 0;
    virtual HRESULT get_Document(com::ComPtr<com::IUnknown>* document) = 0;
};

// A sink overrides the events that it cares about.
struct DWebBrowserEvents2 : virtual com::IUnknown {
    static constexpr com::IID kIid = com::InterfaceId("DWebBrowserEvents2");

    // For the page and its frames, whoever asked; not for redirects, nor for a written document.
    virtual void BeforeNavigate2(const com::BSTR& /*url*/, bool& /*cancel*/) {}
    virtual void NavigateComplete2() {}
    virtual void DocumentComplete() {}
    // The page can't be had, or its server answered with an error status. Unless the sink navigates or writes, the
    // browser or the server shows an error page.
    virtual void NavigateError(const com::BSTR& /*url*/, const com::BSTR& /*reason*/) {}
    virtual void TitleChange(const com::BSTR& /*title*/) {}
};

struct IHTMLDocument2 : virtual com::IUnknown {
    static constexpr com::IID kIid = com::InterfaceId("IHTMLDocument2");

    // Replaces the whole document, and ends any navigation under way.
    virtual HRESULT write(const com::BSTR& html) = 0;
};

inline constexpr uint32_t DOCHOSTUIFLAG_NO3DBORDER = 0x04;  // pages never have one here
inline constexpr uint32_t DOCHOSTUIFLAG_SCROLL_NO = 0x08;
inline constexpr uint32_t DOCHOSTUIFLAG_OPENNEWWIN = 0x20;  // a clicked link opens in the desktop's browser

struct DOCHOSTUIINFO {
    uint32_t flags = 0;
    com::BSTR hostCss;  // the page's own style goes before it
};

// How the browser's host wants pages to look and behave.
struct IDocHostUIHandler : virtual com::IUnknown {
    static constexpr com::IID kIid = com::InterfaceId("IDocHostUIHandler");

    virtual HRESULT GetHostInfo(DOCHOSTUIINFO* info) = 0;
    // S_OK keeps the browser from showing its own.
    virtual HRESULT ShowContextMenu() = 0;
    // The page's window.external.
    virtual HRESULT GetExternal(com::ComPtr<com::IDispatch>* external) = 0;
};

struct ICustomDoc : virtual com::IUnknown {
    static constexpr com::IID kIid = com::InterfaceId("ICustomDoc");

    // The handler also serves later documents, until another is set.
    virtual HRESULT SetUIHandler(IDocHostUIHandler* handler) = 0;
};

}  // namespace qel::browser
