// A private desktop for tests with windows, whether in this process or in one that it starts.
#pragma once

#include "tests/support/support.h"
#include "tools/screen/virtual_screen.h"

namespace qel::test {

using screen::Picture;
using screen::Rgb;

// Starts the desktop, once a process since the toolkit keeps its display, and points the environment at it. It has no
// session bus, and its default browser only takes notes. Call it before the first window and the first thread.
void UseDesktop();

Picture Screenshot(const Rect& region = screen::kWholeScreen);

// Runs this thread's main loop until `wanted` holds for a screenshot of the region. When patience ends first, the
// failure names a file with the whole screen.
[[nodiscard]] testing::AssertionResult Shows(const Rect& region, const std::function<bool(const Picture&)>& wanted);
// At least `share` of the region has about that colour.
[[nodiscard]] testing::AssertionResult Shows(const Rect& region, Rgb color, double share = 0.9);

// Saves the screen as screenshots/NAME.png in the build folder, for a person to look at.
Path SaveScreenshot(std::string_view name);

enum class Button { Left = 1, Right = 3 };

void Click(Point point, Button button = Button::Left);
// By its X name, such as "Escape". It goes to the window under the pointer unless one has taken the focus.
void PressKey(const std::string& key);
// The titles of the visible top-level windows.
std::vector<std::string> WindowTitles();
// As the close button of its frame would.
void CloseWindow(const std::string& title);

// The addresses that the desktop's browser was asked to open during this test.
std::vector<std::string> OpenedOutside();

}  // namespace qel::test
