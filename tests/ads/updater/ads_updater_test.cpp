/*
 * Drives CAdsUpdater one step at a time against a local site, with a clock that moves only when
 * told to. A cycle asks for the version list and for facts about ads that differ, and queues their
 * files; the notices of finished downloads go back in through EventListen, and a later cycle
 * commits the list's version. The tests then read the database, the folder and the requests the
 * site saw. The version is the thing to watch: it may change only when everything the list named
 * is stored.
 */
#include "ads/updater/ads_updater.h"

#include "platform/os/hex.h"
#include "tests/ads/rig.h"

namespace qel::ads {
namespace {

// The defaults describe a complete ad, so Publish(10, {{}}) offers one ad with id 1 and the
// content "bytes".
struct Offer {
    uint32_t id = 1;
    uint32_t adVersion = 1;
    uint32_t fileVersion = 1;
    std::string bytes = "bytes";
    uint32_t usage = kUsageStart;
};

class AdsUpdater : public testing::Test {
protected:
    AdsUpdater() { Start(); }

    // The primary is dead throughout.
    void Start(size_t queueCapacity = 100) {
        // The updater was built on the engine inside downloads, so it has to go before the next
        // line replaces that engine. The folder stays, which lets a test call Start again to act
        // out a restart.
        updater.reset();
        updater.emplace(downloads.emplace(queueCapacity).engine, clock);
        EXPECT_EQ(updater->Initialize("A&B", {ServerAt(site.Port()), ServerAt(test::kDeadPort)}, Folder("user")), 0);
    }

    // The list's version is that many seconds, and its files are /ID.FILEVERSION. The next request is due.
    void Publish(int version, const std::vector<Offer>& offers) {
        std::string versions;
        std::string info;
        for (const Offer& offer : offers) {
            versions += fmt::format(R"(<AD ID="{}" V="{}"/>)", offer.id, offer.adVersion);
            // The site serves only the second address, so a file arrives only if the engine gets
            // as far as that one.
            info += fmt::format(R"(<AD ID="{}"><RL><U>http://never</U><U>{}</U></RL><AV>{}</AV><FV>{}</FV><UT>{}</UT>)"
                                "<FT>wmv</FT><C>{}</C></AD>",
                                offer.id, site.PutFile(fmt::format("/{}.{}", offer.id, offer.fileVersion), offer.bytes),
                                offer.adVersion, offer.fileVersion, offer.usage,
                                BytesToLowerHex(AsBytes(test::OpensslSha512(offer.bytes))));
        }
        // The number becomes the seconds of the timestamp, so it has to stay below 60: version 10
        // is sent as 00:00:10 and stored as 10.
        site.PutVersions(fmt::format("1970-01-01 00:00:{:02}", version), versions);
        site.PutInfo(info);
        // Sixty seconds is the interval that applies when the list names none, as these lists do.
        clock.Advance(60s);
    }

    void Cycle() { updater->UpdateAllAds({}); }

    void Finish() {
        downloads->Finish([this](TaskId id, DownloadStatus status) { updater->EventListen(id, status, {}); });
    }

    // The first cycle queues the files and the second commits the version. The clock stands still
    // between them, so the second sends no new version request.
    void Update() {
        Cycle();
        Finish();
        Cycle();
    }

    static std::string Version() { return Sql("select Version from File_Type where Type_ID = 3"); }
    static std::string Ads() {
        return Sql("select group_concat(file_id || ':' || adVersion || ':' || usageType, ' ') from AdFile_Info");
    }
    // At least one request with this key must have arrived, since back() needs an element.
    std::string LastRequest(std::string_view key) const { return site.Requests(key).back().fields.at("xmltext"); }

