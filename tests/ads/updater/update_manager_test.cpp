/*
 * Runs the whole CUpdateManager, with its own threads, against local servers and real folders. One
 * group of tests stops it at awkward moments: a service that says nothing, a transfer that stalls,
 * a window that takes no messages. Another kills a player process again and again and checks that
 * the next one completes the work. The last takes ads and logos from the qelnet services and reads
 * them back through a second database connection. As the work goes on in the background, the tests
 * wait for a visible effect before they act.
 */
#include "ads/updater/update_manager.h"

#include <future>

#include "ads/database/db_operator.h"
#include "ads/downloads/database_xml.h"
#include "common/digest.h"
#include "platform/os/folders.h"
#include "platform/os/hex.h"
#include "tests/ads/fast_clock.h"
#include "tests/ads/rig.h"
#include "tools/qelnet/ad_service.h"
#include "tools/qelnet/download_service.h"
#include "tools/qelnet/lineup.h"

namespace qel::ads {
namespace {

// One port serves as both the ad and the download service, and both folders are the same, so logos
// land beside the database.
void InitAndStart(CUpdateManager& manager, uint16_t port, IMessageListener* listener = nullptr) {
    EXPECT_EQ(manager.Init(listener, "US", {ServerAt(port)}, {ServerAt(port)}, Folder("user"), Folder("user")), 0);
    EXPECT_EQ(manager.Start(), 0);
}

// Half the time after which a silent transfer ends by itself.
void ExpectPromptStop(CUpdateManager& manager) {
    // Stop runs on another thread so that the wait can give up after 15 seconds. The future's
    // destructor still waits for Stop to return, so a slow Stop fails the check first and then
    // delays the end of the test.
    auto stopped = std::async(std::launch::async, [&] { return manager.Stop(); });
    EXPECT_EQ(stopped.wait_for(15s), std::future_status::ready);
}

// A player names a version only once it has committed it.
bool HasAskedWith(const Site& site, std::string_view version) {
    const auto requests = site.Requests("version");
    return !requests.empty() && requests.back().fields.at("xmltext").find(version) != std::string::npos;
}

TEST(UpdateManager, StopsWhileAServiceHangs) {
    const test::SilentServer service;
    CUpdateManager manager;
    // Stopping a manager that was never started is an error, not a wait.
    EXPECT_EQ(manager.Stop(), -1);
    InitAndStart(manager, service.Port());
    ASSERT_TRUE(test::WaitUntil([&] { return service.HasCaller(); }));
    ExpectPromptStop(manager);
}

TEST(UpdateManager, StopsInMidTransferAndLeavesNoPartOfTheFile) {
    Site site;
    site.Put("/a", {.body = Noise(100'000), .ending = test::HttpAnswer::Ending::StallHalfway});
    site.PutList("CHANNEL_LOGO", fmt::format(R"(<F name="a"><U>{}</U></F>)", site.Url("/a")));
    CUpdateManager manager;
    InitAndStart(manager, site.Port());
    // The part that has arrived lies under the file's name with "tmp" added. Waiting until it has
    // content makes sure that Stop comes in the middle of the transfer.
    ASSERT_TRUE(test::WaitUntil([&] { return !ReadFile(Folder("user") / "logo/atmp").value_or("").empty(); }));
    ExpectPromptStop(manager);
    // The database files are still there because the manager lives on; of the logo neither the
    // part nor a finished file may be left.
    EXPECT_EQ(FilesIn(Folder("user")), (Texts{"DownDatabase.Xml", "QEL", "QEL-shm", "QEL-wal"}));
}

TEST(UpdateManager, StopsWhileANoticeWaitsForTheWindow) {
    // In Send mode the sender waits for the window to answer, and the thread that owns this window
    // is busy with the test. Stop must get the sender out of that wait.
    const Window unpumped([](const Message&) { return 0; });
    CWindowMessageListener listener;
    listener.SetTarget(unpumped.Handle(), CWindowMessageListener::Mode::Send);
    Site site;
    site.PutList("CHANNEL_LOGO", fmt::format(R"(<F name="a"><U>{}</U></F>)", site.PutFile("/a", "bytes")));
    FastClock clock;
    CUpdateManager manager(clock);
    InitAndStart(manager, site.Port(), &listener);
    ASSERT_TRUE(test::WaitUntil([&] { return std::filesystem::exists(Folder("user") / "logo/a"); }));
    ExpectPromptStop(manager);
}

TEST(UpdateManager, ForcesOnlyTheLogoListAndOnlyOnce) {
    Site site;
    for (const char* type : {"CHANNEL_LOGO", "CHANNEL_PICTURE", "OTHER"}) site.PutList(type, "<R>2000000000</R>");
    // The saved state and the answers both carry 2000000000, which keeps the lists from falling
    // due by themselves. The one logo request must then be the forced one.
    ReplaceFile(Folder("user") / kDownDatabaseName, R"(<DownloadFileDatabase version="1.0">
        <FILES type="CHANNEL_LOGO"><RequestTime>2000000000</RequestTime></FILES>
        <FILES type="CHANNEL_PICTURE"><RequestTime>2000000000</RequestTime></FILES>
        <FILES type="OTHER"><RequestTime>2000000000</RequestTime></FILES></DownloadFileDatabase>)");
    FastClock clock;
    CUpdateManager manager(clock);
    InitAndStart(manager, site.Port());
    // Three version requests show that the manager has gone round several times, so a second
    // forced logo request would have shown up.
    ASSERT_TRUE(test::WaitUntil([&] { return site.Requests("version").size() >= 3; }));
    EXPECT_EQ(site.Requests("CHANNEL_LOGO").size(), 1);
    EXPECT_EQ(site.Requests("CHANNEL_PICTURE").size() + site.Requests("OTHER").size(), 0);
}

// Three ads and a logo, all of them new in each round.
void PublishRound(Site& site, int round, std::string_view version, const std::string& bytes) {
    const std::string url = site.PutFile("/file", bytes);
    const std::string checksum = BytesToHex(Sha512(AsBytes(bytes)));
    std::string versions;
    std::string info;
    // Neighbouring rounds share two ids: round 1 offers ads 1 to 3 and round 2 ads 2 to 4. Each
    // step thus replaces two ads, adds one and drops one. All of them use the same address, whose
    // bytes change with the round.
    for (int id = round; id < round + 3; ++id) {
        versions += fmt::format(R"(<AD ID="{}" V="{}"/>)", id, round);
        info += fmt::format(R"(<AD ID="{0}"><RL><U>{1}</U></RL><AV>{2}</AV><FV>{2}</FV><C>{3}</C></AD>)", id, url,
                            round, checksum);
    }
    site.PutVersions(version, versions);
    site.PutInfo(info);
    site.PutList("CHANNEL_LOGO", fmt::format(R"(<F name="a"><U>{}</U><V>{}</V><C>{}</C></F>)", url, round, checksum));
}

TEST(UpdateManager, FinishesItsWorkAfterBeingKilledAtAnyMoment) {
    Site site;
    const Path folder = Folder("user");
    for (int round = 1; round <= 20; ++round) {
        const Milliseconds lifetime(SystemRandom() % 60);
        SCOPED_TRACE(fmt::format("round {}, killed after {} ms", round, lifetime.count()));
        const std::string version = fmt::format("2001-01-01 00:00:{:02}", round);
        const std::string bytes = Noise(150'000, round);
        PublishRound(site, round, version, bytes);
        // Each start lies far beyond the last so that the lists are due again. In round 1 the
        // player starts at 200,000,000 and the manager below at 300,000,000, and round 2 goes on
        // at 400,000,000.
        const std::chrono::seconds start(round * 200'000'000LL);

        const size_t requestsBefore = site.Requests("CHANNEL_LOGO").size();
        Process player(
            {ProgramFolder() / "updating_player", std::to_string(site.Port()), folder, std::to_string(start.count())});
        // The countdown of 0 to 59 ms begins when the logo request arrives, so the kill falls
        // while files are being fetched and written.
        ASSERT_TRUE(test::WaitUntil([&] { return site.Requests("CHANNEL_LOGO").size() > requestsBefore; }));
        SystemClock().Sleep(lifetime, {});
        player.Signal(SIGKILL);
        ASSERT_EQ(player.Wait(test::kPatience), 128 + SIGKILL);

        // The XML file must be whole even right after the kill, before a manager has had a chance
        // to rewrite it.
        ASSERT_TRUE(ParseDatabaseXml(ReadFile(folder / kDownDatabaseName).value_or(""), {folder, folder}));
        {
            FastClock clock(start + 100'000'000s);
            CUpdateManager manager(clock);
            InitAndStart(manager, site.Port());
            const size_t asked = site.Requests("version").size();
            // The killed player may already have committed this version, so a request newer than
            // the manager's start is needed too. The block then ends the manager before the
            // database is examined.
            ASSERT_TRUE(test::WaitUntil([&] {
                return site.Requests("version").size() > asked && HasAskedWith(site, version) &&
                       ReadFile(folder / "logo/a") == bytes;
            }));
        }
        ASSERT_FALSE(std::filesystem::exists(folder / "QEL.damaged"));
        // Three ads of three segments each make nine rows with three distinct segment numbers.
        // More rows would be remains of an earlier round or of the killed player.
        ASSERT_EQ(Sql("pragma integrity_check; select count(*) from File_Info where fileVersion = " +
                      std::to_string(round) + "; select count(*), count(distinct segment) from file_content"),
                  "ok\n3\n9|3");
        ASSERT_TRUE(StoredFile(round) == bytes);
    }
}

// The colour of a corner of a picture or of a video's first frame, as ffmpeg decodes it.
void ExpectColour(const std::string& bytes, uint32_t colour) {
    ReplaceFile(test::Root() / "ad", bytes);
    const std::string pixels = test::Output({"ffmpeg", "-v", "error", "-i", test::Root() / "ad", "-vf", "crop=2:2:0:0",
                                             "-frames:v", "1", "-pix_fmt", "bgr24", "-f", "rawvideo", "-"});
    // In bgr24 the first byte is blue, which is the lowest byte of the colour: 0x112233 gives
    // 0x33, 0x22, 0x11. The margin of 6 allows for lossy coding.
    for (const int channel : {0, 1, 2}) EXPECT_NEAR(uint8_t(pixels.at(channel)), uint8_t(colour >> 8 * channel), 6);
}

TEST(UpdateManager, GetsTheStandInOperatorsAdsAndLogos) {
    using namespace qelnet;
    WebServer web({kLoopbackAddress, 0});
    AddAdService(web, {});
    AddDownloadService(web);
    web.Start();
    CDBOperator db;
    ASSERT_EQ(db.Open(Folder("user")), 0);
    {
        CUpdateManager manager;
        manager.Init(nullptr, "US", {ServerAt(web.Local().port, std::string(kAdServicePath))},
                     {ServerAt(web.Local().port, std::string(kDownloadServicePath))}, Folder("user"), Folder("app"));
        manager.Start();
        AdMap ads;
        // Seven is the sum of the ads checked below: three start ads, two break ads and one
        // special ad of each kind.
        ASSERT_TRUE(test::WaitUntil([&] { return db.LoadAds(AdStatus::Stored, ads) == 0 && ads.size() == 7; }));
    }
    EXPECT_EQ(FilesIn(Folder("app")).size(), 10);
    EXPECT_THAT(ReadFile(Folder("app") / "logo/101.png").value_or(""), testing::StartsWith("\x89PNG"));

    // GetAdList isn't asked about the channel, so the channel set of each ad is tested here. The
    // ids keep the order of the list, and the comparisons below depend on it.
    const auto chosenFor = [&](uint32_t usage) {
        std::vector<AdRecord> ads;
        db.GetAdList({.language = u"en", .groups = {kFreeGroup}, .usageType = usage, .appType = 2}, ads);
        std::vector<uint32_t> ids;
        for (const AdRecord& ad : ads) {
            if (NumberSetContains(kMainChannel, ad.channels)) ids.push_back(ad.file_id);
        }
        return ids;
    };
    EXPECT_EQ(chosenFor(kUsageStart), (std::vector{kImageStartAd.id, kHtmlStartAd.id, kVideoStartAd.id}));
    EXPECT_EQ(chosenFor(kUsageBreak), (std::vector{kFirstBreakAd.id, kSecondBreakAd.id}));
    uint32_t id = 0;
    EXPECT_TRUE(db.GetSpecialStartAdId(id, false) == 0 && id == kSpecialStartAd.id);
    EXPECT_TRUE(db.GetSpecialBreakAdId(id, false) == 0 && id == kSpecialBreakAd.id);
    for (const Ad& ad : {kImageStartAd, kVideoStartAd}) ExpectColour(StoredFile(ad.id), ad.card.colour);
}

}  // namespace
}  // namespace qel::ads
