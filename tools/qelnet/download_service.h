// The stand-in download service: a logo and a picture for each channel. A player keeps them as logo/ID.png and
// chpic/ID.png in its all-users data folder.
#pragma once

#include "tools/qelnet/web_server.h"

namespace qel::qelnet {

void AddDownloadService(WebServer& web);

}  // namespace qel::qelnet
