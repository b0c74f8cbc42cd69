// GTK as the platform's own objects use it. Nothing outside platform/ includes this. Main-loop thread only.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "platform/os/owners.h"
#include "platform/os/window.h"

namespace qel::ui {

template <typename T>
using GObjectPtr = std::unique_ptr<T, DeleteWith<g_object_unref>>;
using GText = std::unique_ptr<char, DeleteWith<g_free>>;

// Destroying a widget takes it out of its parent and disconnects its signals.
void DestroyWidget(GtkWidget* widget);
using Widget = std::unique_ptr<GtkWidget, DeleteWith<DestroyWidget>>;

// Takes a widget fresh from its `_new` function.
inline Widget OwnWidget(GtkWidget* widget) {
    return Widget(GTK_WIDGET(g_object_ref_sink(widget)));
}

// Connects a signal to a member function, which takes the signal's parameters without the first and the last:
// `Connect<&Player::OnKey>(widget, "key-press-event", this)` for `gboolean Player::OnKey(GdkEventKey*)`.
template <auto Member, typename Class>
void Connect(gpointer instance, const char* signal, Class* receiver) {
    [&]<typename Result, typename Owner, typename... Parameters>(Result (Owner::*)(Parameters...)) {
        const auto trampoline = [](gpointer /*instance*/, Parameters... parameters, gpointer self) -> Result {
            return (static_cast<Class*>(self)->*Member)(parameters...);
        };
        g_signal_connect(instance, signal, reinterpret_cast<GCallback>(+trampoline), receiver);
    }(Member);
}

// Opens the display, once. False when there is none. Creating a top-level window does this too.
bool StartToolkit();

// Shows `content` over the whole window, under its child windows, in place of any earlier content. Null only takes that
// out. The caller keeps its own reference (see Widget), so the content can move on to another window.
void SetWindowContent(HWND window, GtkWidget* content);

// The GTK window around a screen window, or null.
GtkWindow* TopLevelOf(HWND window);

}  // namespace qel::ui
