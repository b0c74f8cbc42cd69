/*
 * Plays playlists from a local server and checks which colours show, in which order, and what was
 * fetched. The small builders nest: Entry gives one item, Event wraps the items for a named cue,
 * and Asx makes the document, which Publish puts on the server and whose URL goes to Play. Each
 * clip has a colour of its own, so the plain half of the picture tells which item is playing. The
 * list of fetched addresses shows which references were tried and which were left alone.
 */
#include <fmt/core.h>

#include "prj/QELAx/html_window.h"
#include "tests/prj/QELAx/renderer_fixture.h"
#include "tests/prj/QELAx/sound_meter.h"

namespace qel::control {
namespace {

using namespace test;
using testing::ElementsAre;

std::string Entry(std::string_view url, std::string_view duration = "") {
    // Without a duration the DURATION element is still written, with an empty value, so these
    // tests also cover that form.
    return fmt::format("<ENTRY CLIENTSKIP=\"NO\">\r\n<REF HREF=\"{}\"/>\r\n<DURATION VALUE=\"{}\"/>\r\n</ENTRY>", url,
                       duration);
}

std::string Event(std::string_view name, std::string_view entries, std::string_view whenDone = "RESUME") {
    return fmt::format("<EVENT NAME=\"{}\" WHENDONE=\"{}\">\r\n{}\r\n</EVENT>", name, whenDone, entries);
}

std::string Asx(std::string_view content) {
    // The version has no quotes, so the document is not well-formed XML and the reader must cope
    // with that.
    return fmt::format("<ASX VERSION=3.0>\r\n{}\r\n</ASX>", content);
}

Broadcast WithCue(Milliseconds length, Milliseconds time) {
    Broadcast broadcast(kGreen, length);
    broadcast.AddCue(time, "adEvent30");
    return broadcast;
}

using Playlists = RendererFixture;

TEST_F(Playlists, PlaysEntriesInOrderForTheirDurationsPastThoseThatFail) {
    Publish("/long", AsfClip(kRed, 90s));
    Publish("/more/short", AsfClip(kGreen, 3s));
    Publish("/last", AsfClip(kBlue, 60s));
    Publish("/more/nested.asx", Asx("<ENTRY><REF HREF=gone /><REF HREF=short /><REF HREF=spare /></ENTRY>"));
    // The long clip of 90 s is cut after 3 s and the dead entry is skipped. In the nested list,
    // references are relative to that list, so "short" becomes "/more/short". The references of
    // one entry are alternatives: "gone" fails, "short" plays, and "spare" is never fetched.
    m_renderer->Play(Publish("/main.asx", Asx(Entry("long", "00:00:03") + Entry("dead") + Entry("more/nested.asx") +
                                              Entry("last?a=1&b=2"))));
    EXPECT_TRUE(Shows(kPlainHalf, kRed));
    EXPECT_TRUE(Shows(kPlainHalf, kGreen));
    EXPECT_TRUE(Shows(kPlainHalf, kBlue));
    EXPECT_THAT(Fetched(), ElementsAre("/main.asx", "/long", "/dead", "/more/nested.asx", "/more/gone", "/more/short",
                                       "/last?a=1&b=2"));
    // An entry that fails is passed over while something else is left to play, so the parent hears
    // of no error.
    EXPECT_EQ(m_parent.Count(WM_WMP_MEDIAERROR), 0);
}

TEST_F(Playlists, HoldsAnImageOfEachKindUntilItsDurationIsOver) {
    for (const std::string codec : {"png", "mjpeg", "gif", "bmp"}) {
        Publish("/image", ImageFile(kRed, codec));
        m_renderer->Play(Publish("/main.asx", Asx(Entry("image", "10:00"))));
        EXPECT_TRUE(Shows(kView, kRed)) << codec;
        m_renderer->Stop();
        // The view has to be black again before the next kind, or the red of the last image would
        // pass for the new one.
        ASSERT_TRUE(Shows(kView, kBlack));
    }
    Publish("/clip", AsfClip(kBlue, 60s));
    const Milliseconds start = SystemClock().Ticks();
    // The image's duration of "1.5" means seconds, so the clip may not show before 1500 ms have
    // passed.
    m_renderer->Play(Publish("/main.asx", Asx(Entry("image", "1.5") + Entry("clip"))));
    EXPECT_TRUE(Shows(kPlainHalf, kBlue));
    EXPECT_GE(SystemClock().Ticks() - start, 1500ms);
}

TEST_F(Playlists, ACueBreaksTheProgrammeForItsAdsAndTheLiveStreamThenResumes) {
    InstallSoundMeter();
    // The cue comes with the burst, long before the picture gets there.
    const LiveServer live(WithCue(90s, 4s), 8s);
    Publish("/video", AsfClip(kRed, 3s));
    Publish("/image", ImageFile(kBlue, "png"));
    Publish("/event.asx", Asx(Entry("video", "00:00:10") + Entry("image", "00:05:00")));
    const Milliseconds start = SystemClock().Ticks();
    // The cue adEvent30 picks the second event, so "other.asx" is never fetched. Its red clip ends
    // after 3 s, before its 10 s are up. The image would then stay for 5 minutes, but the event's
    // own entry limits the whole break to 18 s.
    m_renderer->Play(Publish("/main.asx", Asx(Entry(live.Url()) + Event("adEvent60", Entry("other.asx")) +
                                              Event("adEvent30", Entry("event.asx?dur=30&cid=1", "00:00:18")))));
    ASSERT_TRUE(Shows(kPlainHalf, kGreen));
    ASSERT_TRUE(Shows(kPlainHalf, kRed));
    // The cue lies at 4 s. Half a second is allowed for inexact timing, but a break that began
    // when the cue arrived with the burst would come far too early.
    EXPECT_GE(SystemClock().Ticks() - start, 3500ms);
    SaveScreenshot("ad-break");
    ASSERT_TRUE(Shows(kView, kBlue));
    EXPECT_EQ(SoundLevel(), 0) << "the programme is heard during the break";

    ASSERT_TRUE(Shows(kPlainHalf, kGreen));
    EXPECT_TRUE(Moves());
    EXPECT_TRUE(Until([] { return SoundLevel() > kToneLevel / 4; }));
    // A single connection shows that the live stream was kept through the break, not opened again
    // afterwards.
    EXPECT_EQ(live.Connections(), 1);
    EXPECT_THAT(Fetched(), ElementsAre("/main.asx", "/event.asx?dur=30&cid=1", "/video", "/image"));
}

TEST_F(Playlists, AnEmptyBreakIsNoErrorAndItsCueCountsOnceOverAReconnect) {
    // The broadcast is only 3 s long, so the renderer has to connect again and meets the same cue
    // at 500 ms each time. By the third connection the event may have been fetched only once.
    const LiveServer live(WithCue(3s, 500ms));
    Publish("/event.asx", Asx(""));
    m_renderer->Play(Publish("/main.asx", Asx(Entry(live.Url()) + Event("adEvent30", Entry("event.asx")))));
    ASSERT_TRUE(Until([&] { return live.Connections() == 3; }));
    EXPECT_THAT(Fetched(), ElementsAre("/main.asx", "/event.asx"));
    EXPECT_EQ(m_parent.Count(WM_WMP_MEDIAERROR), 0);
}

TEST_F(Playlists, AnEventThatDoesNotResumeLeadsToTheNextEntry) {
    const LiveServer live(WithCue(90s, 500ms));
    Publish("/ad", AsfClip(kRed, 200ms));
    Publish("/next", AsfClip(kBlue, 60s));
    m_renderer->Play(
        Publish("/main.asx", Asx(Entry(live.Url()) + Entry("next") + Event("adEvent30", Entry("ad"), "NEXT"))));
    EXPECT_TRUE(Shows(kPlainHalf, kBlue));
    EXPECT_THAT(Fetched(), ElementsAre("/main.asx", "/ad", "/next"));
}

using AdPage = RendererFixture;

TEST_F(AdPage, PlaysItsMediaPlayerObjectFromTheParameters) {
    const std::string page = fmt::format(
        R"(<HTML><BODY leftmargin=0 topmargin=0 rightmargin=0 bottommargin=0>
           <OBJECT classid="clsid:6BF52A52-394A-11d3-B153-00C04F79FAA6" width="100%" height="100%">
           <param NAME="AutoStart" VALUE="-1"><param NAME="url" value="{}?fid=7&seq=1"><param NAME="PlayCount" VALUE="1">
           <param name="stretchToFit" value="1"><param name="uiMode" value="None"></OBJECT></BODY></HTML>)",
        Publish("/co", AsfClip(kRed, 60s)));
    const HttpServer pages([&](const HttpRequest&) { return HttpAnswer{.body = page, .contentType = "text/html"}; });
    CHtmlWindow cover;
    // The page's window lies over the renderer in the same parent, and Play is never called on
    // that renderer. The red picture can thus only come from the object in the page.
    ASSERT_NE(cover.Create(m_parent.Handle(), kView, "http://home.invalid/"), HWND{});
    cover.Navigate(pages.Url("/startco"));
    ASSERT_TRUE(Shows(kPlainHalf, kRed));
    EXPECT_TRUE(Moves());
    SaveScreenshot("ad-page");
    EXPECT_THAT(Fetched(), ElementsAre("/co?fid=7&seq=1"));
}

}  // namespace
}  // namespace qel::control
