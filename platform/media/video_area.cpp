#include "platform/media/video_area.h"

#include "platform/media/player_interfaces.h"

namespace qel::media {
namespace {

int16_t ButtonOf(const GdkEventButton& event) {
    switch (event.button) {
        case GDK_BUTTON_PRIMARY: return kLeftButton;
        case GDK_BUTTON_SECONDARY: return kRightButton;
        case GDK_BUTTON_MIDDLE: return kMiddleButton;
        default: return 0;
    }
}

int16_t ShiftStateOf(const GdkEventButton& event) {
    constexpr int kShift = 1;
    constexpr int kControl = 2;
    constexpr int kAlt = 4;
    const auto flag = [&](GdkModifierType key, int value) { return (event.state & key) != 0 ? value : 0; };
    return int16_t(flag(GDK_SHIFT_MASK, kShift) | flag(GDK_CONTROL_MASK, kControl) | flag(GDK_MOD1_MASK, kAlt));
}

GdkRectangle MonitorAround(GtkWindow* window) {
    GdkDisplay* display = gdk_display_get_default();
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    GdkRectangle bounds{};
    gdk_monitor_get_geometry(
        surface != nullptr ? gdk_display_get_monitor_at_window(display, surface) : gdk_display_get_monitor(display, 0),
        &bounds);
    return bounds;
}

}  // namespace

VideoArea::VideoArea(HWND window, Listener listener) : m_window(window), m_listener(std::move(listener)) {
    gtk_container_add(GTK_CONTAINER(m_area.get()), m_pictures.get());
    gtk_widget_show(m_pictures.get());
    gtk_widget_set_can_focus(m_area.get(), TRUE);
    ui::Connect<&VideoArea::OnDraw>(m_pictures.get(), "draw", this);
    ui::Connect<&VideoArea::OnButton>(m_area.get(), "button-press-event", this);
    ui::Connect<&VideoArea::OnKey>(m_area.get(), "key-press-event", this);
    ui::SetWindowContent(m_window, m_area.get());
}

void VideoArea::Add(GtkWidget* picture) {
    gtk_widget_hide(picture);
    gtk_box_pack_start(GTK_BOX(m_pictures.get()), picture, TRUE, TRUE, 0);
}

void VideoArea::SetFullScreen(bool fullScreen) {
    if (fullScreen == IsFullScreen()) return;
    fullScreen ? EnterFullScreen() : LeaveFullScreen();
}

void VideoArea::EnterFullScreen() {
    m_fullScreenFrame = ui::OwnWidget(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    GtkWindow* frame = GTK_WINDOW(m_fullScreenFrame.get());
    GtkWindow* home = ui::TopLevelOf(m_window);
    ui::Connect<&VideoArea::OnCloseRequest>(frame, "delete-event", this);
    gtk_window_set_transient_for(frame, home);
    // Without a window manager nobody answers the wish for full screen, so the frame also takes the place itself.
    const GdkRectangle monitor = MonitorAround(home);
    gtk_window_move(frame, monitor.x, monitor.y);
    gtk_window_set_default_size(frame, monitor.width, monitor.height);
    gtk_window_fullscreen(frame);

    ui::SetWindowContent(m_window, nullptr);
    gtk_container_add(GTK_CONTAINER(frame), m_area.get());
    gtk_widget_grab_focus(m_area.get());
    gtk_window_present(frame);
}

void VideoArea::LeaveFullScreen() {
    gtk_container_remove(GTK_CONTAINER(m_fullScreenFrame.get()), m_area.get());
    m_fullScreenFrame.reset();
    ui::SetWindowContent(m_window, m_area.get());
}

gboolean VideoArea::OnDraw(cairo_t* context) {
    cairo_set_source_rgb(context, 0, 0, 0);
    cairo_paint(context);
    return GDK_EVENT_PROPAGATE;
}

gboolean VideoArea::OnButton(GdkEventButton* event) {
    gtk_widget_grab_focus(m_area.get());
    if (event->type == GDK_3BUTTON_PRESS) return GDK_EVENT_STOP;
    Point origin;
    gdk_window_get_origin(gtk_widget_get_window(m_area.get()), &origin.x, &origin.y);
    m_listener.mouse({.isDoubleClick = event->type == GDK_2BUTTON_PRESS,
                      .button = ButtonOf(*event),
                      .shiftState = ShiftStateOf(*event),
                      .point = {int(event->x_root) - origin.x, int(event->y_root) - origin.y}});
    return GDK_EVENT_STOP;
}

gboolean VideoArea::OnKey(GdkEventKey* event) {
    if (event->keyval == GDK_KEY_Escape && IsFullScreen()) {
        LeaveFullScreen();
        return GDK_EVENT_STOP;
    }
    const guint32 character = gdk_keyval_to_unicode(event->keyval);
    if (character != 0 && character <= UINT16_MAX) m_listener.key(char16_t(character));
    return GDK_EVENT_PROPAGATE;
}

gboolean VideoArea::OnCloseRequest(GdkEvent* /*event*/) {
    LeaveFullScreen();
    return GDK_EVENT_STOP;
}

}  // namespace qel::media
