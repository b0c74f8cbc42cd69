// The two files that point a player at the stand-in operator and keep its traffic away from everybody else.
#pragma once

#include "tools/qelnet/options.h"

namespace qel::qelnet {

// Throws when they can't be written.
void WritePlayerSetup(const Options& options, Endpoint web);

}  // namespace qel::qelnet
