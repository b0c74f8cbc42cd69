// Windows that can be seen: a tree of rectangles that are placed, stacked, shown and hidden, each clipped by its
// parent. Everything here belongs to the thread that runs the main loop; other threads only post and send to a handle.
#pragma once

#include <string>

#include "platform/os/geometry.h"
#include "platform/os/window.h"

namespace qel {

inline constexpr uint32_t WM_CREATE = 0x0001;      // the answer kRefuseCreation destroys the window again
inline constexpr uint32_t WM_DESTROY = 0x0002;     // comes while the children still exist
inline constexpr uint32_t WM_SIZE = 0x0005;        // after WM_CREATE and at each change; see SizeOf()
inline constexpr uint32_t WM_PAINT = 0x000F;       // payload: a ui::Canvas; content and children are drawn over it
inline constexpr uint32_t WM_CLOSE = 0x0010;       // the user closes a top-level window; by default it is destroyed
inline constexpr uint32_t WM_CHAR = 0x0102;        // wParam: the character
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;  // wParam: kDragByCaption

inline constexpr LRESULT kRefuseCreation = -1;
inline constexpr WPARAM kDragByCaption = 0xF012;

}  // namespace qel

namespace qel::ui {

// The width and height that WM_SIZE carries in the low and high words of its lParam.
inline Size SizeOf(const Message& message) {
    return {uint16_t(message.lParam), uint16_t(message.lParam >> 16)};
}

struct WindowNode;

// The object outlives its window, which may also go with its parent, and can then create another. A class that handles
// WM_DESTROY calls Destroy() in its own destructor: this one's comes too late to reach it.
class ScreenWindow {
public:
    ScreenWindow() = default;
    ScreenWindow(const ScreenWindow&) = delete;
    ScreenWindow& operator=(const ScreenWindow&) = delete;
    virtual ~ScreenWindow();

    // Visible, and on top of its siblings. `HWND{}` when the parent is no screen window or WM_CREATE refused.
    HWND Create(HWND parent, const Rect& rect = {});
    // `HWND{}` also when there is no display. The size is cut to what the screen has room for.
    HWND CreateTopLevel(const std::string& title, Size size);
    void Destroy();

    // `HWND{}` while there is no window; valid from WM_CREATE to WM_DESTROY.
    HWND Handle() const { return m_handle; }

    // Without a window these do nothing.
    void SetTimer(uint32_t id, Milliseconds period) const;
    void KillTimer(uint32_t id) const;

protected:
    // The default processing. An override passes on what it doesn't handle.
    virtual LRESULT ProcessWindowMessage(const Message& message);

private:
    friend WindowNode;

    HWND m_handle{};
};

// With a handle that names no screen window these do nothing, or answer with nothing.
void DestroyWindow(HWND window);
void MoveWindow(HWND window, const Rect& inParent);
void ShowWindow(HWND window);
void HideWindow(HWND window);
void BringWindowToTop(HWND window);
void InvalidateWindow(HWND window);
void SetWindowTitle(HWND topLevel, const std::string& title);

Rect GetClientRect(HWND window);    // at (0, 0)
Rect GetWindowRect(HWND window);    // on the screen
HWND GetParent(HWND window);        // `HWND{}` for a top-level window
bool IsWindowVisible(HWND window);  // it and all its ancestors are shown
bool IsMaximized(HWND window);

}  // namespace qel::ui
