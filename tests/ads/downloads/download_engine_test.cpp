/*
 * Tests downloading from the engine down to a single transfer, then the choice among servers and
 * the conversion of times, with local web servers in place of mocks. The engine tests queue tasks
 * through Add and read the outcome from the site's request log, the notices and the folder. Fetch
 * leaves the engine out and runs one downloader on the calling thread, so its final state can be
 * checked directly.
 */
#include "ads/downloads/server_selector.h"
#include "ads/downloads/time_text.h"
#include "tests/ads/rig.h"

namespace qel::ads {
namespace {

using enum DownloadStatus;
using Ending = test::HttpAnswer::Ending;

class DownloadEngine : public testing::Test {
protected:
    // The path is appended as text because it starts with a slash: joining with the / operator
    // would throw away the folder and give "/a" itself.
    std::optional<TaskId> Add(const std::string& path, int priority = 20) {
        return downloads.engine.Download(FileType::Other, priority, site.Url(path), Folder("files") += path);
    }

    DownloadStatus Fetch(const std::string& url, const Path& path) {
        CHttpDownloader downloader;
        downloader.Set(url, path, "agent");
        const int result = downloader.BeginDownload({});
        // The return value and the state must agree: 0 goes with Down_Completed, -1 with
        // everything else.
        EXPECT_EQ(result, downloader.State() == Down_Completed ? 0 : -1);
        return downloader.State();
    }

