/*
 * Drives the embedded browser window with real pages and clicks and judges it by the screen, by
 * the requests that a local server got and by the addresses that were opened outside. Pages are
 * plain colours, so one look tells which page is up, and a link over the whole page leads to the
 * blue one. A click thus has two possible ends: the window turns blue, or an address joins
 * OpenedOutside while the page stays. Loading runs in the browser's own time, so a test waits for
 * one page to show before it takes the next step.
 */
#include "prj/QELAx/html_window.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "localserver/ad_pages.h"
#include "tests/host/test_control.h"
#include "tests/support/holdings.h"
#include "tests/support/hosted_page.h"

namespace qel::control {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr Rect kView{0, 0, 400, 200};
constexpr Point kOnTheLink{20, 8};
constexpr Rgb kGreen = 0x00FF00;
constexpr Rgb kBlue = 0x0000FF;
constexpr const char* kHomePage = "http://home.invalid/?a=1&b=2";
constexpr const char* kDeadUrl = "http://127.0.0.1:8999/";

bool IsOneLinkPage(const Picture& picture) {
    // The link's text covers few pixels: 0.002 of the strip of 400 by 20 asks for more than 16 of
    // them. The dominant colour differs slightly from pure black, which tells this page from an
    // empty window.
    return picture.DominantColor() == 0x030303 && picture.Crop({0, 0, 400, 20}).ShareOf(0x009CE6) > 0.002;
}

// "/rrggbb" is a page of that colour, much larger than the window, with a link to the blue one all over it.
HttpAnswer ServeColors(const HttpRequest& request) {
    if (request.path == "/moved") return {.status = 302, .headers = {{"Location", "/00ff00"}}};
    // The body is red so that a window which shows the server's error page, rather than its own
    // welcome page, is noticed.
    if (request.path == "/missing") return {.body = "<body bgcolor=red>", .status = 404, .contentType = "text/html"};
    return {.body = fmt::format(
                "<body bgcolor=#{}><a href=/0000ff style='display: block; width: 900px; height: 900px'></a>",
                request.path.substr(1)),
            .contentType = "text/html"};
}

class HtmlWindow : public testing::Test {
protected:
    static void SetUpTestSuite() { UseDesktop(); }

    void SetUp() override {
        m_frame.CreateTopLevel("frame", {kView.width, kView.height});
        ASSERT_NE(m_window.Create(m_frame.Handle(), kView, kHomePage), HWND{});
    }

    static std::vector<std::string> WaitForOpened(size_t count) {
        // The result of the wait is ignored on purpose. After a timeout the caller compares the
        // list as it stands, and its matcher reports what is missing.
        PumpMessagesUntil([&] { return OpenedOutside().size() >= count; }, kPatience);
        return OpenedOutside();
    }

