// The stand-in locator: it sends every player to this web server.
#pragma once

#include "tools/qelnet/options.h"
#include "tools/qelnet/web_server.h"

namespace qel::qelnet {

void AddLocator(WebServer& web, const Options& options);

}  // namespace qel::qelnet
