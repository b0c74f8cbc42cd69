/*
 * Wraps one WebKitGTK view and turns its signals into calls on Client. Load() and Write() note
 * their addresses in m_requested, by which the policy and failure handlers tell the program's own
 * requests from those of the page. For the bridge, a script injected into the page is given a
 * random password; a prompt dialog with that password as its message is a request, and the answer
 * goes back as the prompt's text.
 */
#include "platform/browser/web_view.h"

#include <fmt/core.h>

#include "platform/browser/outside.h"
#include "platform/os/hex.h"
#include "platform/os/random.h"

namespace qel::browser {
namespace {

// The base address of a written document, and so the entry that Write() leaves in m_requested.
constexpr const char* kBlankPage = "about:blank";
// HTTP counts 400 to 499 as the client's errors and 500 to 599 as the server's.
constexpr unsigned kFirstErrorStatus = 400;

// The included text must be a string literal with a single function expression, since
// InstallBridge puts it in parentheses and calls it.
constexpr std::string_view kBridgeScript =
#include "bridge.js.inc"
    ;

// An element that has got its control is an empty box, of the control's extent unless the page sizes it.
constexpr std::string_view kHostedStyle = R"(
    object[data-hosted] {
        display: inline-block;
        width: var(--extent-width);
        height: var(--extent-height);
        overflow: hidden !important;
        color: transparent !important;
    }
    object[data-hosted] > * { display: none !important; }
)";

// Gives 32 hex digits for 16 bytes. They need no escaping between the quotes of the injected
// script.
std::string NewPassword() {
    std::array<std::byte, 16> bytes;
    FillRandom(bytes);
    return BytesToHex(bytes);
}

// WebKit returns null for a title or an address that it doesn't have, and a std::string must not
// be built from null.
std::string TextOf(const char* text) {
    return text != nullptr ? text : "";
}

void RefuseDownload(WebKitWebContext* /*context*/, WebKitDownload* download, gpointer /*unused*/) {
    webkit_download_cancel(download);
}

// All views share one network process. It ends with this process; WebKit can't be taken down any earlier.
WebKitWebContext* SharedContext() {
    static WebKitWebContext* const context = [] {
        WebKitWebContext* made = webkit_web_context_new_ephemeral();
        // Without caches no page is kept alive after it was left, and no process after its view.
        webkit_web_context_set_cache_model(made, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
        g_signal_connect(made, "download-started", G_CALLBACK(RefuseDownload), nullptr);
        return made;
    }();
    return context;
}

}  // namespace

WebView::WebView(HWND window, Client& client)
    : m_client(client),
      m_password(NewPassword()),
      m_widget(ui::OwnWidget(webkit_web_view_new_with_context(SharedContext()))) {
    WebKitSettings* settings = webkit_web_view_get_settings(View());
    // A page brought back from this cache would keep its script state, though its controls went at
    // OnPageGone.
    webkit_settings_set_enable_page_cache(settings, FALSE);
    // Painting in software needs no graphics card, and lets other windows lie over the view.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    InstallBridge();
    // Puts kHostedStyle in place before the first page, even if no host style is ever set.
    SetStyleSheet("");

    ui::Connect<&WebView::OnDecidePolicy>(View(), "decide-policy", this);
    ui::Connect<&WebView::OnNewWindow>(View(), "create", this);
    ui::Connect<&WebView::OnLoadChanged>(View(), "load-changed", this);
    ui::Connect<&WebView::OnLoadFailed>(View(), "load-failed", this);
    ui::Connect<&WebView::OnProcessEnded>(View(), "web-process-terminated", this);
    ui::Connect<&WebView::OnTitleChanged>(View(), "notify::title", this);
    ui::Connect<&WebView::OnContextMenu>(View(), "context-menu", this);
    ui::Connect<&WebView::OnScriptDialog>(View(), "script-dialog", this);
    ui::SetWindowContent(window, m_widget.get());
}

// Closing the page ends its load, which nobody is left to hear about.
WebView::~WebView() {
    // The members, the widget among them, are destroyed after this body. A signal sent during that
    // would reach a half-destroyed view.
    g_signal_handlers_disconnect_by_data(View(), this);
}

void WebView::InstallBridge() {
    // The script is an argument and not part of the format, so its braces are left alone.
    const std::string source = fmt::format("({})('{}');", kBridgeScript, m_password);
    // The script runs before the page's own scripts, and only in the top frame; embedded frames
    // don't get the password from it.
    const std::unique_ptr<WebKitUserScript, DeleteWith<webkit_user_script_unref>> script(
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(View()), script.get());
}

void WebView::Load(const std::string& url) {
    webkit_web_view_load_uri(View(), url.c_str());
    // Read back only after the load call, which sets it. WebKit may add a slash after a bare host
    // name, for example, and AllowsAction compares whole strings.
    m_requested.push_back(TextOf(webkit_web_view_get_uri(View())));  // as WebKit spells it
}

void WebView::Write(const std::string& html) {
    webkit_web_view_load_html(View(), html.c_str(), kBlankPage);
    m_requested.emplace_back(kBlankPage);
}

void WebView::SetStyleSheet(const std::string& css) {
    const std::string whole = std::string(kHostedStyle) + css;
    // The new text is stored in the same step, so an unchanged sheet costs no restyling.
    if (std::exchange(m_styleSheet, whole) == whole) return;
    // At user level the page's rules win over the plain ones, which lets a page size its controls,
    // but lose to those marked `!important`.
    const std::unique_ptr<WebKitUserStyleSheet, DeleteWith<webkit_user_style_sheet_unref>> sheet(
        webkit_user_style_sheet_new(whole.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_STYLE_LEVEL_USER,
                                    nullptr, nullptr));
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(View());
    // Adding a sheet doesn't replace the one before, so the old text has to go first.
    webkit_user_content_manager_remove_all_style_sheets(content);
    webkit_user_content_manager_add_style_sheet(content, sheet.get());
}

void WebView::SetBlackBackground() {
    // The colours left out are 0, which with full alpha makes opaque black.
    const GdkRGBA black{.alpha = 1};
    webkit_web_view_set_background_color(View(), &black);
}

gboolean WebView::OnDecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    bool allowed = true;  // a new window is for OnNewWindow
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        allowed = AllowsAction(
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
    } else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        allowed = AllowsResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    }
    // Each decision is settled here, and TRUE keeps WebKit from deciding again. A new window that
    // is let through arrives at OnNewWindow.
    allowed ? webkit_policy_decision_use(decision) : webkit_policy_decision_ignore(decision);
    return TRUE;
}

