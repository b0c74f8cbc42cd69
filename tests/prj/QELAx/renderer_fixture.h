// A renderer in a window that notes the messages which it gets, on the test's desktop.
#pragma once

#include <gmock/gmock.h>

#include "platform/ui/screen_window.h"
#include "prj/QELAx/media_renderer.h"
#include "tests/support/clips.h"
#include "tests/support/desktop.h"
#include "tests/support/http_server.h"

namespace qel::test {

inline constexpr Rgb kBlack = 0x000000;
inline constexpr Rgb kRed = 0xFF0000;
inline constexpr Rgb kGreen = 0x00FF00;
inline constexpr Rgb kBlue = 0x0000FF;

// Twice a clip's size, so only a stretched picture fills it.
inline constexpr Rect kView{0, 0, 320, 240};
inline constexpr Rect kMovingHalf{0, 0, 320, 120};
// Starts 8 rows below the middle, so rows 120 to 127 belong to neither half and the moving part
// doesn't spoil a check for one plain colour.
inline constexpr Rect kPlainHalf{0, 128, 320, 112};

// Keeps what the renderer sends to its parent, so that tests can count messages or react to them
// through onNote.
class NotingWindow : public ui::ScreenWindow {
public:
    struct Note {
        uint32_t id;
        WPARAM wParam = 0;
        LPARAM lParam = 0;

        bool operator==(const Note&) const = default;
    };

    size_t Count(uint32_t id) const { return std::ranges::count(notes, id, &Note::id); }

    std::vector<Note> notes;
    std::function<void(const Message&)> onNote;

protected:
    LRESULT ProcessWindowMessage(const Message& message) override {
        // Messages below WM_CHAR keep the window itself working and go to the base class. The
        // others are noted, answered with 0 and go no further.
        if (message.id < WM_CHAR) return ScreenWindow::ProcessWindowMessage(message);
        // The note is stored before the callback runs, so Count called from onNote includes the
        // message at hand.
        notes.push_back({message.id, message.wParam, message.lParam});
        if (onNote) onNote(message);
        return 0;
    }
};

class RendererFixture : public testing::Test {
protected:
    static void SetUpTestSuite() { UseDesktop(); }

    void SetUp() override {
        m_frame.CreateTopLevel("frame", {kView.width, kView.height});
        m_parent.Create(m_frame.Handle(), kView);
        CreateRenderer();
    }

    // A derived fixture can name another kind. The call comes from SetUp, not from a constructor,
    // so the override is in effect.
    virtual control::RendererKind Kind() const { return control::RendererKind::Wmp; }

    void CreateRenderer() {
        // A second call replaces the renderer of the first, which is destroyed by the assignment.
        m_renderer = MakeRenderer(Kind());
        ASSERT_NE(m_renderer->Create(m_parent.Handle()), HWND{});
        ui::MoveWindow(m_renderer->GetWindow(), kView);
    }

    // Gives its URL.
    std::string Publish(const std::string& path, std::string body, HttpAnswer::Ending ending = {}) {
        // The server's handler takes the same lock. Publishing under a path again replaces the
        // body, and the URL stays the same.
        const std::scoped_lock lock(m_mutex);
        m_files[path] = {.body = std::move(body), .contentType = "video/x-ms-asf", .ending = ending};
        return m_server.Url(path);
    }

    std::vector<std::string> Fetched() const {
        std::vector<std::string> targets;
        // The target includes the query, whereas the files are looked up by path alone:
        // "/co?fid=7&seq=1" is served from "/co" but listed in full.
        for (const HttpRequest& request : m_server.Requests()) targets.push_back(request.target);
        return targets;
    }

    [[nodiscard]] static bool Until(const std::function<bool()>& condition) {
        return PumpMessagesUntil(condition, kPatience);
    }
    [[nodiscard]] bool UntilPlaying(bool playing = true) {
        return Until([&] { return m_renderer->IsPlaying() == playing; });
    }
    [[nodiscard]] bool UntilNoted(uint32_t id, size_t count = 1) {
        // Counts from the start of the test, so for a further message the caller has to ask for a
        // higher count.
        return Until([&] { return m_parent.Count(id) >= count; });
    }

    [[nodiscard]] static testing::AssertionResult Moves() {
        // Compares later pictures with this first one, and a difference above 0.02 counts as
        // movement. A frozen picture never gets there.
        const Picture before = Screenshot(kMovingHalf);
        return Shows(kMovingHalf, [&](const Picture& now) { return now.DifferenceFrom(before) > 0.02; });
    }

    // The order of the members matters. The server's handler uses the lock and the files, so they
    // are declared before it, and the renderer comes last so that it is destroyed before its
    // parent window and the server.
    std::mutex m_mutex;
    std::map<std::string, HttpAnswer> m_files;
    HttpServer m_server{[this](const HttpRequest& request) {
        const std::scoped_lock lock(m_mutex);
        return m_files.contains(request.path) ? m_files[request.path] : HttpAnswer{.status = 404};
    }};
    ui::ScreenWindow m_frame;
    NotingWindow m_parent;
    std::unique_ptr<control::IMediaRenderer> m_renderer;
};

}  // namespace qel::test
