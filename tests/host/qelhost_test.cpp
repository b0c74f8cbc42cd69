/*
 * Runs qelhost on small pages that hold the test control and checks what a user or a script would
 * notice: pixels on the screen, script results, window titles, exit codes and logs. The control
 * adds each step of its life to a diary file, and the tests compare the whole diary, so a missing,
 * extra or misplaced step fails. Steps that take effect later are polled for, as DiaryBecomes
 * does, before they are judged.
 */
#include <fmt/core.h>
#include <gmock/gmock.h>

#include "tests/host/test_control.h"
#include "tests/support/hosted_page.h"

namespace qel::test {
namespace {

using testing::HasSubstr;

constexpr Rgb kRed = 0xFF0000;
constexpr Rgb kGreen = 0x00FF00;
constexpr Rgb kBlue = 0x0000FF;
constexpr Rgb kWhite = 0xFFFFFF;

// The id is also passed as the name param, so the control signs its diary entries with it. The
// inside can hold further params, fallback content or both.
std::string Element(std::string_view id, std::string_view inside = "", std::string_view clsid = kSafeClass) {
    return fmt::format(
        R"(<object id="{0}" classid="clsid:{1}" width="300" height="200"><param name="name" value="{0}">{2}</object>)",
        id, clsid, inside);
}

// Waits for the diary to match in full; on failure the message shows the diary as it stands after
// the wait.
[[nodiscard]] testing::AssertionResult DiaryBecomes(std::string_view expected) {
    return testing::AssertionResult(WaitUntil([&] { return Diary() == expected; })) << "the diary: " << Diary();
}

class Qelhost : public testing::Test {
    // Runs before each test, so one that unregisters the module can't spoil the next.
    void SetUp() override { RegisterModule(kTestControlModule); }
};

TEST_F(Qelhost, LetsTheNextScriptCallAControlThatHasItsParams) {
    // The script right behind the element reads 255 only if the control already exists and has its
    // params by then. 255 is 0x0000FF, the blue expected on the screen below.
    HostedPage page("<title>Swatches</title>" + Element("a", R"(<PARAM NAME="COLOR" VALUE="255">No control)") +
                    "<script>var early = [a.IsActive, a.Color, a.Width]</script>");

    // A failing HRESULT must reach the script as an exception. The last four throwing cases are a
    // missing argument, a text that is no number, a number out of range and a property without a
    // setter. The "| 0" turns 0x80004005 into the negative 32-bit number that Answer's int32_t can
    // hold.
    for (const auto& [script, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"JSON.stringify(early)", "[true,255,300]"},
             {"a.Join('100% \\u20AC \\n', 4.5)", "100% € \n4.5"},
             {"a.Join('', null)", ""},
             {"a.Answer(1)", "undefined"},
             {"a.Answer(0x80004005 | 0)", "threw 0x80004005"},
             {"a.Answer()", "threw 0x8002000E"},
             {"a.Color = 'green'", "threw 0x80020005"},
             {"a.Color = Infinity", "threw 0x8002000A"},
             {"a.Width = 5", "threw 0x80020003"},
         }) {
        EXPECT_EQ(page.Evaluate(script), value) << script;
    }