    // Members are destroyed in reverse, so the engine stops before the site it downloads from goes
    // away.
    Site site;
    Downloads downloads{4};
};

TEST_F(DownloadEngine, RunsByPriorityAndRefusesBeyondItsCapacity) {
    // The engine is not running yet, so all four tasks fill the queue and the fifth finds no room.
    // Lower numbers run first and equal ones in the order added: /a and /b at 20, /c at 21, /d at
    // 22.
    ASSERT_TRUE(Add("/d", 22) && Add("/a", 20) && Add("/c", 21) && Add("/b", 20));
    EXPECT_FALSE(Add("/e"));
    downloads.Finish([](TaskId, DownloadStatus) {});
    EXPECT_EQ(site.FileRequests(), (Texts{"/a", "/b", "/c", "/d"}));
    EXPECT_EQ(site.Requests("/a").at(0).userAgent, "QELPlayer 2.3.5.3");
}

TEST_F(DownloadEngine, ReportsNoCancelledTaskAndEveryLaterOne) {
    // The stalled answer keeps this task in progress, so one cancel meets a running task and the
    // other a queued one.
    site.Put("/running", {.body = Noise(100'000), .ending = Ending::StallHalfway});
    site.PutFile("/waiting", "bytes");
    downloads.engine.Start();
    const TaskId running = Add("/running").value();
    // Without this wait the first task might still be queued when it is cancelled.
    ASSERT_TRUE(test::WaitUntil([&] { return !site.FileRequests().empty(); }));
    EXPECT_EQ(downloads.engine.CancelById(Add("/waiting").value()), 0);
    EXPECT_EQ(downloads.engine.CancelById(running), 0);

    const TaskId again = Add("/waiting").value();
    // The first notice belongs to the later task, so neither cancelled one sent any. The single
    // request for /waiting shows that its cancelled task never reached the server.
    EXPECT_EQ(downloads.NextNotice(), std::pair(again, Down_Completed));
    EXPECT_EQ(site.FileRequests(), (Texts{"/running", "/waiting"}));
    EXPECT_EQ(FilesIn(Folder("files")), Texts{"waiting"});
}

TEST_F(DownloadEngine, CompletesOnlyWithAWholeGoodAnswer) {
    // The folder "new" does not exist yet. One missing level is created, while the two missing
    // levels in the last check make the download fail.
    const Path file = Folder("files") / "new" / "file";
    site.Put("/cut", {.body = Noise(1000), .ending = Ending::CutHalfway});
    site.Put("/empty", {.status = 204});
    EXPECT_EQ(Fetch(site.PutFile("/good", "bytes"), file), Down_Completed);
    EXPECT_EQ(ReadFile(file), "bytes");
    EXPECT_EQ(Fetch(site.Url("/empty"), file), Down_Completed);
    EXPECT_EQ(ReadFile(file), "");
    EXPECT_EQ(Fetch(site.Url("/missing"), file), Down_Failure);
    EXPECT_EQ(Fetch(site.Url("/cut"), file), Down_Failure);
    EXPECT_EQ(Fetch("file:///etc/passwd", file), Down_Failure);
    EXPECT_EQ(Fetch(site.Url("/good"), Folder("files") / "two" / "levels" / "file"), Down_Failure);
}

TEST_F(DownloadEngine, FailsOnAFullDisk) {
    MountSmallDisk(Folder("files"));
    // The disk holds 131072 bytes, so 300000 cannot fit. What this fetch leaves behind must keep
    // the disk full for the next one.
    EXPECT_EQ(Fetch(site.PutFile("/large", Noise(300'000)), Folder("files") / "large"), Down_Failure);
    // This one fits the stream's buffer, so only the close can tell.
    EXPECT_EQ(Fetch(site.PutFile("/small", "bytes"), Folder("files") / "small"), Down_Failure);
    Unmount(Folder("files"));
}

TEST(ServerSelector, KeepsTheServerThatAnswersAndStartsOverWhenNoneDoes) {
    // The port is fixed because the list names the primary before its server is started.
    constexpr uint16_t kPrimaryPort = 7001;
    const auto answering = [](std::string text) { return [text](const auto&) { return test::HttpAnswer{text}; }; };
    std::optional<test::HttpServer> builtIn(std::in_place, answering("default"));
    CServerSelector selector;
    selector.SetServers({ServerAt(builtIn->Port()), ServerAt(kPrimaryPort), ServerAt(test::kDeadPort)});
    const auto post = [&] { return selector.Post("<X/>", "", "failed", {}); };

    EXPECT_EQ(post(), "default");
    const test::HttpServer primary(answering("primary"), kPrimaryPort);
    EXPECT_EQ(post(), "default");
    // The post after this fails although the primary is up by now; only the following one starts
    // over and reaches it.
    builtIn.reset();
    EXPECT_EQ(post(), std::nullopt);
    EXPECT_EQ(post(), "primary");
}

TEST(ServerSelector, BeginsEachNewListWithItsPrimary) {
    const auto answering = [](std::string text) { return [text](const auto&) { return test::HttpAnswer{text}; }; };
    const test::HttpServer builtIn(answering("default")), primary(answering("primary")), second(answering("second"));
    CServerSelector selector;
    const auto post = [&] { return selector.Post("<X/>", "", "failed", {}); };
    // The list holds the built-in server, the primary and the second, in that order. With the
    // first two dead, the selector settles on the last entry.
    selector.SetServers({ServerAt(test::kDeadPort), ServerAt(test::kDeadPort), ServerAt(second.Port())});
    EXPECT_EQ(post(), "second");

    // A new list forgets the entry settled on and starts at the primary, not at the built-in
    // server in front of it. A list of one has only the built-in server to use.
    selector.SetServers({ServerAt(builtIn.Port()), ServerAt(primary.Port()), ServerAt(second.Port())});
    EXPECT_EQ(post(), "primary");
    selector.SetServers({ServerAt(builtIn.Port())});
    EXPECT_EQ(post(), "default");
}

TEST(TimeText, IsUtcWhateverTheZone) {
    ::setenv("TZ", "EST5", 1);
    ::tzset();
    // EST5 lies five hours behind UTC, so a conversion by local time would give 12:05:09 here.
    EXPECT_EQ(FormatTimeString(1204391109), "2008-03-01 17:05:09");
    EXPECT_EQ(FormatTimeString(-1), "");
    EXPECT_EQ(ParseUtcTimeString(u"2008-03-01 17:05:09"), 1204391109);
    // Digits are read by position, whatever separates them, and month 15 of 2007 runs over into
    // March 2008. A text one character shorter or longer is refused.
    EXPECT_EQ(ParseUtcTimeString(u"2007/15/01T17.05.09"), 1204391109);
    EXPECT_EQ(ParseUtcTimeString(u"2008-03-01 17:05:0"), std::nullopt);
    EXPECT_EQ(ParseUtcTimeString(u"2008-03-01 17:05:09Z"), std::nullopt);
}

}  // namespace
}  // namespace qel::ads
