// The separate browser window: the desktop's default browser.
#pragma once

#include <string>

#include "platform/com/hresult.h"

namespace qel::browser {

// Pages choose these addresses, so only http and https open, and the address is one argument that no shell reads.
// E_FAIL for any other, and when no browser can be started.
HRESULT OpenOutside(const std::string& url);

}  // namespace qel::browser
