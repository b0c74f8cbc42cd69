#include "platform/ui/message_box.h"

#include "platform/ui/toolkit.h"

namespace qel::ui {

void ShowMessageBox(HWND owner, const std::string& title, const std::string& text) {
    if (!StartToolkit()) return;
    GtkWidget* box = gtk_message_dialog_new(TopLevelOf(owner), GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                                            GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), title.c_str());
    g_signal_connect(box, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(box);
}

}  // namespace qel::ui
