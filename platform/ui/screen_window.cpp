#include "platform/ui/screen_window.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/toolkit.h"

namespace qel::ui {
namespace {

constexpr int kLongestSide = 32767;  // what the display server can place

using SharedNode = std::shared_ptr<WindowNode>;

std::map<HWND, SharedNode>& Nodes() {
    static std::map<HWND, SharedNode> nodes;
    return nodes;
}

// Shared, because a window procedure may destroy the window that its caller is working on.
SharedNode Find(HWND window) {
    const auto entry = Nodes().find(window);
    return entry == Nodes().end() ? nullptr : entry->second;
}

Rect ClampToDisplay(const Rect& rect) {
    return {std::clamp(rect.x, -kLongestSide, kLongestSide), std::clamp(rect.y, -kLongestSide, kLongestSide),
            std::clamp(rect.width, 0, kLongestSide), std::clamp(rect.height, 0, kLongestSide)};
}

Size FitToScreen(Size size) {
    GdkMonitor* monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
    if (monitor == nullptr) return size;
    GdkRectangle room;
    gdk_monitor_get_workarea(monitor, &room);
    return {std::min(size.width, room.width), std::min(size.height, room.height)};
}

}  // namespace

// A window is a GtkOverlay: its content is the overlay's main child and its child windows are laid over that.
struct WindowNode {
    WindowNode(ScreenWindow& object, HWND parentWindow)
        : owner(object),
          parent(parentWindow),
          mailbox(std::in_place, [&object](const Message& message) { return object.ProcessWindowMessage(message); }),
          handle(mailbox->Handle()) {
        Connect<&WindowNode::OnDraw>(area.get(), "draw", this);
        Connect<&WindowNode::OnChildPosition>(area.get(), "get-child-position", this);
    }

    static HWND Open(const SharedNode& node) {
        Nodes()[node->handle] = node;
        node->owner.m_handle = node->handle;
        node->UpdateVisibility();
        if (SendMessage(node->handle, {.id = WM_CREATE}) == kRefuseCreation) node->Close();
        node->SendSize();
        return node->closing ? HWND{} : node->handle;
    }

    void Close() {
        if (std::exchange(closing, true)) return;
        SendMessage(handle, {.id = WM_DESTROY});
        for (const SharedNode& child : Children()) child->Close();
        SetWindowContent(handle, nullptr);
        owner.m_handle = {};
        mailbox.reset();
        area.reset();
        frame.reset();
        Nodes().erase(handle);
    }

