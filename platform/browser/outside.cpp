/*
 * Lower-cases the address's scheme, looks up the desktop's handler for it and launches that with
 * the address.
 */
#include "platform/browser/outside.h"

#include "platform/os/text.h"
#include "platform/ui/toolkit.h"

namespace qel::browser {

HRESULT OpenOutside(const std::string& url) {
    const std::string scheme = ToLower(url.substr(0, url.find("://")));
    if (scheme == url || (scheme != "http" && scheme != "https")) return E_FAIL;
    const ui::GObjectPtr<GAppInfo> browser(g_app_info_get_default_for_uri_scheme(scheme.c_str()));
    // A list of one node on the stack that borrows the string's characters, so nothing here needs
    // freeing.
    GList urls{.data = const_cast<char*>(url.c_str())};
    return browser && g_app_info_launch_uris(browser.get(), &urls, nullptr, nullptr) ? S_OK : E_FAIL;
}

}  // namespace qel::browser
