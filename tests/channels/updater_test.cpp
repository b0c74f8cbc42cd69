#include <fmt/core.h>

#include <condition_variable>
#include <future>

#include "common/http_client.h"
#include "platform/os/unicode.h"
#include "tests/channels/catalogue.h"
#include "tests/support/http_server.h"
#include "tools/qelnet/channel_service.h"
#include "tools/qelnet/lineup.h"

namespace qel::channels {
namespace {

using test::HttpAnswer;
using test::HttpRequest;
using testing::ElementsAre;

// Lets the worker live through exactly the time that the test grants.
class SteppedClock : public test::ManualClock {
public:
    bool Sleep(Milliseconds duration, std::stop_token stop) override {
        std::unique_lock lock(m_mutex);
        m_wakeTime += duration;
        m_changed.notify_all();
        return m_changed.wait(lock, stop, [&] { return m_wakeTime <= m_granted; });
    }

    // Returns when the worker has done all that is due by then.
    void Run(Milliseconds duration) {
        Grant(duration);
        std::unique_lock lock(m_mutex);
        EXPECT_TRUE(m_changed.wait_for(lock, test::kPatience, [&] { return m_wakeTime > m_granted; }));
    }

    // Lets the worker live so much longer, without waiting for it to.
    void Grant(Milliseconds duration) {
        const std::scoped_lock lock(m_mutex);
        m_granted += duration;
        m_changed.notify_all();
    }

    // Whether the worker sleeps, waiting for time that isn't granted yet.
    bool IsAsleep() {
        const std::scoped_lock lock(m_mutex);
        return m_wakeTime > m_granted;
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    Milliseconds m_wakeTime{0};
    Milliseconds m_granted{0};
};

// A stop ends the worker within one of its sleep steps and a little more, whatever it waits for.
constexpr Milliseconds kStopAim = 200ms;

ServiceRecord ServerAt(uint16_t port) {
    return MakeServiceRecord<ChannelServiceRecord>({.host = "127.0.0.1", .port = port});
}

std::string Raw(std::string_view hex) {
    return std::string(AsText(test::Hex(hex)));
}

// A channel service whose four answers the test writes.
class ScriptedService {
public:
    ScriptedService() {
        Set("live", {Raw("02 00000e 00000000  00001000 00 01")});
        Set("list", {"<?xml version='1.0'?>" + ListAnswer("full", "3001", Ch(1) + Ch(2, "<T>S</T>"))});
        Set("peers", {"\r\n" + PeerServicesAnswer(PeerService(0x0A000001, 7))});
        Set("subscriptions", {SubscriptionsAnswer({2})});
    }

    ServiceRecord Record() const { return ServerAt(m_server.Port()); }
    std::vector<HttpRequest> Requests() const { return m_server.Requests(); }

    void Set(const std::string& kind, HttpAnswer answer) {
        const std::scoped_lock lock(m_mutex);
        m_answers[kind] = std::move(answer);
    }

    // What was asked for since the last call.
    std::string TakeKinds() {
        const std::vector<HttpRequest> requests = Requests();
        std::string kinds;
        for (; m_taken < requests.size(); ++m_taken) kinds += (kinds.empty() ? "" : " ") + KindOf(requests[m_taken]);
        return kinds;
    }

private:
    static std::string KindOf(const HttpRequest& request) {
        const std::string& text = request.fields.at("xmltext");
        if (text.starts_with("<X_GET_CHANNEL_DYNAMIC_LIST")) return "live";
        if (text.starts_with("<X_GET_CHANNEL_LIST")) return "list";
        return text.starts_with("<X_GET_PEER_LIST") ? "peers" : "subscriptions";
    }

    std::mutex m_mutex;
    std::map<std::string, HttpAnswer> m_answers;
    size_t m_taken = 0;
    test::HttpServer m_server{[this](const HttpRequest& request) {
        const std::scoped_lock lock(m_mutex);
        return m_answers.at(KindOf(request));
    }};
};

class Updater : public testing::Test {
protected:
    // Returns after the first tick's requests.
    void Start() {
        ASSERT_EQ(updater.Init(settings, events), 0);
        clock.Run(0ms);
    }