    void PutInFrame(const std::string& title) {
        frame = OwnWidget(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        gtk_window_set_title(GTK_WINDOW(frame.get()), title.c_str());
        gtk_window_set_default_size(GTK_WINDOW(frame.get()), rect.width, rect.height);
        gtk_container_add(GTK_CONTAINER(frame.get()), area.get());
        Connect<&WindowNode::OnCloseRequest>(frame.get(), "delete-event", this);
        Connect<&WindowNode::OnFrameConfigured>(frame.get(), "configure-event", this);
    }

    void Place(const Rect& wanted) {
        const Rect before = std::exchange(rect, ClampToDisplay(wanted));
        UpdateVisibility();
        gtk_widget_queue_resize(area.get());
        if (rect.width != before.width || rect.height != before.height) SendSize();
    }

    void Show(bool show) {
        shown = show;
        UpdateVisibility();
    }

    // GTK has no empty widgets: it would draw one pixel.
    void UpdateVisibility() const {
        gtk_widget_set_visible(area.get(), shown && !rect.IsEmpty());
        if (frame) gtk_widget_set_visible(frame.get(), shown);
    }

    void SendSize() const { SendMessage(handle, {.id = WM_SIZE, .lParam = rect.height << 16 | rect.width}); }

    std::vector<SharedNode> Children() const {
        std::vector<SharedNode> children;
        for (const auto& [window, node] : Nodes()) {
            if (node->parent == handle) children.push_back(node);
        }
        return children;
    }

    gboolean OnDraw(cairo_t* context) {
        SendMessage(handle, {.id = WM_PAINT, .payload = Canvas(context)});
        return GDK_EVENT_PROPAGATE;
    }

    gboolean OnChildPosition(GtkWidget* widget, GdkRectangle* position) {
        gtk_widget_get_preferred_size(widget, nullptr, nullptr);  // GTK places only what it has measured
        for (const SharedNode& child : Children()) {
            if (child->area.get() != widget) continue;
            *position = {child->rect.x, child->rect.y, child->rect.width, child->rect.height};
            return TRUE;
        }
        return FALSE;
    }

    gboolean OnCloseRequest(GdkEvent* /*event*/) {
        PostMessage(handle, {.id = WM_CLOSE});
        return GDK_EVENT_STOP;
    }

    gboolean OnFrameConfigured(GdkEventConfigure* /*event*/) {
        Rect inside;
        gtk_window_get_size(GTK_WINDOW(frame.get()), &inside.width, &inside.height);
        if (inside != rect) MoveWindow(handle, inside);
        return GDK_EVENT_PROPAGATE;
    }

    ScreenWindow& owner;
    const HWND parent;
    std::optional<Window> mailbox;
    const HWND handle;
    Widget frame;  // of a top-level window
    Widget area = OwnWidget(gtk_overlay_new());
    Rect rect;
    bool shown = true;
    bool closing = false;
};

namespace {

void DragByCaption(HWND window) {
    const SharedNode node = Find(window);
    if (!node || !node->frame) return;
    Point pointer;
    GdkDevice* mouse = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    gdk_device_get_position(mouse, nullptr, &pointer.x, &pointer.y);
    gtk_window_begin_move_drag(GTK_WINDOW(node->frame.get()), GDK_BUTTON_PRIMARY, pointer.x, pointer.y,
                               gtk_get_current_event_time());
}

}  // namespace

ScreenWindow::~ScreenWindow() {
    Destroy();
}

HWND ScreenWindow::Create(HWND parent, const Rect& rect) {
    Destroy();
    const SharedNode parentNode = Find(parent);
    if (!parentNode || parentNode->closing) return {};
    const auto node = std::make_shared<WindowNode>(*this, parent);
    node->rect = ClampToDisplay(rect);
    gtk_overlay_add_overlay(GTK_OVERLAY(parentNode->area.get()), node->area.get());
    return WindowNode::Open(node);
}

HWND ScreenWindow::CreateTopLevel(const std::string& title, Size size) {
    Destroy();
    if (!StartToolkit()) return {};
    size = FitToScreen(size);
    const auto node = std::make_shared<WindowNode>(*this, HWND{});
    node->rect = {0, 0, size.width, size.height};
    node->PutInFrame(title);
    return WindowNode::Open(node);
}

void ScreenWindow::Destroy() {
    if (m_handle != HWND{}) DestroyWindow(m_handle);
}

void ScreenWindow::SetTimer(uint32_t id, Milliseconds period) const {
    if (const SharedNode node = Find(m_handle)) node->mailbox->SetTimer(id, period);
}

void ScreenWindow::KillTimer(uint32_t id) const {
    if (const SharedNode node = Find(m_handle)) node->mailbox->KillTimer(id);
}

LRESULT ScreenWindow::ProcessWindowMessage(const Message& message) {
    if (message.id == WM_CLOSE) Destroy();
    if (message.id == WM_SYSCOMMAND && message.wParam == kDragByCaption) DragByCaption(m_handle);
    return 0;
}

void DestroyWindow(HWND window) {
    if (const SharedNode node = Find(window)) node->Close();
}

void MoveWindow(HWND window, const Rect& inParent) {
    if (const SharedNode node = Find(window)) node->Place(inParent);
}

void ShowWindow(HWND window) {
    if (const SharedNode node = Find(window)) node->Show(true);
}

void HideWindow(HWND window) {
    if (const SharedNode node = Find(window)) node->Show(false);
}

void BringWindowToTop(HWND window) {
    const SharedNode node = Find(window);
    if (!node) return;
    if (node->frame) return gtk_window_present(GTK_WINDOW(node->frame.get()));
    constexpr int kLast = -1;
    gtk_overlay_reorder_overlay(GTK_OVERLAY(gtk_widget_get_parent(node->area.get())), node->area.get(), kLast);
}

void InvalidateWindow(HWND window) {
    if (const SharedNode node = Find(window)) gtk_widget_queue_draw(node->area.get());
}

void SetWindowTitle(HWND topLevel, const std::string& title) {
    const SharedNode node = Find(topLevel);
    if (node && node->frame) gtk_window_set_title(GTK_WINDOW(node->frame.get()), title.c_str());
}

Rect GetClientRect(HWND window) {
    const SharedNode node = Find(window);
    return node ? Rect{0, 0, node->rect.width, node->rect.height} : Rect{};
}

Rect GetWindowRect(HWND window) {
    const SharedNode node = Find(window);
    if (!node) return {};
    Rect origin = GetWindowRect(node->parent);
    if (node->frame && gtk_widget_get_realized(node->frame.get())) {
        gdk_window_get_origin(gtk_widget_get_window(node->frame.get()), &origin.x, &origin.y);
    }
    return {origin.x + node->rect.x, origin.y + node->rect.y, node->rect.width, node->rect.height};
}

HWND GetParent(HWND window) {
    const SharedNode node = Find(window);
    return node ? node->parent : HWND{};
}

bool IsWindowVisible(HWND window) {
    const SharedNode node = Find(window);
    return node && node->shown && (node->frame || IsWindowVisible(node->parent));
}

bool IsMaximized(HWND window) {
    const SharedNode node = Find(window);
    return node && node->frame && gtk_window_is_maximized(GTK_WINDOW(node->frame.get()));
}

void SetWindowContent(HWND window, GtkWidget* content) {
    const SharedNode node = Find(window);
    if (!node) return;
    GtkContainer* area = GTK_CONTAINER(node->area.get());
    if (GtkWidget* earlier = gtk_bin_get_child(GTK_BIN(area))) gtk_container_remove(area, earlier);
    if (content == nullptr) return;
    gtk_container_add(area, content);
    gtk_widget_show(content);
}

GtkWindow* TopLevelOf(HWND window) {
    const SharedNode node = Find(window);
    if (!node) return nullptr;
    return node->frame ? GTK_WINDOW(node->frame.get()) : TopLevelOf(node->parent);
}

}  // namespace qel::ui