bool WebView::AllowsAction(WebKitNavigationAction* action) {
    // A redirect continues a navigation that was already decided on.
    if (webkit_navigation_action_is_redirect(action)) return true;
    const std::string url = TextOf(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    if (const auto own = std::ranges::find(m_requested, url); own != m_requested.end()) {
        // Drops the older requests too, as this one has overtaken them. With A, B and C waiting, a
        // request for B leaves only C.
        m_requested.erase(m_requested.begin(), own + 1);
        return true;
    }
    const WebKitNavigationType cause = webkit_navigation_action_get_navigation_type(action);
    return m_client.AllowsNavigation(url, cause == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED);
}

bool WebView::AllowsResponse(WebKitResponsePolicyDecision* decision) {
    const bool canShow = webkit_response_policy_decision_is_mime_type_supported(decision);
    // For frames and other parts of a page only the type counts; their error statuses aren't
    // reported.
    if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return canShow;
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    const unsigned status = webkit_uri_response_get_status_code(response);
    if (status < kFirstErrorStatus) return canShow;
    // After a 404 the server's own error page shows if its type can be shown, unless the client
    // has already asked for another page.
    return !ReportFailure(TextOf(webkit_uri_response_get_uri(response)), fmt::format("HTTP status {}", status)) &&
           canShow;
}

// WebKit asks only when the user has clicked something.
GtkWidget* WebView::OnNewWindow(WebKitNavigationAction* action) {
    OpenOutside(TextOf(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action))));
    // Without a widget WebKit opens no window.
    return nullptr;
}

void WebView::OnLoadChanged(WebKitLoadEvent event) {
    if (event == WEBKIT_LOAD_COMMITTED) {
        // The old page's controls go before the client announces the new page.
        m_client.OnPageGone();
        m_client.OnPageCommitted();
    } else if (event == WEBKIT_LOAD_FINISHED) {
        // WebKit finishes a failed load with this event too, so it is no proof of success.
        m_client.OnPageLoaded();
    }
}

gboolean WebView::OnLoadFailed(WebKitLoadEvent /*event*/, char* url, GError* error) {
    // These are loads that another one replaced or that a policy decision here refused. An error
    // status that AllowsResponse has reported is thus not reported twice.
    const bool givenUp =
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    return givenUp || ReportFailure(TextOf(url), error->message);
}

// True when another page is on its way, so that no error page is needed.
bool WebView::ReportFailure(const std::string& url, const std::string& reason) {
    // If B was requested after A and still waits, a late failure of A is dropped. With an empty
    // queue the failure is reported, whoever started the load.
    if (!m_requested.empty() && m_requested.back() != url) return true;  // nobody waits for this one any more
    // Whatever is in the queue after OnPageFailed was therefore put there by a Load() or Write()
    // during that call.
    m_requested.clear();
    m_client.OnPageFailed(url, reason);
    return !m_requested.empty();
}

void WebView::OnProcessEnded(WebKitWebProcessTerminationReason /*reason*/) {
    // The ended process can't come back about these any more, and a stale entry would silence
    // later failures.
    m_requested.clear();
    m_client.OnPageGone();
}

void WebView::OnTitleChanged(GParamSpec* /*property*/) {
    m_client.OnTitle(TextOf(webkit_web_view_get_title(View())));
}

gboolean WebView::OnContextMenu(WebKitContextMenu* /*menu*/, GdkEvent* /*event*/, WebKitHitTestResult* /*hit*/) {
    // TRUE tells WebKit to show no menu, hence the negation.
    return !m_client.AllowsContextMenu();
}

gboolean WebView::OnScriptDialog(WebKitScriptDialog* dialog) {
    // The prompt functions below accept no other kind of dialog. FALSE leaves a dialog to WebKit's
    // usual handling.
    if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_PROMPT) return FALSE;
    if (TextOf(webkit_script_dialog_get_message(dialog)) != m_password) return FALSE;
    // The page's script stands still in its prompt call until this returns, which makes the bridge
    // synchronous.
    const std::string answer = m_client.OnBridgeRequest(TextOf(webkit_script_dialog_prompt_get_default_text(dialog)));
    webkit_script_dialog_prompt_set_text(dialog, answer.c_str());
    return TRUE;
}

}  // namespace qel::browser