    std::string KindsIn(Milliseconds duration) {
        clock.Run(duration);
        return service.TakeKinds();
    }

    ScriptedService service;
    UpdaterSettings settings{.servers = {service.Record()}, .language = "en", .dataFolder = test::Root()};
    EventLog events;
    SteppedClock clock;
    CChannelUpdater updater{Deployment(), clock, [] { return 1u; }};
};

TEST_F(Updater, NeedsAServer) {
    EXPECT_EQ(updater.Init({}, events), -1);
}

TEST_F(Updater, RequestsAreEscapedAndRepeatTheLastListsVersionAndCountry) {
    const std::string longText(600, 'x');
    settings.language = "<\"" + longText;
    service.Set("list", {ListAnswer("full", "3&quot;", "<LOCALE><COUNTRY>&amp;" + longText + "</COUNTRY></LOCALE>")});
    updater.SetUser(0xAB00000000CD, true);
    Start();
    clock.Run(60s);

    const auto live = [](const std::string& locale) {
        return R"(/list/live <X_GET_CHANNEL_DYNAMIC_LIST event="getChannelDynamicList" version="0" docver="2.0"> )" +
               locale + "</X_GET_CHANNEL_DYNAMIC_LIST>";
    };
    const auto list = [&](const std::string& version, const std::string& locale) {
        return R"(/list/all <X_GET_CHANNEL_LIST peer_id=" " version=")" + version + R"(" language="&lt;&quot;)" +
               longText + R"(" class="1" event="getChannelList" docver="3.0"><APP>QELPlayer</APP>)" + locale +
               " <FULL_USER_ID>aa</FULL_USER_ID><USERNAME>bb</USERNAME><PASSWORD>zk</PASSWORD> </X_GET_CHANNEL_LIST>";
    };
    const std::string subscriptions = R"(/list/all <X_GET_SUBSCRIBED_CHANNELS event="getSubscribedChannels" )"
                                      R"(docver="2.0"> <USERID>ab00000000cd</USERID></X_GET_SUBSCRIBED_CHANNELS>)";
    const std::string locale = "<LOCALE><COUNTRY>&amp;" + longText + "</COUNTRY></LOCALE>";
    std::vector<std::string> sent;
    for (const HttpRequest& request : service.Requests()) {
        EXPECT_EQ(request.userAgent, "QELPlayer 2.3.5.3");
        sent.push_back(request.path + " " + request.fields.at("xmltext"));
    }
    EXPECT_THAT(sent, ElementsAre(live(""), list("2007-06-10 08:18:36", ""),
                                  R"(/list/all <X_GET_PEER_LIST event="getPeerServiceList"/>)", subscriptions,
                                  live(locale), list("3&quot;", locale), subscriptions));
}

TEST_F(Updater, FetchesEachThingWhenItIsDue) {
    settings.tickPeriod = 100s;
    settings.listPeriod = 250s;
    Start();
    EXPECT_EQ(KindsIn(99s), "live list peers");
    EXPECT_EQ(events.Take(), "live-added 1, added 1, added 2, loaded 0");
    EXPECT_EQ(updater.GetChannelUrl(1), "qelp://10.0.0.1:7/1.0.0.0");
    EXPECT_EQ(KindsIn(1s), "live");
    EXPECT_EQ(KindsIn(100s), "live list");

    service.Set("live", {Raw("02 000014 00000000  00001000 00 01  00003000 00 01")});
    service.Set("list", {ListAnswer("increment", "3002", Ch(3))});
    service.Set("peers", {PeerServicesAnswer("")});
    EXPECT_EQ(KindsIn(100s), "live list peers") << "a channel appeared";
    EXPECT_EQ(events.Take(), "live-added 3, added 3");
    EXPECT_EQ(KindsIn(100s), "live peers") << "the peer services were refused";

    service.Set("live", {"<html>"});
    EXPECT_EQ(KindsIn(300s), "live live live") << "nothing moves without the live state";
    EXPECT_FALSE(std::filesystem::exists(test::Root() / "ChannelList.xml"));
    EXPECT_FALSE(std::filesystem::exists(test::Root() / "PeerList.xml"));
}

TEST_F(Updater, BadAnswersLeaveTheCatalogueAsItWas) {
    const auto spoil = [](const std::string& good) {
        return std::vector<HttpAnswer>{{""},
                                       {good.substr(0, good.size() - 5)},
                                       {good + "<"},
                                       {good + std::string(512 * 1024, ' ')},
                                       {.body = good, .ending = HttpAnswer::Ending::CutHalfway},
                                       {"<html><body>Bad gateway</body></html>", 502}};
    };
    const auto lists = spoil(ListAnswer("full", "3002", Ch(3)));
    const auto peers = spoil(PeerServicesAnswer(PeerService(0x0A000002, 7)));
    const auto subscriptions = spoil(SubscriptionsAnswer({1}));
    settings.tickPeriod = 300s;
    updater.SetUser(1, true);
    Start();
    service.TakeKinds();
    events.Take();
    for (size_t i = 0; i < lists.size(); ++i) {
        SCOPED_TRACE(i);
        service.Set("list", lists[i]);
        service.Set("peers", peers[i]);
        service.Set("subscriptions", subscriptions[i]);
        EXPECT_EQ(KindsIn(300s), "live list peers subscriptions");
        EXPECT_EQ(events.Take(), "");
        EXPECT_EQ(updater.GetChannelUrl(1), "qelp://10.0.0.1:7/1.0.0.0");
    }
}

TEST_F(Updater, FailsOverOnceThroughTheRotationAndThenKeepsToTheDefault) {
    std::array<ScriptedService, 5> servers;
    const auto breakDown = [&](size_t index) {
        servers[index].Set("live", {.body = "half", .ending = HttpAnswer::Ending::CutHalfway});
    };
    const auto nextTick = [&](Milliseconds duration = 60s) {
        clock.Run(duration);
        std::vector<std::string> kinds;
        for (ScriptedService& server : servers) kinds.push_back(server.TakeKinds());
        return kinds;
    };
    settings.servers.clear();
    for (const ScriptedService& server : servers) settings.servers.push_back(server.Record());

    breakDown(1);
    Start();
    EXPECT_THAT(nextTick(0s), ElementsAre("", "live", "", "live list peers", ""));
    breakDown(3);
    breakDown(4);
    EXPECT_THAT(nextTick(), ElementsAre("", "", "live list", "live", "live"));
    breakDown(2);
    breakDown(0);
    EXPECT_THAT(nextTick(), ElementsAre("live", "", "live", "", ""));
    EXPECT_THAT(nextTick(), ElementsAre("live", "", "", "", ""));
}

TEST_F(Updater, FollowsSignInAndSignOutInEitherEncoding) {
    settings.subscriptionPeriod = 120s;
    Start();
    service.TakeKinds();
    events.Take();
    const std::u16string wide = NarrowToWide(SubscriptionsAnswer({2}));
    for (const std::string& answer : {SubscriptionsAnswer({2}), AsUtf16Le(wide), AsUtf16Le(u"\uFEFF" + wide)}) {
        service.Set("subscriptions", {answer});
        updater.SetUser(7, true);
        EXPECT_EQ(KindsIn(100ms), "subscriptions");
        EXPECT_EQ(events.Take(), "unlocked 2");
        updater.SetUser(0, false);
        EXPECT_EQ(KindsIn(100ms), "");
        EXPECT_EQ(events.Take(), "locked 2");
    }
    updater.SetUser(7, true);
    EXPECT_EQ(KindsIn(120s), "subscriptions live list live list subscriptions");
}

TEST_F(Updater, StartsFromTheCacheOfAnEarlierRun) {
    settings.cacheEnabled = true;
    service.Set("list", {ListAnswer("full", "3001", Ch(1, "<N>&amp;&lt;&gt;\"%😀</N>"))});
    Start();
    updater.Stop();
    EXPECT_EQ(ReadFile(test::Root() / "PeerList.xml"), PeerServicesAnswer(PeerService(0x0A000001, 7)));

    UpdaterSettings offline = settings;
    offline.servers = {ServerAt(test::kDeadPort)};
    EventLog laterEvents;
    CChannelUpdater later{Deployment()};
    ASSERT_EQ(later.Init(offline, laterEvents), 0);
    EXPECT_EQ(laterEvents.Take(), "added 1, loaded 0");
    EXPECT_EQ(later.GetChannelByNum(1)->name, u"&<>\"%😀");
    EXPECT_EQ(later.GetChannelUrl(1), "qelp://10.0.0.1:7/1.0.0.0");

    offline.cacheEnabled = false;
    CChannelUpdater uncached{Deployment()};
    ASSERT_EQ(uncached.Init(offline, laterEvents), 0);
    EXPECT_EQ(uncached.GetChannel(1), nullptr);
    EXPECT_EQ(uncached.NextPeerService(), 1) << "the peer services are read all the same";
}

TEST_F(Updater, CachesThePeerServicesAsTheyWereRead) {
    settings.cacheEnabled = true;
    const std::string answer = PeerServicesAnswer(PeerService(0x0A000001, 7));
    service.Set("peers", {"\r\n" + answer + std::string("\0<junk", 6)});
    Start();
    updater.Stop();
    EXPECT_EQ(ReadFile(test::Root() / "PeerList.xml"), answer);

    CChannelUpdater later{Deployment()};
    ASSERT_EQ(later.Init({.servers = {ServerAt(test::kDeadPort)}, .dataFolder = test::Root()}, events), 0);
    EXPECT_EQ(later.NextPeerService(), 1) << "the cached service and the default";
}

TEST_F(Updater, StopEndsEveryKindOfWait) {
    // How long the stop itself takes once the worker waits. The worker's clock lends it only the aim, so that a sleep
    // which the stop doesn't end holds the stop back. Past the deadline it gets all the time it asks for, to end.
    const auto stopTime = [&](ServiceRecord server, IUpdateListener& listener,
                              const std::function<bool(SteppedClock&)>& waits) {
        SteppedClock workerClock;
        CChannelUpdater waiting{Deployment(), workerClock};
        waiting.Init({.servers = {std::move(server)}, .tickPeriod = 1h}, listener);
        EXPECT_TRUE(test::WaitUntil([&] { return waits(workerClock); }));
        auto stopped = std::async(std::launch::async, [&] {
            const auto start = std::chrono::steady_clock::now();
            waiting.Stop();
            return std::chrono::ceil<Milliseconds>(std::chrono::steady_clock::now() - start);
        });
        workerClock.Grant(kStopAim);
        if (stopped.wait_for(test::kPatience) == std::future_status::ready) return stopped.get().count();
        workerClock.Grant(24h);
        return Milliseconds::max().count();
    };

    const test::HttpServer broken([](const HttpRequest&) { return HttpAnswer{.status = 500}; });
    EXPECT_LE(stopTime(ServerAt(broken.Port()), events, [](SteppedClock& worker) { return worker.IsAsleep(); }),
              kStopAim.count())
        << "a tick's sleep after a refused live state";

    const test::SilentServer silent;
    EXPECT_LE(stopTime(ServerAt(silent.Port()), events, [&](SteppedClock&) { return silent.HasCaller(); }),
              kStopAim.count())
        << "a transfer";

    const Window neverPumped([](const Message&) { return 0; });
    std::atomic<bool> sending = false;
    CCallbackUpdateListener forwarder([&](uint32_t code, int32_t /*w*/, const std::any& l) {
        sending = true;
        SendMessage(neverPumped.Handle(), {.id = code, .payload = l});
    });
    for (const uint32_t code : kUpdateEvents) forwarder.AddCode(code);
    EXPECT_LE(stopTime(service.Record(), forwarder, [&](SteppedClock&) { return sending.load(); }), kStopAim.count())
        << "an event that the window doesn't take";
}

TEST_F(Updater, AReaderSeesWholeRecordsDuringAStormOfUpdates) {
    constexpr uint32_t kChannels = 40;
    const auto listOfRound = [](uint32_t round) {
        std::string channels;
        std::string members;
        for (uint32_t id = 1 + round % 3; id <= kChannels; id += 1 + round % 2) {
            channels += Ch(id, fmt::format("<NUM>{0}</NUM><N>{0}</N>", (id + round) % kChannels));
            members += fmt::format("<GC>{}</GC>", id);
        }
        return ListAnswer("full", std::to_string(4000 + round),
                          fmt::format(R"({}<G ID="{}" N="g">{}</G>)", channels, 1 + round % 4, members));
    };
    service.Set("list", {listOfRound(0)});
    settings.tickPeriod = 300s;
    Start();

    std::atomic<size_t> passes = 0;
    const std::jthread reader([&](std::stop_token stop) {
        for (; !stop.stop_requested(); ++passes) {
            for (uint32_t key = 1; key <= kChannels; ++key) {
                if (const ChannelRef channel = updater.GetChannelByNum(key)) {
                    ASSERT_EQ(WideToNarrow(channel->name), std::to_string(key));
                }
                if (const ChannelRef channel = updater.GetChannel(key)) {
                    ASSERT_EQ(channel->name, channel->description);
                }
                ASSERT_LE(updater.GetChannelGroups(key).size(), 2u);
                ASSERT_TRUE(updater.GetChannelUrl(key).value_or(".0.0.0").ends_with(".0.0.0"));
                updater.NextPeerService();
            }
        }
    });
    ASSERT_TRUE(test::WaitUntil([&] { return passes > 0; }));
    for (uint32_t round = 1; round <= 60; ++round) {
        service.Set("list", {listOfRound(round)});
        service.Set("live", {Raw(fmt::format("02 00000e 00000000  00005000 {:02x} 01", round))});
        service.Set("subscriptions", {SubscriptionsAnswer({1 + round % kChannels})});
        updater.SetUser(round, round % 3 != 0);
        clock.Run(300s);
    }
    EXPECT_EQ(updater.GetChannelByNum(21)->id, 1u);
}

TEST_F(Updater, LearnsTheStandInOperatorsLineupAndItsChanges) {
    using namespace qelnet;
    WebServer web({kLoopbackAddress, 0});
    ChannelService channelService(web, {.brokerPort = 4000});
    channelService.SetPeerServices({{kLoopbackAddress, test::kDeadPort}, {kLoopbackAddress, 4000}});
    web.Start();
    settings.servers = {ServerAt(web.Local().port)};
    Start();

    EXPECT_EQ(updater.GetChannelByNum(1)->adFlag, 3);
    EXPECT_EQ(updater.GetChannelByNum(2)->name, u"Télé Deux");
    EXPECT_EQ(updater.GetChannelByNum(3)->kind, ChannelKind::Stream);
    EXPECT_TRUE(updater.GetChannelByNum(4)->locked);
    EXPECT_EQ(updater.GetChannelByNum(5)->status, kStatusOffAir);
    EXPECT_THAT(updater.GetChannelGroups(kMainChannel), ElementsAre(kFreeGroup, kNewsGroup));
    EXPECT_EQ(updater.GetChannelUrl(kStreamChannel), std::nullopt);
    EXPECT_EQ(updater.GetChannelUrl(kMainChannel), "qelp://127.0.0.1:1/101.0.0.0");
    updater.NextPeerService();
    EXPECT_EQ(updater.GetChannelUrl(kMainChannel), "qelp://127.0.0.1:4000/101.0.0.0");

    events.Take();
    channelService.DeleteChannel(kAdFreeChannel);
    updater.SetUser(1, true);
    clock.Run(60s);
    EXPECT_EQ(events.Take(), "unlocked 104, live-removed 102, left 10/102, deleted 102");
    EXPECT_EQ(channelService.LiveRequestCount(), 2u);
    web.Stop();
}

}  // namespace
}  // namespace qel::channels
