// The stand-in operator's pages for people: the line in the player's status bar, and the home page that it links to.
#pragma once

#include "tools/qelnet/web_server.h"

namespace qel::qelnet {

inline constexpr uint32_t kMessageColour = 0x1B2440;  // the status-bar page's background, as 0xRRGGBB

void AddPages(WebServer& web);

}  // namespace qel::qelnet