    test::ManualClock clock;
    Site site;
    std::optional<Downloads> downloads;
    std::optional<CAdsUpdater> updater;
};

TEST_F(AdsUpdater, FillsAnEmptyFolderAndCommitsTheVersionLast) {
    const std::string bytes = Noise(200'000);
    Publish(10, {{.id = 1, .bytes = bytes}, {.id = 2}});
    Cycle();
    EXPECT_EQ(LastRequest("version"),
              R"(<X_GET_AD_VERSION_LIST docver="1.0" version="1970-01-01 00:00:00"><APP>QELPlayer</APP>)"
              "<APPVER>2.3.5.3</APPVER><LOCALE><COUNTRY>A&amp;B</COUNTRY></LOCALE></X_GET_AD_VERSION_LIST>");
    EXPECT_EQ(LastRequest("info"),
              R"(<X_GET_AD_INFO_LIST docver="1.0" ><AD ID="1" V="0" /><AD ID="2" V="0" /></X_GET_AD_INFO_LIST>)");
    EXPECT_EQ(site.Requests("info").back().userAgent, "QELPlayer 2.3.5.3");
    // The downloads are queued but not done, so this cycle must leave the version at 0. Were it
    // committed now, a restart would take the missing files for stored.
    Cycle();
    EXPECT_EQ(Version(), "0");

    Finish();
    Cycle();
    EXPECT_EQ(Sql("select * from File_Type where Type_ID = 3"),
              fmt::format("3|ADVERTISEMENT|60|10|{}", clock.WallSeconds().count()));
    EXPECT_TRUE(StoredFile(1) == bytes);
    EXPECT_EQ(site.FileRequests(), (Texts{"/1.1", "/2.1"}));
    EXPECT_EQ(FilesIn(Folder("user")), kOpenDatabase);

    // The new updater knows the interval, the time of the last request and the version only from
    // the database. At 59 seconds it must stay silent, and at 60 it asks with version 10. The
    // stored ads match that list, so no information is asked for.
    Start();
    clock.Advance(59s);
    Cycle();
    EXPECT_EQ(site.Requests("version").size(), 1);
    clock.Advance(1s);
    Cycle();
    EXPECT_THAT(LastRequest("version"), testing::HasSubstr("1970-01-01 00:00:10"));
    EXPECT_EQ(site.Requests("info").size(), 1);
}

TEST_F(AdsUpdater, FollowsNewFactsNewFilesAndRemovals) {
    Publish(10, {{.id = 1}, {.id = 2}, {.id = 3, .usage = 65537}});
    Update();
    // Only the facts change here, not the file version, so three downloads in all must do for the
    // three lists. The information request names just ad 1, with the version stored so far.
    for (const uint32_t version : {2, 3}) {
        Publish(10 + version, {{.id = 1, .adVersion = version, .usage = version}, {.id = 2}});
        Update();
        EXPECT_EQ(Ads(), fmt::format("1:{0}:{0} 2:1:1 3:1:65537", version));
    }
    EXPECT_EQ(LastRequest("info"), R"(<X_GET_AD_INFO_LIST docver="1.0" ><AD ID="1" V="2" /></X_GET_AD_INFO_LIST>)");
    EXPECT_EQ(site.FileRequests().size(), 3);

    // This list leaves out ads 2 and 3. Ad 2 goes, but ad 3 with its usage of 65537 stays, as it
    // did in the lists before. The old file of ad 1 remains readable until the new one has
    // arrived.
    Publish(20, {{.id = 1, .adVersion = 4, .fileVersion = 2, .bytes = "new"}});
    Cycle();
    EXPECT_EQ(StoredFile(1), "bytes");
    Update();
    EXPECT_EQ(StoredFile(1), "new");
    EXPECT_EQ(Ads(), "1:4:1 3:1:65537");
    for (const char* table : {"File_Info", "file_content", "file_url", "ad_Group", "ad_Language"}) {
        EXPECT_EQ(Sql(fmt::format("select distinct file_id from {} order by 1", table)), "1\n3") << table;
    }
    EXPECT_EQ(Version(), "20");
}

TEST_F(AdsUpdater, StoresNothingUncheckedAndTriesThreeTimesACycle) {
    // A wrong checksum, a refusal and a broken transfer must all end alike: three requests for the
    // file, then nothing stored and no partial file left. The next cycle queues the ad again.
    const test::HttpAnswer faults[] = {
        {"other bytes"}, {"bytes", 404}, {.body = "bytes", .ending = test::HttpAnswer::Ending::CutHalfway}};
    Publish(10, {{}});
    for (const auto& fault : faults) {
        const size_t before = site.FileRequests().size();
        site.Put("/1.1", fault);
        Cycle();
        Finish();
        EXPECT_EQ(site.FileRequests().size(), before + 3);
        EXPECT_EQ(Ads(), "");
        EXPECT_EQ(Version(), "0");
        EXPECT_EQ(FilesIn(Folder("user")), kOpenDatabase);
    }
    site.PutFile("/1.1", "bytes");
    Update();
    EXPECT_EQ(StoredFile(1), "bytes");
    EXPECT_EQ(Version(), "10");
}

TEST_F(AdsUpdater, HoldsTheVersionBackUntilTheInformationCame) {
    Publish(10, {{}});
    site.Put("info", {"busy", 503});
    Update();
    EXPECT_EQ(Version(), "0");
    // Publishing the same version again replaces the 503 and makes a request due. Had version 10
    // been committed after the failure, the ad could have been taken as up to date.
    Publish(10, {{}});
    Update();
    EXPECT_EQ(Ads(), "1:1:1");
    EXPECT_EQ(Version(), "10");
}

TEST_F(AdsUpdater, SaysSoWhenItCanMakeNoHttpHandleForTheInformation) {
    Publish(10, {{}});
    // Handles are refused only once the version request has reached the site, so the failure hits
    // the information request and not the one before it.
    RefuseHttpHandles([this] { return !site.Requests("version").empty(); });
    testing::internal::CaptureStdout();
    Cycle();
    const std::string log = testing::internal::GetCapturedStdout();
    RefuseHttpHandles({});
    EXPECT_THAT(log,
                testing::HasSubstr("CAdsUpdater::RequestADInfo - FATAL ERROR: HTTP Object initializing failed.\n"));
    EXPECT_THAT(log, testing::Not(testing::HasSubstr("Post Ad info message failed")));
    EXPECT_TRUE(site.Requests("info").empty());

    Publish(10, {{}});
    Update();
    EXPECT_EQ(Ads(), "1:1:1");
    EXPECT_EQ(Version(), "10");
}

TEST_F(AdsUpdater, RedoesWhatALockedDatabaseRefused) {
    QELDBCtrol other;
    other.Open(Folder("user") / "QEL");
    // The second connection holds the lock while the updater tries to write, and gives it up
    // before the last cycle. That cycle must still not commit the version, because the refused
    // writes are lost; only a fresh request does the work again.
    const auto updateLockedThenFree = [&](int version, const std::vector<Offer>& offers) {
        const std::string before = Version();
        Publish(version, offers);
        other.ExecDML("begin exclusive");
        Cycle();
        Finish();
        other.ExecDML("commit");
        Cycle();
        EXPECT_EQ(Version(), before);
        Publish(version, offers);
        Update();
        EXPECT_EQ(Version(), std::to_string(version));
    };
    updateLockedThenFree(10, {{.id = 1}, {.id = 2}});
    EXPECT_EQ(StoredFile(2), "bytes");
    updateLockedThenFree(11, {{.id = 1, .adVersion = 2}});
    EXPECT_EQ(Ads(), "1:2:1");
}

TEST_F(AdsUpdater, CancelsDownloadsThatANewListOvertakes) {
    Publish(10, {{.id = 1}, {.id = 2}, {.id = 3}});
    Cycle();
    // Nothing has been fetched yet, as only Finish runs the engine. Ad 1 is gone and ad 2 has a
    // newer file, so /1.1 and /2.1 are cancelled. The file of ad 3 is unchanged and keeps its
    // place in the queue, ahead of /2.2.
    Publish(11, {{.id = 2, .adVersion = 2, .fileVersion = 2}, {.id = 3, .adVersion = 2, .usage = 2}});
    Update();
    EXPECT_EQ(site.FileRequests(), (Texts{"/3.1", "/2.2"}));
    EXPECT_EQ(Ads(), "2:2:1 3:2:2");
    EXPECT_EQ(Version(), "11");
}

TEST_F(AdsUpdater, IgnoresAFinishedDownloadWhoseAdIsGone) {
    Publish(10, {{}});
    Cycle();
    downloads->engine.Start();
    // The notice is taken but held back until the next list has removed the ad. EventListen then
    // has to drop the file instead of storing it.
    const auto [id, status] = downloads->NextNotice();
    Publish(11, {});
    Cycle();
    updater->EventListen(id, status, {});
    EXPECT_EQ(Ads(), "");
    EXPECT_EQ(FilesIn(Folder("user")), kOpenDatabase);
}

TEST_F(AdsUpdater, QueuesAgainInALaterCycleWhenARetryFoundNoRoom) {
    Start(1);
    Publish(10, {{}});
    site.Put("/1.1", {"", 404});
    Cycle();
    downloads->engine.Start();
    const auto [id, status] = downloads->NextNotice();
    downloads->engine.Stop();
    // With the engine stopped, this download keeps the only place in the queue, so the retry that
    // EventListen attempts has nowhere to go.
    ASSERT_TRUE(downloads->engine.Download(FileType::Other, 1, site.Url("/other"), test::Root() / "other"));
    updater->EventListen(id, status, {});
    Finish();

    site.PutFile("/1.1", "bytes");
    Update();
    EXPECT_EQ(StoredFile(1), "bytes");
}

TEST_F(AdsUpdater, FetchesUnfinishedAdsAtItsStart) {
    Publish(10, {{.id = 1}, {.id = 2}, {.id = 3}});
    Update();
    // Ads 2 and 3 now look as if their downloads had never finished. The extension of ad 3 would
    // lead out of the folder if it were joined to "3.", and the folder made below lets such a path
    // resolve.
    Sql("update File_Info set status = 5 where file_id > 1; delete from file_content where file_id > 1;"
        "update File_Info set externsion = '/../../x' where file_id = 3");
    Folder("user/3.");
    Start();
    // No cycle has run since Start, so Initialize itself queued the download. Only /2.1 is fetched
    // again; ad 3 is passed over.
    Finish();
    EXPECT_EQ(site.FileRequests(), (Texts{"/1.1", "/2.1", "/3.1", "/2.1"}));
    EXPECT_EQ(StoredFile(2), "bytes");
}

}  // namespace
}  // namespace qel::ads
