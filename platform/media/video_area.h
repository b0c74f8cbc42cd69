// The black area in which pictures show, in the player's window or over the whole screen. Main-loop thread only.
#pragma once

#include <functional>

#include "platform/os/geometry.h"
#include "platform/ui/toolkit.h"

namespace qel::media {

struct MousePress {
    bool isDoubleClick = false;
    int16_t button = 0;
    int16_t shiftState = 0;
    Point point;
};

class VideoArea {
public:
    struct Listener {
        std::function<void(const MousePress&)> mouse;
        std::function<void(char16_t)> key;
    };

    VideoArea(HWND window, Listener listener);

    // The picture is hidden at first. It leaves again by being destroyed.
    void Add(GtkWidget* picture);

    void SetFullScreen(bool fullScreen);
    bool IsFullScreen() const { return m_fullScreenFrame != nullptr; }

private:
    void EnterFullScreen();
    void LeaveFullScreen();

    gboolean OnDraw(cairo_t* context);
    gboolean OnButton(GdkEventButton* event);
    gboolean OnKey(GdkEventKey* event);
    gboolean OnCloseRequest(GdkEvent* event);

    const HWND m_window;
    const Listener m_listener;
    ui::Widget m_fullScreenFrame;
    const ui::Widget m_area = ui::OwnWidget(gtk_event_box_new());
    const ui::Widget m_pictures = ui::OwnWidget(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
};

}  // namespace qel::media