    // Declared before the windows, so it is destroyed after them and can answer as long as a page
    // may ask.
    HttpServer m_server{ServeColors};
    ui::ScreenWindow m_frame;
    CHtmlWindow m_window;
};

TEST_F(HtmlWindow, ShowsTheWelcomePageWhoseLinkOpensOutside) {
    EXPECT_EQ(m_window.ShowWelcomePage(), S_OK);
    ASSERT_TRUE(Shows(kView, IsOneLinkPage));
    SaveScreenshot("welcome-page");
    Click(kOnTheLink);
    EXPECT_THAT(WaitForOpened(1), ElementsAre(kHomePage));
    EXPECT_TRUE(Shows(kView, IsOneLinkPage));
}

TEST_F(HtmlWindow, EscapesTheLinkAndItsTextAndCompletesTheScheme) {
    m_window.SetStatusText("home.invalid/\"><b>", "<body bgcolor=red><style>body { background: red }</style>");
    ASSERT_TRUE(Shows(kView, IsOneLinkPage));
    Click(kOnTheLink);
    EXPECT_THAT(WaitForOpened(1), ElementsAre("http://home.invalid/%22%3E%3Cb%3E"));
}

TEST_F(HtmlWindow, IsPlainAndFollowsLinksItself) {
    ASSERT_EQ(m_window.Navigate(m_server.Url("/00ff00")), S_OK);
    ASSERT_TRUE(Shows(kView, kGreen, 1));
    // The page is 900 pixels each way in a view of 400 by 200, so a browser would normally show
    // scroll bars. The click lands on the link only if there are none.
    Click({395, 100});  // where a scroll bar would be
    EXPECT_TRUE(Shows(kView, kBlue, 1));
    EXPECT_THAT(OpenedOutside(), IsEmpty());

    // The page itself gets the right click and turns blue 300 ms later. A context menu that came
    // up meanwhile would cover some of the blue, and the view has to be blue throughout.
    m_window.WriteHtml("<body bgcolor=red oncontextmenu=\"setTimeout(() => document.bgColor = 'blue', 300)\">");
    ASSERT_TRUE(Shows(kView, 0xFF0000, 1));
    Click({20, 20}, Button::Right);
    EXPECT_TRUE(Shows(kView, kBlue, 1));

    // The page's script must find no host object to call: the call has to throw, and only the
    // catch writes the lime block. The block starts at (8, 8) because of a page's default margin,
    // and the rest stays black.
    m_window.WriteHtml(
        "<script>try { external.Call() } catch { document.write('<div style=\"height: 50px; background: "
        "lime\">') }</script>");
    EXPECT_TRUE(Shows({8, 8, 100, 50}, kGreen, 1));
    EXPECT_TRUE(Shows({0, 100, 400, 100}, 0x000000, 1));
}

TEST_F(HtmlWindow, AsAStatusBarKeepsItsPageAndSendsLinksOutside) {
    m_window.OpenLinksOutside();
    // None of these is a link: an address that was given up at once, a spelling that the browser changes, a redirect.
    m_window.Navigate(m_server.Url("/ff0000"));
    // Three turns of the message loop let the first navigation get under way before the next one
    // replaces it.
    PumpMessagesUntil([turns = 0]() mutable { return ++turns > 2; });
    m_window.Navigate(fmt::format("HTTP://LocalHost:{}/x/../moved", m_server.Port()));
    ASSERT_TRUE(Shows(kView, kGreen, 1));

    Click(kView.Centre());
    EXPECT_THAT(WaitForOpened(1), ElementsAre(fmt::format("http://localhost:{}/0000ff", m_server.Port())));
    EXPECT_TRUE(Shows(kView, kGreen, 1));
    // The click must not load the link in the window as well, so the server may never have been
    // asked for the blue page.
    for (const HttpRequest& request : m_server.Requests()) EXPECT_NE(request.path, "/0000ff");
}

TEST_F(HtmlWindow, AnswersANavigationErrorWithTheWelcomePageAndStopsSendingLinksOutside) {
    for (const std::string& url : {std::string(kDeadUrl), m_server.Url("/missing")}) {
        // Set anew in each round, because the error switches it off. That is why the click at the
        // end of the round turns the window blue rather than opening something outside.
        m_window.OpenLinksOutside();
        m_window.Navigate(url);
        ASSERT_TRUE(Shows(kView, IsOneLinkPage)) << url;

        m_window.Navigate(m_server.Url("/00ff00"));
        ASSERT_TRUE(Shows(kView, kGreen, 1)) << url;
        Click(kView.Centre());
        ASSERT_TRUE(Shows(kView, kBlue, 1)) << url;
    }
    EXPECT_THAT(OpenedOutside(), IsEmpty());

    // Here the page's script starts the failing navigation, not a call of Navigate, and the answer
    // has to be the same.
    m_window.WriteHtml(fmt::format("<script>location = '{}'</script>", kDeadUrl));
    EXPECT_TRUE(Shows(kView, IsOneLinkPage));
}

TEST_F(HtmlWindow, FitsAnImageAdToTheWindow) {
    const HttpServer images([](const HttpRequest& /*request*/) {
        return HttpAnswer{
            .body = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8" style="background: lime"/>)",
            .contentType = "image/svg+xml"};
    });
    // The square image of 8 by 8 grows to the window's height of 200 and is centred in the width
    // of 400. It covers x from 100 to 300 and leaves black on both sides.
    m_window.WriteHtml(localserver::BuildAdPage("png", images.Url("/co"), ""));
    EXPECT_TRUE(Shows({100, 0, 200, 200}, kGreen, 0.95));
    EXPECT_TRUE(Shows({0, 0, 95, 200}, 0x000000, 1));
}

TEST_F(HtmlWindow, LoadsWhileHiddenAndFillsItsNewSize) {
    ui::HideWindow(m_window.Handle());
    ui::MoveWindow(m_window.Handle(), {0, 180, 300, 20});
    m_window.Navigate(m_server.Url("/00ff00"));
    // The request proves that the page loads while the window is hidden, before ShowWindow is
    // called.
    ASSERT_TRUE(PumpMessagesUntil([&] { return !m_server.Requests().empty(); }, kPatience));
    ui::ShowWindow(m_window.Handle());
    EXPECT_TRUE(Shows({0, 180, 300, 20}, kGreen, 1));
    EXPECT_EQ(Screenshot({0, 0, 400, 180}).ShareOf(kGreen), 0);
}

TEST_F(HtmlWindow, ItsPagesCannotEmbedARegisteredControl) {
    RegisterModule(kTestControlModule);
    // The lime colour is set after the object element, so it shows that the page got past the
    // element. The empty diary then means that the control never came to life.
    m_window.WriteHtml(
        fmt::format("<object classid='clsid:{}'></object><script>document.bgColor = 'lime'</script>", kSafeClass));
    EXPECT_TRUE(Shows(kView, kGreen, 1));
    EXPECT_EQ(Diary(), "");
}

TEST_F(HtmlWindow, LeavesNoProcessOrDescriptorBehind) {
    m_window.Navigate(m_server.Url("/00ff00"));
    ASSERT_TRUE(Shows(kView, kGreen, 1));
    // Taken once the first page is up, so that what the browser sets up on first use is not
    // mistaken for a leak.
    const Holdings before = HoldingsOf();
    constexpr size_t kRounds = 10;
    for (size_t round = 0; round < kRounds; ++round) {
        CHtmlWindow other;
        other.Create(m_frame.Handle(), kView, kHomePage);
        other.Navigate(m_server.Url("/0000ff"));
        // In even rounds the window ends with its scope while its browser is still starting. Odd
        // rounds destroy it by hand after its page has shown. Both ways must clean up.
        if (round % 2 == 0) continue;  // it goes before its process is up
        ASSERT_TRUE(Shows(kView, kBlue, 1));
        other.Destroy();
        ASSERT_TRUE(Shows(kView, kGreen, 1));
    }
    // On a busy machine the toolkit keeps a wake-up or two. A leak of our windows would leave one a round at least.
    constexpr Holdings kAllowance{.threads = Holdings::kAny, .wakeups = kRounds - 1};
    Holdings now;
    // Processes and descriptors go some time after their windows, so the holdings are measured
    // again until they fit or patience runs out.
    EXPECT_TRUE(PumpMessagesUntil([&] { return (now = HoldingsOf()).IsWithin(before, kAllowance); }, kPatience))
        << DescribeChange(before, now);
}

TEST_F(HtmlWindow, FailsWithoutItsBrowser) {
    // The frame's end takes the browser's window with it, though m_window itself lives on.
    m_frame.Destroy();
    EXPECT_EQ(m_window.Navigate(kDeadUrl), E_FAIL);
    EXPECT_EQ(m_window.ShowWelcomePage(), E_FAIL);
}

TEST_F(HtmlWindow, OpensOnlyWebAddressesOutsideAndNeverThroughAShell) {
    for (const char* url :
         {"ftp://host.invalid/", "file:///etc/passwd", "javascript:'http://'", "--help", "http", ""}) {
        EXPECT_EQ(OpenBrowserWithPost(url, ""), E_FAIL) << url;
    }
    // Each of these characters means something to a shell or a launcher. The address must arrive
    // letter by letter, so it has to be passed on as one argument.
    const std::string hostile = "https://host.invalid/$(touch x);`id` 'a' \"b\" %u";
    EXPECT_EQ(OpenBrowserWithPost(hostile, ""), S_OK);
    EXPECT_THAT(WaitForOpened(1), ElementsAre(hostile));

    const std::string path = EnvironmentVariable("PATH").value();
    ::setenv("PATH", "/nowhere", 1);
    // With this PATH no program can be found to open the address, and that has to be reported. The
    // old value is put back because later tests in this process need it.
    EXPECT_EQ(OpenBrowserWithPost(kHomePage, ""), E_FAIL);
    ::setenv("PATH", path.c_str(), 1);
}

}  // namespace
}  // namespace qel::control
