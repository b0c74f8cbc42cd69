/*
 * Tests windows by what reaches the screen and by the messages that they get. A Pane fills itself
 * with its colour at each paint and then hands the message to the test's handler, which can draw
 * over the background, take notes or destroy windows. The fixture puts up a fresh black top-level
 * frame for each test, and the panes under test become its descendants. Checks on pixels go
 * through Shows, because painting happens only as messages are handled, whereas handles,
 * rectangles and visibility are asked for directly.
 */
#include "platform/ui/screen_window.h"

#include <fmt/core.h>

#include "platform/ui/canvas.h"
#include "tests/support/desktop.h"

namespace qel::ui {
namespace {

using test::Picture;
using test::Rgb;
using test::Shows;

constexpr Rect kView{0, 0, 400, 300};
constexpr Rgb kBlack = 0x000000;
constexpr Rgb kRed = 0xFF0000;
constexpr Rgb kGreen = 0x00FF00;
constexpr Rgb kBlue = 0x0000FF;

struct Pane : ScreenWindow {
    explicit Pane(Rgb background) : color(background) {}
    // Destroy has to run here, while color, handler and the override below still exist. By the
    // time a base destructor runs, a virtual call no longer reaches Pane, so the handler would not
    // hear of the end.
    ~Pane() override { Destroy(); }

    LRESULT ProcessWindowMessage(const Message& message) override {
        // Only a paint carries a Canvas. The fill is larger than the windows in these tests, so
        // clipping to the window has to cut it. The handler runs after it and so draws on top.
        if (const auto* canvas = message.Payload<Canvas>()) canvas->Fill({0, 0, 1000, 1000}, Color{color});
        return handler ? handler(message) : 0;
    }

    Rgb color;
    Window::Procedure handler;
};

class ScreenWindows : public testing::Test {
protected:
    static void SetUpTestSuite() { test::UseDesktop(); }
    void SetUp() override { ASSERT_NE(m_frame.CreateTopLevel("frame", {kView.width, kView.height}), HWND{}); }

