/*
 * Gives the tests a private virtual X screen and home folder, and the means to look at it and act
 * on it. The one Desktop is made at first use and points the process's environment to itself, so
 * UseDesktop has to run before a toolkit connects to a display. Pictures come straight from that
 * screen, while keys, clicks and window searches go through xdotool, and closing goes through xcb.
 */
#include "tests/support/desktop.h"

#include <fmt/core.h>
#include <xcb/xcb.h>

#include "platform/os/folders.h"
#include "platform/os/text.h"
#include "platform/os/window.h"

namespace qel::test {
namespace {

constexpr auto kShotPeriod = 100ms;

class Desktop {
public:
    Desktop() {
        ::setenv("DISPLAY", m_screen.Display().c_str(), 1);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        // Settings and data of whoever runs the tests can neither influence them nor be changed by
        // them.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
            ::setenv(name, m_home.Get().c_str(), 1);
        }
        // It opens its files some seconds after the start, which would upset a count of descriptors.
        ::setenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1", 1);
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);  // it would go to root's home, whoever runs the tests
        // Comes after the environment is set, and fills the folder that the variables now name.
        InstallBrowser();
    }

    Picture Shoot(const Rect& region) const { return m_screen.Shoot(region); }

private:
    void InstallBrowser() const {
        const Path& home = m_home.Get();
        MakeFolders(home / "applications");
        // Stands in for a browser: it appends the address it is given to the file that
        // OpenedOutside reads. The sh command expands QEL_ROOT when it runs, not here.
        ReplaceFile(home / "browser", R"(printf '%s\n' "$1" >>"$QEL_ROOT/opened")");
        ReplaceFile(
            home / "applications/notes.desktop",
            fmt::format("[Desktop Entry]\nType=Application\nName=Notes\nExec=sh {}/browser %u\n", home.string()));
        ReplaceFile(home / "mimeapps.list",
                    "[Default Applications]\n"
                    "x-scheme-handler/http=notes.desktop\n"
                    "x-scheme-handler/https=notes.desktop\n"
                    "x-scheme-handler/ftp=notes.desktop\n");
    }

    // Declared before the screen, so the folder is removed only after the screen is gone.
    TemporaryFolder m_home;
    screen::VirtualScreen m_screen;
};

const Desktop& TheDesktop() {
    // Built once, on the first call, and kept until the process ends, so all tests in a process
    // share the screen.
    static const Desktop desktop;
    return desktop;
}

std::vector<std::string> Lines(const std::string& text) {
    const auto lines = Split(text, '\n');
    return {lines.begin(), lines.end()};
}

xcb_atom_t Atom(xcb_connection_t* display, std::string_view name) {
    // The reply is allocated with malloc by xcb, hence free. The 0 asks the server to create the
    // atom if it doesn't exist.
    const std::unique_ptr<xcb_intern_atom_reply_t, DeleteWith<::free>> reply(
        xcb_intern_atom_reply(display, xcb_intern_atom(display, 0, uint16_t(name.size()), name.data()), nullptr));
    return reply->atom;
}

}  // namespace

void UseDesktop() {
    TheDesktop();
}

Picture Screenshot(const Rect& region) {
    return TheDesktop().Shoot(region);
}

testing::AssertionResult Shows(const Rect& region, const std::function<bool(const Picture&)>& wanted) {
    const Milliseconds deadline = SystemClock().Ticks() + kPatience;
    while (SystemClock().Ticks() < deadline) {
        // The windows under test belong to this thread's message loop, so without pumping they
        // wouldn't paint. The condition is never true, which makes this a plain wait of one period
        // before each shot.
        PumpMessagesUntil([] { return false; }, kShotPeriod);
        if (wanted(Screenshot(region))) return testing::AssertionSuccess();
    }
    // Needs a running test, for outside one there is no test info. The failure message and file
    // come from new screenshots, which may differ from the last one that was judged.
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    return testing::AssertionFailure() << fmt::format("the region is mostly #{:06X}; see ",
                                                      Screenshot(region).DominantColor())
                                       << SaveScreenshot(fmt::format("failed-{}", test.name()));
}

testing::AssertionResult Shows(const Rect& region, Rgb color, double share) {
    return Shows(region, [=](const Picture& picture) { return picture.ShareOf(color) >= share; });
}

Path SaveScreenshot(std::string_view name) {
    // The name of a test with a parameter contains a slash, as in PlaysRealMediaAndPausesIt/First,
    // so it has to be turned into a file name first.
    Path file = ProgramFolder().parent_path() / "screenshots" / (AsFileName(name) + ".png");
    EXPECT_TRUE(MakeFolders(file.parent_path()) && Screenshot().SavePng(file));
    return file;
}

void Click(Point point, Button button) {
    Output({"xdotool", "mousemove", std::to_string(point.x), std::to_string(point.y), "click",
            std::to_string(int(button))});
}

void PressKey(const std::string& key) {
    Output({"xdotool", "key", key});
}

std::vector<std::string> WindowTitles() {
    // The pattern . leaves out windows with an empty title, and %@ hands all the windows found to
    // getwindowname.
    return Lines(RunCommand({"xdotool", "search", "--onlyvisible", "--name", ".", "getwindowname", "%@"}).output);
}

void CloseWindow(const std::string& title) {
    // With --sync the search waits until such a window appears; if several match, the first id is
    // used.
    const auto window =
        xcb_window_t(LeadingInt64(Output({"xdotool", "search", "--sync", "--onlyvisible", "--name", title})));
    const std::unique_ptr<xcb_connection_t, DeleteWith<xcb_disconnect>> display(xcb_connect(nullptr, nullptr));
    // Asks the window to close, as a window manager's close button does, so the program can run
    // its own closing code. Format 32 says that the data are 32-bit values, here the atom.
    const xcb_client_message_event_t request{.response_type = XCB_CLIENT_MESSAGE,
                                             .format = 32,
                                             .window = window,
                                             .type = Atom(display.get(), "WM_PROTOCOLS"),
                                             .data = {.data32 = {Atom(display.get(), "WM_DELETE_WINDOW")}}};
    // An event mask of 0 sends the event to the client that created the window.
    const auto sent = xcb_send_event_checked(display.get(), 0, window, 0, reinterpret_cast<const char*>(&request));
    // Waits for the server's verdict, so the request has arrived before the connection is closed.
    EXPECT_EQ(xcb_request_check(display.get(), sent), nullptr);
}

std::vector<std::string> OpenedOutside() {
    // The file doesn't exist until something has been opened, and that counts as empty text.
    return Lines(ReadFile(Root() / "opened").value_or(""));
}

}  // namespace qel::test
