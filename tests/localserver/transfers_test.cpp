// Ad files on their way to clients of every kind, and the server under load and at its end.
#include <gmock/gmock.h>

#include <list>

#include "tests/localserver/server_fixture.h"

namespace qel::localserver {
namespace {

using test::GetRequest;
using test::RawClient;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr size_t kLargeAdSize = 10'000'000;  // more than a slot and the kernel's buffers hold together
constexpr int kSmallBuffer = 32 * 1024;

RawClient StalledClient(uint32_t fid, uint32_t seq) {
    RawClient client(kServerPort, GetRequest(AdFileTarget(fid, seq)), kSmallBuffer);
    EXPECT_TRUE(client.WaitForServer());
    return client;
}

// Holds all slots at once with forms whose last byte is missing, and then has each of them answered.
bool AllSlotsAreFree() {
    const std::string form = "port=1&cid=7&af=0&at=2" + kTracking;
    const std::string head = "POST /main.asx HTTP/1.1\r\nContent-Length: " + std::to_string(form.size() + 1);
    std::vector<RawClient> clients;
    for (size_t i = 0; i < kSlotCount; ++i) clients.emplace_back(kServerPort, head + "\r\n\r\n" + form);
    const bool noneLeft = Get("/main.asx?" + form).head.empty();
    for (RawClient& client : clients) client.Send("&");
    return noneLeft &&
           std::ranges::all_of(clients, [](RawClient& client) { return Reply(client.ReadToEnd()).IsWhole(); });
}

TEST_F(LocalServer, ALargeAdReachesASlowReaderWholeAndHoldsUpNobody) {
    const std::string content = PatternedBytes(kLargeAdSize);
    Store({.fid = 1, .content = content});
    Store({.fid = 2, .content = PatternedBytes(2 * ads::kSegmentSize)});
    Start();
    RawClient slow = StalledClient(1, 0);
    EXPECT_EQ(GetWithCurl(AdFileTarget(2, 1)), PatternedBytes(2 * ads::kSegmentSize));

    const Reply reply(slow.ReadToEnd(1ms));
    EXPECT_EQ(reply.Header("Content-Length"), "10000000");
    EXPECT_TRUE(reply.body == content);
    EXPECT_THAT(ReportedAds(), ElementsAre("2", "1"));
}

TEST_F(LocalServer, AClientThatVanishesIsNotReportedAndItsSlotComesBack) {
    Store({.fid = 1, .content = PatternedBytes(kLargeAdSize)});
    Start();
    StalledClient(1, 0);
    RawClient(kServerPort, "POST /co HTTP/1.1\r\nContent-Length: 9\r\n\r\nfid");
    EXPECT_TRUE(test::WaitUntil(AllSlotsAreFree));
    EXPECT_THAT(ReportedAds(), IsEmpty());
}

TEST_F(LocalServer, AFileWithoutARecordIsSentInChunks) {
    const std::string content = PatternedBytes(150'000);
    Store({.fid = 1, .content = content});
    RunSql("delete from AdFile_Info");
    Start();
    const Reply reply = Get(AdFileTarget(1));
    EXPECT_EQ(reply.Header("Transfer-Encoding"), "chunked");
    EXPECT_EQ(reply.Header("Content-Type"), "text/plain");
    EXPECT_EQ(GetWithCurl(AdFileTarget(1)), content);
    EXPECT_THAT(ReportedAds(), ElementsAre("1"));
}

TEST_F(LocalServer, ADamagedOrUnknownFileIsVisiblyIncompleteAndNotReported) {
    Start();
    const std::string emptySegment = "update file_content set segment = x'', SIZE = 0 where segment_id = 1;";
    for (const std::string& damage : {
             std::string("delete from file_content where segment_id = 2"),
             std::string("update File_Info set fileSize = 100000"),
             emptySegment,
             emptySegment + "delete from AdFile_Info",
             std::string("delete from file_content; delete from File_Info; delete from AdFile_Info"),
         }) {
        ASSERT_EQ(m_updater.DeleteAds({1}), 0);
        Store({.fid = 1, .content = PatternedBytes(150'000)});
        RunSql(damage);
        EXPECT_EQ(GetWithCurl(AdFileTarget(1)), std::nullopt) << damage;
    }
    EXPECT_THAT(ReportedAds(), IsEmpty());
}

TEST_F(LocalServer, AnAdDeletedInMidFileCutsTheTransferAndIsNotReported) {
    const std::string content = PatternedBytes(kLargeAdSize);
    Store({.fid = 1, .content = content});
    Start();
    RawClient client = StalledClient(1, 0);
    ASSERT_EQ(m_updater.DeleteAds({1}), 0);
    const Reply reply(client.ReadToEnd());

    EXPECT_FALSE(reply.IsWhole());
    EXPECT_TRUE(content.starts_with(reply.body));
    EXPECT_THAT(ReportedAds(), IsEmpty());
}

TEST_F(LocalServer, SendsALargeAdWhileTheUpdaterStoresAnotherAndNeitherWaits) {
    const std::string content = PatternedBytes(kLargeAdSize);
    Store({.fid = 1, .content = content});
    std::atomic<int> pauses = 0;
    m_clock.onDatabaseRetry = [&](std::stop_token) { ++pauses; };
    Start();

    std::atomic<bool> storing = true;
    std::atomic<int> sent = 0;
    std::jthread client([&] {
        while (storing) {
            const Reply reply(RawClient(kServerPort, GetRequest(AdFileTarget(1))).ReadToEnd());
            EXPECT_TRUE(reply.IsWhole() && reply.body == content);
            ++sent;
        }
    });
    for (int round = 0; round < 3; ++round) EXPECT_EQ(TryStore({.fid = 2, .content = content}), 0);
    storing = false;
    client.join();
    EXPECT_GT(sent, 0);
    EXPECT_EQ(pauses, 0);
}

TEST_F(LocalServer, ServesTwoThousandRequestsWhileTheUpdaterWrites) {
    constexpr int kRequests = 2000;
    constexpr int kRequestsPerWrite = 40;
    const std::string content = PatternedBytes(200'000);
    Store({.fid = 1, .usage = ads::kUsageBoth, .content = content});

    // On a loaded machine one write can outlast all retries, so here a retry's pause lasts until the write has ended.
    std::mutex writing;
    m_clock.onDatabaseRetry = [&](std::stop_token) { const std::scoped_lock written(writing); };
    Start();

    const std::string keys = "?port=1&dur=15&cid=7&af=1&at=2&fid=1&seq=5" + kTracking;
    const std::pair<std::string, std::string> endings[] = {
        {"/co" + keys, content},        {"/getstartco" + keys, "</PRELOAD>"},
        {"/startco" + keys, "</HTML>"}, {"/event.asx" + keys, "</ENTRY>\r\n</ASX>"},
        {"/main.asx" + keys, "</ASX>"},
    };
    std::atomic<int> taken = 0;
    std::atomic<int> sound = 0;
    std::list<std::jthread> clients;
    while (clients.size() < 32) {
        clients.emplace_back([&] {
            for (int n = taken++; n < kRequests; n = taken++) {
                const auto& [target, ending] = endings[size_t(n) % std::size(endings)];
                const Reply reply = Get(target);
                if (reply.IsWhole() && reply.body.ends_with(ending)) ++sound;
            }
        });
    }
    int written = 0;
    for (int due = 0; due < kRequests; due = taken + kRequestsPerWrite) {
        ASSERT_TRUE(test::WaitUntil([&] { return taken >= due; }));
        const std::scoped_lock lock(writing);
        if (TryStore({.fid = 2, .content = content, .channels = u"0"}) == 0) ++written;
    }
    clients.clear();

    EXPECT_EQ(sound, kRequests);
    EXPECT_GT(written, 0);
    EXPECT_TRUE(test::WaitUntil(AllSlotsAreFree));
    m_server.reset();
}

TEST_F(LocalServer, StartFailsOnAPortThatIsTaken) {
    const test::SilentServer squatter(kServerPort);
    EXPECT_EQ(CLocalServer(kServerPort, test::Root(), m_deployment).Start(), -1);
}

TEST_F(LocalServer, StopEndsAHangingReportAStalledTransferAndADatabaseWait) {
    Store({.fid = 1});
    Store({.fid = 2, .content = PatternedBytes(kLargeAdSize)});
    std::atomic<bool> stuck = false;
    m_clock.onDatabaseRetry = [&](std::stop_token stop) {
        stuck = true;
        SystemClock().Sleep(1h, stop);
    };
    Start();

    // The first of these reports hangs for ever, and the media must not wait for it.
    const test::SilentServer tracker;
    for (int seq = 0; seq < 20; ++seq) {
        const std::string loc = "&loc=127.0.0.1:" + std::to_string(tracker.Port());
        ASSERT_TRUE(Get(AdFileTarget(1, seq) + loc).IsWhole());
    }
    ASSERT_TRUE(test::WaitUntil([&] { return tracker.HasCaller(); }));
    RawClient stalled = StalledClient(2, 100);
    RunSql("begin exclusive");
    RawClient waiting(kServerPort, GetRequest("/getstartco?cid=7&af=1&at=2" + kTracking));  // which counts a play
    ASSERT_TRUE(test::WaitUntil([&] { return stuck.load(); }));

    m_server->Stop();
    EXPECT_EQ(Reply(waiting.ReadToEnd()).body, "");  // its headers may just have left
    EXPECT_FALSE(Reply(stalled.ReadToEnd()).IsWhole());
}

TEST_F(LocalServer, AStopEndsTheWaitForALockedDatabaseAtOpening) {
    const Path folder = test::Root() / "locked";
    MakeFolders(folder);
    ads::QELDBCtrol holder;  // alone on the file, so its lock keeps out readers too
    holder.Open(folder / "QEL");
    holder.ExecDML("begin exclusive");
    std::atomic<bool> opened = false;
    Worker thread;
    thread.Start("master-instance", [&](std::stop_token) {
        const CLocalServer server(kServerPort, folder, m_deployment);
        opened = true;
    });
    thread.RequestStop();
    EXPECT_TRUE(test::WaitUntil([&] { return opened.load(); }));
}

}  // namespace
}  // namespace qel::localserver