    EXPECT_TRUE(Shows(page.Box("a"), kBlue, 1));
    page.Evaluate("a.Color = 0x00FF00");
    EXPECT_TRUE(Shows(page.Box("a"), kGreen, 1));
    page.Evaluate("a.Announce()");
    // The notice opens in its own time, so the titles are compared only once there are two
    // windows.
    EXPECT_TRUE(WaitUntil([] { return WindowTitles().size() == 2; }));
    EXPECT_THAT(WindowTitles(), testing::UnorderedElementsAre("Swatches", "A notice"));
    // Nothing has closed the notice, so this also checks that the host can quit while a message
    // box is open.
    EXPECT_EQ(page.Quit(SIGINT), 0);
    EXPECT_EQ(Diary(), "a created; a destroyed; a released; ");
    EXPECT_EQ(page.Log(), "");
}

TEST_F(Qelhost, KeepsTheControlOnItsElement) {
    HostedPage page("<!doctype html><body style='margin: 0; height: 3000px'><div id=gap style='height: 150px'></div>" +
                    Element("a"));
    // The box must be all red and hold all the red in the view: 300 x 200 is 60000 of the view's
    // 560000 pixels, and a red pixel elsewhere would raise the share above that.
    const auto isExactlyAt = [](Rect box) {
        return Shows({0, 0, 800, 700}, [=](const Picture& view) {
            const double share = double(box.width * box.height) / double(view.pixels.size());
            return view.Crop(box).ShareOf(kRed) == 1 && view.ShareOf(kRed) == share;
        });
    };
    EXPECT_TRUE(isExactlyAt({0, 150, 300, 200}));
    page.Evaluate("scrollTo(0, 200)");
    // Scrolled by 200, the control reaches from -50 to 150, so only its lower 150 rows are in
    // view.
    EXPECT_TRUE(isExactlyAt({0, 0, 300, 150}));
    page.Evaluate("scrollTo(0, 0); gap.style.height = '50px'; a.width = 400; a.style.border = '10px solid blue'");
    // The gap of 50 and the border of 10 put the control at y = 60; the border lies outside the
    // width of 400.
    EXPECT_TRUE(isExactlyAt({10, 60, 400, 200}));
    EXPECT_EQ(page.Evaluate("a.Width"), "400");

    page.Evaluate("a.style.display = 'none'");
    EXPECT_TRUE(Shows({0, 0, 800, 700}, kWhite, 1));
    // Setting cssText replaces the whole inline style, so display: none and the border go too.
    page.Evaluate("a.style.cssText = 'width: 50%; height: 100px'");
    Output({"xdotool", "search", "--onlyvisible", "--name", "qelhost", "windowsize", "900", "720"});
    // Half of the new window width of 900 is 450, so the control must follow a resize of the
    // window.
    EXPECT_TRUE(isExactlyAt({0, 50, 450, 100}));
    EXPECT_EQ(Diary(), "a created; ");
}

TEST_F(Qelhost, GivesAnElementWithoutASizeTheControlsExtent) {
    HostedPage page(fmt::format("<object id=a classid='CLSID:{}'><param name=_cx value=2540></object>", kSafeClass));
    const Rect box = page.Box("a");
    // The unit of _cx is a hundredth of a millimetre, so 2540 is an inch, or 96 pixels. The page
    // gives no _cy, so the height has to come from the control.
    EXPECT_EQ((Size{box.width, box.height}), (Size{96, 192}));
}

TEST_F(Qelhost, DestroysTheWindowAndThenReleasesTheControl) {
    HostedPage page(Element("a"));
    const Rect box = page.Box("a");

    // The script variable still refers to the removed element. The control must be released all
    // the same, and using it through old must throw.
    page.Evaluate(fmt::format("var old = a; document.body.innerHTML = '{}'", Element("b")));
    std::string diary = "a created; a destroyed; a released; b created; ";
    EXPECT_TRUE(DiaryBecomes(diary));
    EXPECT_EQ(page.Evaluate("old.Color"), "threw 0x8000FFFF");

    // The timeout lets the evaluated script finish before the page it runs in goes away.
    page.Evaluate("setTimeout(() => location = '/blank', 0)");
    EXPECT_TRUE(DiaryBecomes(diary += "b destroyed; b released; "));
    EXPECT_TRUE(Shows(box, kWhite, 1));

    page.Evaluate(fmt::format("document.body.innerHTML = '{}'", Element("c")));
    EXPECT_TRUE(DiaryBecomes(diary += "c created; "));
    CloseWindow("qelhost");
    EXPECT_EQ(page.Host().Wait(kPatience), 0);
    EXPECT_EQ(Diary(), diary + "c destroyed; c released; ");
}

TEST_F(Qelhost, LeavesTheFallbackContentWhereItHostsNothing) {
    const std::string fallback = "<div style='width: 100px; height: 50px; background: lime'></div>";
    HostedPage page(Element("unknown", fallback, "5AFE0000-0000-4000-8000-0000000000FF") +
                    Element("malformed", fallback, "nonsense") + Element("unsafe", fallback, kUnsafeClass) +
                    Element("refusing", "<param name=refuse value=true>" + fallback) + Element("hosted", fallback));

    // Four of the five elements host nothing, and each shows its 50 rows of lime, stacked from the
    // body's default margin of 8.
    EXPECT_TRUE(Shows({8, 8, 100, 4 * 50}, kGreen, 1));
    EXPECT_TRUE(Shows(page.Box("hosted"), kRed, 1));
    // A control's methods appear on its element only when it is hosted, so having Join tells the
    // elements apart.
    EXPECT_EQ(page.Evaluate("[...document.querySelectorAll('object')].filter(each => each.Join).map(each => each.id)"),
              "hosted");
    // The unsafe control is let go before it gets its name param. The refusing one has its name
    // but fails in WM_CREATE, before it would note "created". The unknown and malformed class ids
    // create no control, so they leave no entry.
    EXPECT_EQ(Diary(), "nameless released; refusing destroyed; refusing released; hosted created; ");
}

TEST_F(Qelhost, WaitsForParamsThatComeInALaterPieceOfThePage) {
    // At a script the parser pauses as it does at the end of a packet.
    HostedPage page(fmt::format("<object id=a classid='clsid:{}'><script>0</script><param name=color value=7></object>",
                                kSafeClass));
    EXPECT_EQ(page.Evaluate("a.Color"), "7");
}

TEST_F(Qelhost, ShowsAFileAndForgetsAnUnregisteredModule) {
    UseDesktop();
    // The space and the # must be escaped on the way from path to address, or the # would begin a
    // fragment.
    const Path file = Root() / "a page #1.html";
    ReplaceFile(file, Element("a", "<div style='height: 200px; background: lime'></div>"));
    // The first pass shows the control in its default red and then unregisters the module, so the
    // second pass finds no class and shows the lime fallback.
    for (const Rgb color : {kRed, kGreen}) {
        Process host({Built("qelhost"), file});
        EXPECT_TRUE(Shows({8, 8, 300, 200}, color));
        host.Signal(SIGTERM);
        EXPECT_EQ(host.Wait(kPatience), 0);
        Output({Built("qelhost"), "--unregister", Built(kTestControlModule)});
    }
}

TEST_F(Qelhost, SaysWhyItCannotStart) {
    UseDesktop();
    const std::string notAModule = Root() / "text";
    ReplaceFile(notAModule, "text");
    struct Case {
        Command arguments;
        int exitCode;
        const char* message;
        std::vector<std::string> environment;
    };
    // Code 2 goes with arguments that give the host nothing to work on, 1 with a request that was
    // understood but failed.
    for (const Case& each : std::initializer_list<Case>{
             {{}, 2, "see --help"},
             {{"missing.html"}, 2, "missing.html"},
             {{"--register", notAModule}, 1, "can't be registered"},
             {{"http://127.0.0.1:8999/"}, 1, "http://127.0.0.1:8999/ can't be shown"},
             {{notAModule}, 1, "no display", {"DISPLAY="}},
         }) {
        Command command = each.arguments;
        command.insert(command.begin(), Built("qelhost"));
        // A new folder for each case keeps an earlier case's message out of the log.
        const TemporaryFolder folder;
        Process host(command, {.environment = each.environment, .logFile = folder.Get() / "log"});
        // The log is read only after the host has ended, when its message is complete.
        EXPECT_EQ(host.Wait(kPatience), each.exitCode) << each.message;
        EXPECT_THAT(ReadFile(folder.Get() / "log").value_or(""), HasSubstr(each.message));
    }
}

}  // namespace
}  // namespace qel::test
