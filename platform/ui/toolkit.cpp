#include "platform/ui/toolkit.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace qel::ui {
namespace {

// The graphics drivers that the toolkit loads are unloaded as the process ends, and all that their globals pointed to
// would then pass for a leak. So the leak check comes before that.
void CheckLeaksBeforeDriversGo() {
#ifdef __SANITIZE_ADDRESS__
    std::atexit(__lsan_do_leak_check);
#endif
}

bool HasSessionBus() {
    const GText socket(g_build_filename(g_get_user_runtime_dir(), "bus", nullptr));
    return g_getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr || g_file_test(socket.get(), G_FILE_TEST_EXISTS);
}

// Otherwise the toolkit, here and in the browser's helper processes, tries to start a bus and complains about every
// desktop service that it can't reach.
void DoWithoutDesktopServices() {
    g_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", FALSE);
    g_setenv("NO_AT_BRIDGE", "1", FALSE);
    g_setenv("GSETTINGS_BACKEND", "memory", FALSE);
}

}  // namespace

void DestroyWidget(GtkWidget* widget) {
    gtk_widget_destroy(widget);
    g_object_unref(widget);
}

bool StartToolkit() {
    static const bool started = [] {
        if (!HasSessionBus()) DoWithoutDesktopServices();
        CheckLeaksBeforeDriversGo();
        gtk_disable_setlocale();  // numbers and dates on the wire must not follow the user's language
        return gtk_init_check(nullptr, nullptr) != FALSE;
    }();
    return started;
}

}  // namespace qel::ui
