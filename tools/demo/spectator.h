// Watches the demo page on a virtual screen, in place of a person. It belongs to the stage's thread.
#pragma once

#include "tools/demo/stage.h"
#include "tools/screen/virtual_screen.h"

namespace qel::demo {

// True once the player shows moving video, which an ad's still card or its countdown is not. False when that hasn't
// happened within `limit`.
bool WaitForMovingPicture(Stage& stage, const screen::VirtualScreen& screen, Milliseconds limit);

}  // namespace qel::demo
