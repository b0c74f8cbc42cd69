// WebKit behind a few calls and events: one view that fills a window. It keeps nothing on disk and downloads nothing.
// Main-loop thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <string>

#include "platform/ui/toolkit.h"

namespace qel::browser {

class WebView {
public:
    // An event may load another page, but must not destroy the view.
    class Client {
    public:
        virtual ~Client() = default;

        // Asked about what the page or the user starts, not about Load() and Write().
        virtual bool AllowsNavigation(const std::string& url, bool isLinkClick) = 0;
        virtual bool AllowsContextMenu() = 0;
        virtual void OnPageGone() = 0;
        virtual void OnPageCommitted() = 0;
        virtual void OnPageLoaded() = 0;
        virtual void OnPageFailed(const std::string& url, const std::string& reason) = 0;
        virtual void OnTitle(const std::string& title) = 0;
        virtual std::string OnBridgeRequest(std::string_view request) = 0;
    };

    WebView(HWND window, Client& client);
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;
    ~WebView();

    void Load(const std::string& url);
    void Write(const std::string& html);
    // For this page and all later ones. The page's own style goes before it.
    void SetStyleSheet(const std::string& css);
    // What shows until a page has painted; white at first.
    void SetBlackBackground();
    void TakeFocus() { gtk_widget_grab_focus(m_widget.get()); }

private:
    WebKitWebView* View() const { return WEBKIT_WEB_VIEW(m_widget.get()); }
    void InstallBridge();

    gboolean OnDecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    bool AllowsAction(WebKitNavigationAction* action);
    bool AllowsResponse(WebKitResponsePolicyDecision* decision);
    GtkWidget* OnNewWindow(WebKitNavigationAction* action);
    void OnLoadChanged(WebKitLoadEvent event);
    gboolean OnLoadFailed(WebKitLoadEvent event, char* url, GError* error);
    void OnProcessEnded(WebKitWebProcessTerminationReason reason);
    void OnTitleChanged(GParamSpec* property);
    gboolean OnContextMenu(WebKitContextMenu* menu, GdkEvent* event, WebKitHitTestResult* hit);
    gboolean OnScriptDialog(WebKitScriptDialog* dialog);
    bool ReportFailure(const std::string& url, const std::string& reason);

    Client& m_client;
    const std::string m_password;
    ui::Widget m_widget;
    std::string m_styleSheet;
    // What Load() and Write() asked for and the page's process hasn't yet come back about, oldest first.
    std::deque<std::string> m_requested;
};

}  // namespace qel::browser
