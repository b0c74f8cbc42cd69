// What a viewer sees, from "Ready" to "Stopped", on every kind of channel.
#include "tests/system/television.h"

#include <gmock/gmock.h>

#include "engine/spmsg/broker_messages.h"
#include "platform/os/folders.h"
#include "platform/os/hex.h"
#include "platform/os/named_objects.h"
#include "tools/qelnet/ads.h"
#include "tools/qelnet/pages.h"

namespace qel::test {
namespace {

using namespace qelnet;

// What Call returns when the control refuses with E_FAIL.
constexpr std::string_view kFail = "threw 0x80004005";

std::string EncipheredUrl(std::string_view address) {
    // The "A" after the scheme marks the rest as an enciphered address in hexadecimal. The address
    // goes in without a scheme of its own.
    return "qel://A" + BytesToHex(AsBytes(OpensslEncipher(Deployment::Keys().service, address)));
}

bool IsReported(const Operator& station, const Ad& ad) {
    // Reports arrive some time after the ad was shown, hence the wait. The count has to be one, so
    // an ad reported twice by then doesn't pass.
    return WaitUntil([&] { return std::ranges::count(station.Tracker().Reports(), ad.id, &AdReport::ad) == 1; });
}

TEST_F(Television, GoesTheWholeRoadFromReadyThroughAdsAndProgrammeToStopped) {
    options.startAds = StartAds::Image;
    TurnOn();
    ASSERT_TRUE(ShowsStatus("Ready"));
    SaveScreenshot("road-1-ready");
    // The ad must be in the player's database before Play, or the channel could start without it.
    WaitForAds();

    ASSERT_EQ(Call("tv.Play('qel://1')"), "ok");
    EXPECT_TRUE(Shows(VideoArea(tv), kImageStartAd.card.colour, 0.8));
    EXPECT_TRUE(ShowsStatus("Starting channel...please wait"));
    const Rect strip = StatusStrip(tv);
    // A small patch at the strip's left end is enough, as it is coloured early and stays so while
    // the box fills.
    EXPECT_TRUE(Shows({strip.x + 3, strip.y + 4, 4, 10}, 0x009CE6)) << "the progress box fills from the left";
    SaveScreenshot("road-2-start-ad");

    ASSERT_TRUE(ShowsProgramme());
    EXPECT_TRUE(Shows(strip, kMessageColour, 0.6));
    EXPECT_EQ(Evaluate("tv.IsStreaming"), "true");
    SaveScreenshot("road-3-programme");

    station->ChannelSource(kMainChannel).CueAdBreak(30s);
    // The shares of both ads are added, so it doesn't matter which of the two is on the screen
    // when the shot is taken.
    ASSERT_TRUE(Shows(VideoArea(tv), [](const Picture& picture) {
        return picture.ShareOf(kFirstBreakAd.card.colour) + picture.ShareOf(kSecondBreakAd.card.colour) > 0.8;
    }));
    SaveScreenshot("road-4-break");
    // The programme has to return by itself after the break.
    EXPECT_TRUE(ShowsProgramme());
    for (const Ad& ad : {kImageStartAd, kFirstBreakAd, kSecondBreakAd}) EXPECT_TRUE(IsReported(*station, ad)) << ad.id;
    EXPECT_TRUE(WaitUntil([] { return exists(AppFolderIn(LocationPath(Location::CommonData)) / "logo/101.png"); }));

    ASSERT_EQ(Call("tv.Stop()"), "ok");
    EXPECT_TRUE(ShowsWelcome("Stopped"));
    // The welcome screen only shows that the control has stopped; the broker must also have let
    // the viewer go.
    EXPECT_TRUE(WaitUntil([&] { return Viewers(kMainChannel) == 0; }));
    SaveScreenshot("road-5-stopped");
}

// The first of the pair is what the operator offers, the second the ad that must then appear.
class StartAd : public Television, public testing::WithParamInterface<std::pair<StartAds, Ad>> {};

TEST_P(StartAd, CoversTheVideoAndIsReported) {
    const auto& [offer, ad] = GetParam();
    options.startAds = offer;
    TurnOn();
    WaitForAds();

    // An ad whose time is over gives way to a programme that plays, and on a busy machine an ad can take longer than
    // that to be drawn. Without its broker the programme waits, and the engine calls again every few seconds.
    station->PeerService().Stop();
    ASSERT_EQ(Call("tv.PlayWithNum(1)"), "ok");
    EXPECT_TRUE(Shows(VideoArea(tv), ad.card.colour, 0.8));
    SaveScreenshot(std::string("start-ad-").append(ad.card.title));
    // With the broker back, one of the engine's repeated calls succeeds, and the programme
    // replaces the ad.
    station->PeerService().Start();
    EXPECT_TRUE(ShowsProgramme());
    EXPECT_TRUE(IsReported(*station, ad));
}

// Image ads aren't in the list because the test of the whole road covers them.
INSTANTIATE_TEST_SUITE_P(Television, StartAd,
                         testing::Values(std::pair(StartAds::Html, kHtmlStartAd),
                                         std::pair(StartAds::Video, kVideoStartAd)));

TEST_F(Television, PlaysEveryFormOfUrl) {
    TurnOn();
    // A channel number with leading zeros and a slash, the plain address of a broker and stream,
    // and the same address enciphered.
    for (const std::string& play : {std::string("tv.Play('qel://0001/')"),
                                    {"tv.Play('qelp://127.0.0.1:3940/101.0.0.0')"},
                                    "tv.PlayWithKey('" + EncipheredUrl("127.0.0.1:3940/101.0.0.0") + "')"}) {
        ASSERT_EQ(Call(play), "ok");
        ASSERT_TRUE(ShowsProgramme()) << play;
        // Without the stop, the next form would ask for a channel that is already playing, and its
        // picture would prove nothing.
        Call("tv.Stop()");
        ASSERT_TRUE(ShowsWelcome("Stopped"));
    }
}

TEST_F(Television, PlaysAStreamChannelWithoutTheEngineAndGivesNoticeWhenItIsLeft) {
    TurnOn();
    station->Streams().PrepareClip();
    ASSERT_EQ(Call("tv.Play('qel://3')"), "ok");
    ASSERT_TRUE(Shows(VideoArea(tv), kStreamChannelColour, 0.5));
    EXPECT_TRUE(Shows(StatusStrip(tv), kMessageColour, 0.6));
    // The property speaks of the engine, which this kind of channel doesn't use, so it stays false
    // although a picture is showing.
    EXPECT_EQ(Evaluate("tv.IsStreaming"), "false");
    // Describes the shape only, as the 16 hexadecimal digits and the time differ from run to run.
    // 103 stands for channel 3, and 970 is the value of BuildVerNum.
    const auto isTrackId = testing::MatchesRegex("1/[0-9a-f]{16}/0/103/970/[0-9-]{5} [0-9:]{5} [-+][0-9]+/1/1");
    EXPECT_THAT(station->Streams().PlaylistRequests(), ElementsAre(isTrackId));
    SaveScreenshot("stream-channel");

    ASSERT_EQ(Call("tv.Play('qel://1')"), "ok");
    // Checked without a wait: the notice must have arrived by the time Play returns.
    EXPECT_THAT(station->Streams().StopNotices(), ElementsAre(isTrackId));
    ASSERT_TRUE(ShowsProgramme());

    station->Streams().WithdrawPlaylist();
    ASSERT_EQ(Call("tv.Play('qel://3')"), "ok");
    EXPECT_TRUE(ShowsWelcome("Can not connect to the channel"));
    // The failed attempt gives notice too, which makes two with the one from the channel change.
    EXPECT_EQ(station->Streams().StopNotices().size(), 2);
}

TEST_F(Television, RefusesWhatItCannotPlayAndOnlyALockedChannelEndsTheProgramme) {
    TurnOn();
    // With nothing playing, a locked channel is no error to the script, and the status stays as it
    // was.
    EXPECT_EQ(Call("tv.Play('qel://4')"), "ok");
    EXPECT_TRUE(ShowsStatus("Ready"));
    ASSERT_EQ(Call("tv.Play('qel://1')"), "ok");
    ASSERT_TRUE(ShowsProgramme());

    // Unknown numbers, an unlisted stream, a foreign scheme and an overlong address must all throw
    // and leave the programme alone.
    for (const char* refused :
         {"tv.Play('qel://99')", "tv.PlayWithNum(99)", "tv.Play('qelp://127.0.0.1:3940/999.0.0.0')",
          "tv.Play('http://127.0.0.1/')", "tv.Play('qel://A' + 'F'.repeat(100000))"}) {
        EXPECT_EQ(Call(refused), kFail) << refused;
    }
    EXPECT_EQ(Call("tv.Play('qel://5')"), "ok") << "off air";
    EXPECT_EQ(Call("tv.Play('qel://1')"), "ok") << "the current one";
    EXPECT_TRUE(ShowsProgramme());
    // A picture alone could also come from a programme that was left and joined again; no leave
    // message rules that out.
    EXPECT_EQ(station->PeerService().Count(engine::MessageType::MSG_LEAVE), 0);

    // The same call as at the start, but now there is a programme to end, and the status gives the
    // reason.
    EXPECT_EQ(Call("tv.Play('qel://4')"), "ok");
    EXPECT_TRUE(ShowsWelcome("Stopped: Subscribe Channel"));
}

TEST_F(Television, ADeletedChannelStopsAndThenPlaysOnlyFromAnEncipheredAddress) {
    TurnOn();
    ASSERT_EQ(Call("tv.Play('qel://1')"), "ok");
    ASSERT_TRUE(ShowsProgramme());

    station->Channels().DeleteChannel(kMainChannel);
    EXPECT_TRUE(ShowsWelcome("Stopped"));
    // The player must have fetched the list without the channel before it is asked for it again.
    WaitForCatalogue();
    EXPECT_EQ(Call("tv.Play('qel://1')"), kFail);
    // The enciphered address names broker and stream itself, so it works without an entry in the
    // list.
    EXPECT_EQ(Call("tv.Play('" + EncipheredUrl("127.0.0.1:3940/101.0.0.0") + "')"), "ok");
    EXPECT_TRUE(ShowsProgramme());
}

TEST_F(Television, TellsWhyTheBrokerTurnsItAway) {
    TurnOn();
    for (const auto& [reason, text] :
         {std::pair(0x10100, "Stopped: Channel does not exist."), {0x10101, "Stopped: Subscribe Channel"}}) {
        // The denial is replaced before each Play, so each round meets its own reason.
        station->PeerService().Deny(reason);
        ASSERT_EQ(Call("tv.Play('qel://1')"), "ok");
        EXPECT_TRUE(ShowsWelcome(text));
    }
}

TEST_F(Television, GoesToTheNextPeerServiceAfterADeadBroker) {
    options.brokerPort = 3941;
    options.tcpOnly = true;
    // No route leads to the first one in the test's namespace.
    station.emplace(options).Channels().SetPeerServices({*Endpoint::Parse("192.0.2.1:3940"), {kLoopbackAddress, 3941}});
    // Keeps the operator made above, so the page finds both peer services in its first catalogue.
    TurnOn();

    ASSERT_EQ(Call("tv.Play('qel://1')"), "ok");
    // The first Play ends here instead of trying the next service by itself. Only the second Play
    // goes on to it.
    EXPECT_TRUE(ShowsWelcome("Stopped"));

    ASSERT_EQ(Call("tv.Play('qel://1')"), "ok");
    EXPECT_TRUE(ShowsProgramme());
}

TEST_F(Television, WithoutAnyServiceSaysSoAndPlaysNothing) {
    // No operator exists here, so OpenPage is used: TurnOn would start one, and WaitForCatalogue
    // needs one.
    OpenPage(PlayerElement("tv"));
    EXPECT_TRUE(ShowsStatus("Player can not be initialized, please restart"));
    EXPECT_EQ(Call("tv.Play('qel://1')"), kFail);
    // Even a full address is refused, although it needs no list to find the broker.
    EXPECT_EQ(Call("tv.Play('qelp://127.0.0.1:3940/101.0.0.0')"), kFail);
    SaveScreenshot("no-services");
}

TEST_F(Television, WithoutALocalServerStillPlays) {
    // Another process is the master, and never publishes a port.
    const auto heart = NamedMutex::CreateOwned("DAZIDEDOZU_MUTEXT_OBJECT/heart-mutex");
    // Both mutexes are held until the test ends, and they must exist before the page opens.
    const auto memory = NamedMutex::CreateOwned("DAZIDEDOZU_MUTEXT_OBJECT/sharedmem-mutex");
    TurnOn();
    ASSERT_EQ(Call("tv.Play('qel://1')"), "ok");
    EXPECT_TRUE(ShowsProgramme());
    // Proves that the player met the other master. If the names no longer matched, the programme
    // would play just the same and the test would check nothing.
    EXPECT_THAT(page->Log(), testing::HasSubstr("Become a slave"));
}

}  // namespace
}  // namespace qel::test