    Pane m_frame{kBlack};
};

TEST_F(ScreenWindows, AreStackedHiddenAndClippedByTheirParents) {
    Pane red(kRed);
    Pane green(kGreen);
    Pane blue(kBlue);
    red.Create(m_frame.Handle(), {10, 10, 100, 100});
    // The place is relative to red, so on the screen blue starts at (10 - 20, 10 + 80) = (-10,
    // 90). Red covers 10 to 110 both ways, which leaves of blue only 100 by 20 pixels at (10, 90).
    blue.Create(red.Handle(), {-20, 80, 500, 500});
    green.Create(m_frame.Handle(), {60, 10, 100, 50});
    // Red covers x from 10 to 110 and green from 60 to 160, both from y = 10, and green is 50
    // high. They share 50 by 50 pixels, which go to green as the one created later.
    const Rect overlap{60, 10, 50, 50};
    ASSERT_TRUE(Shows(overlap, kGreen, 1));
    // The crop proves that the visible part is blue throughout, and the count over the whole view
    // proves that no blue pixel lies outside it.
    EXPECT_TRUE(Shows(kView, [](const Picture& view) {
        return view.Crop({10, 90, 100, 20}).ShareOf(kBlue) == 1 && std::ranges::count(view.pixels, kBlue) == 100 * 20;
    }));
    EXPECT_EQ(GetWindowRect(blue.Handle()), (Rect{-10, 90, 500, 500}));

    BringWindowToTop(red.Handle());
    EXPECT_TRUE(Shows(overlap, kRed, 1));
    HideWindow(red.Handle());
    EXPECT_TRUE(Shows(overlap, kGreen, 1));
    EXPECT_FALSE(IsWindowVisible(blue.Handle()));
    // A negative height must leave nothing of green to see. As red is hidden together with its
    // child blue, the whole view turns black.
    MoveWindow(green.Handle(), {60, 10, 100, -5});
    EXPECT_TRUE(Shows(kView, kBlack, 1));
    ShowWindow(red.Handle());
    EXPECT_TRUE(Shows(overlap, kRed, 1));
    // The colour is a plain field that is read at the next paint, so the change shows only once
    // the window is invalidated.
    red.color = kGreen;
    InvalidateWindow(red.Handle());
    EXPECT_TRUE(Shows(overlap, kGreen, 1));
}

TEST_F(ScreenWindows, HearOfTheirLivesInOrderAndGoWithTheirParents) {
    std::string story;
    // Each teller copies its name and answer but refers to story, which is declared before the
    // panes so that it is still there when their destructors send the last messages.
    const auto teller = [&](std::string name, LRESULT answer) {
        return [&story, name, answer](const Message& message) {
            if (message.id == WM_CREATE) story += name + " created; ";
            if (message.id == WM_SIZE)
                story += fmt::format("{} {}x{}; ", name, SizeOf(message).width, SizeOf(message).height);
            if (message.id == WM_DESTROY) story += name + " destroyed; ";
            return answer;
        };
    };
    Pane parent(kRed);
    Pane child(kRed);
    Pane refusing(kRed);
    parent.handler = teller("parent", 1);
    child.handler = teller("child", 0);
    refusing.handler = teller("refusing", kRefuseCreation);

    const HWND handle = child.Create(parent.Create(m_frame.Handle(), {0, 0, 30, 20}));
    // The parent keeps its size of 30 by 20 here, so the story below has no second size for it: a
    // mere move sends no WM_SIZE.
    MoveWindow(parent.Handle(), {5, 5, 30, 20});
    // The height comes out as 32767 in the story, the largest that a size message can tell.
    MoveWindow(handle, {0, 0, 7, 100000});
    EXPECT_EQ(refusing.Create(handle), HWND{});
    m_frame.Destroy();

    // The parent answers 1 to WM_CREATE and still comes up, so only kRefuseCreation refuses. The
    // refused window hears of its end but never of a size. When the frame goes, a parent hears of
    // it before its child.
    EXPECT_EQ(story,
              "parent created; parent 30x20; child created; child 0x0; child 7x32767; refusing created; "
              "refusing destroyed; parent destroyed; child destroyed; ");
    EXPECT_EQ(child.Handle(), HWND{});
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(child.Create(handle), HWND{});
}

TEST_F(ScreenWindows, MayEndTheirParentsFromATimerOrWhileTheyEnd) {
    Pane child(kRed);
    child.handler = [&](const Message& message) {
        // The timer's message destroys the window that is handling it, and that window's
        // WM_DESTROY then destroys the parent. The parent's end thus meets a child that is already
        // ending, and both handles must still become null.
        if (message.id == WM_TIMER) child.Destroy();
        if (message.id == WM_DESTROY) m_frame.Destroy();
        return 0;
    };
    child.Create(m_frame.Handle(), kView);
    child.SetTimer(1, 1ms);
    EXPECT_TRUE(PumpMessagesUntil([&] { return m_frame.Handle() == HWND{}; }, test::kPatience));
    EXPECT_EQ(child.Handle(), HWND{});
}

// The smallest rectangle around all that isn't black.
Rect InkOf(const Picture& picture) {
    // The corners start beyond the opposite edges, so the first inked pixel sets both. A black
    // picture of 400 by 100 gives {400, 100, -400, -100}, whose negative size lets IsEmpty tell
    // that there is no ink.
    Point first{picture.size.width, picture.size.height};
    Point last{-1, -1};
    for (int y = 0; y < picture.size.height; ++y) {
        for (int x = 0; x < picture.size.width; ++x) {
            if (picture.At(x, y) == kBlack) continue;
            first = {std::min(first.x, x), std::min(first.y, y)};
            last = {std::max(last.x, x), std::max(last.y, y)};
        }
    }
    // The last point is itself inked, hence the 1: columns 10 to 59 make a width of 50.
    return {first.x, first.y, last.x + 1 - first.x, last.y + 1 - first.y};
}

TEST_F(ScreenWindows, PaintShapesTextAndImagesInsideTheirRectangles) {
    const auto image = Image::Decode(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20"><path d="M0 0H15V20H0" fill="blue"/></svg>)");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetSize(), (Size{30, 20}));
    EXPECT_FALSE(Image::Decode("no image"));
    const Font font = Font::Desktop();
    const std::string text = "Many words that are far too long for one line\nof this rectangle";
    m_frame.handler = [&](const Message& message) {
        if (const auto* canvas = message.Payload<Canvas>()) {
            canvas->Frame({10, 10, 50, 20}, Color{kRed});
            // The fill asks for the whole view but may only reach the clip's 20 by 20 pixels. The
            // image then covers x from 105 to 120 with its blue left half, and its transparent
            // right half must leave the black alone.
            canvas->Clipped({100, 10, 20, 20}).Fill(kView, Color{kGreen});
            canvas->DrawImage(*image, {105, 10});
            canvas->DrawText(text, {10, 50, 100, 40}, font, Color{kRed}, TextLayout::SingleLine);
            canvas->DrawText(text, {100, 100, 200, 200}, font, Color{kGreen}, TextLayout::WrappedCentred);
        }
        return 0;
    };
    // The wrapped text is drawn last and centred on y = 200, so ink below that line means that the
    // painting is complete enough for the one screenshot that the checks share.
    ASSERT_TRUE(Shows(kView, [](const Picture& view) { return !InkOf(view.Crop({0, 200, 400, 100})).IsEmpty(); }));
    test::SaveScreenshot("painting");
    const Picture view = test::Screenshot(kView);

    EXPECT_EQ(InkOf(view.Crop({0, 0, 90, 40})), (Rect{10, 10, 50, 20}));
    EXPECT_EQ(view.Crop({11, 11, 48, 18}).ShareOf(kBlack), 1);
    EXPECT_EQ(InkOf(view.Crop({90, 0, 90, 40})), (Rect{10, 10, 20, 20}));
    EXPECT_EQ(view.Crop({105, 10, 15, 20}).ShareOf(kBlue), 1);

    const Rect line = InkOf(view.Crop({0, 50, 400, 40}));
    EXPECT_LE(line.Right(), 110);
    EXPECT_NEAR(line.height, font.Height(), 4);
    // The line's rectangle spans y from 50 to 90. Its centre at 70 is 20 in the crop, which starts
    // at 50.
    EXPECT_NEAR(line.Centre().y, 20, 3);
    const Rect block = InkOf(view.Crop({100, 100, 200, 200}));
    EXPECT_GE(block.height, 3 * font.Height());
    EXPECT_NEAR(block.Centre().x, 100, 3);
    EXPECT_NEAR(block.Centre().y, 100, 3);
    // The handler refers to locals of this test, but the frame belongs to the fixture and outlives
    // them. Without this, a later message would reach them after their end.
    m_frame.handler = nullptr;
}

}  // namespace
}  // namespace qel::ui
