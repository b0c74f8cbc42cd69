// A short notice with an OK button. Main-loop thread only.
#pragma once

#include <string>

#include "platform/os/window.h"

namespace qel::ui {

// Returns at once, so that the caller's window can go while the box is up. The box stays over the top-level window of
// `owner` until the user dismisses it or that window ends.
void ShowMessageBox(HWND owner, const std::string& title, const std::string& text);

}  // namespace qel::ui
