/*
 * Tests the ad database through its own calls and, beside them, through raw SQL, second
 * connections and the files on disk. The fixture opens a database in the folder "user" with a
 * clock that the tests control, and Save puts an ad and its file's bytes in. Results are compared
 * as numbers: 0 is success, 1001 an unusable argument, 1006 nothing found, and 5 SQLite's code for
 * a locked database.
 */
#include "ads/database/db_operator.h"

#include <fstream>
#include <future>

#include "tests/ads/rig.h"

namespace qel::ads {
namespace {

// A time cut to 32 bits would come back as 705032704, so a narrow column or variable shows up in
// the comparisons.
constexpr int64_t kNow = 5'000'000'000;  // beyond 32 bits

// An ad that an empty query chooses: stored, and valid for another 100 seconds. The rule table
// below changes one field of it at a time.
AdRecord StoredAd(uint32_t id) {
    AdRecord ad;
    ad.file_id = id;
    ad.status = AdStatus::Stored;
    ad.externsion = u"wmv";
    ad.endtime = kNow + 100;
    return ad;
}

class AdsDatabase : public testing::Test {
protected:
    AdsDatabase() {
        clock.SetWallTime(std::chrono::seconds(kNow));
        EXPECT_EQ(db.Open(Folder("user")), 0);
    }

    // Each call overwrites the same scratch file, so the database must have taken the bytes in by
    // the time SaveAd returns. The default stop token never asks to stop.
    int Save(const AdRecord& ad, const std::string& bytes = "x", std::stop_token stop = {}) {
        ReplaceFile(test::Root() / "file", bytes);
        return db.SaveAd(ad, SaveMode::WithFile, test::Root() / "file", stop);
    }

    // Declared before db, which is built with it, so the clock exists first and is destroyed last.
    test::ManualClock clock;
    CDBOperator db{clock};
};

TEST_F(AdsDatabase, MakesItsSchema) {
    // The schema is compared as text, so even correcting the spelling of a column such as
    // externsion or langauge fails here.
    EXPECT_EQ(Sql(".schema"),
              "CREATE TABLE File_Type (Type_ID INTEGER not null, TypeName TEXT not null, RequestInterval INTEGER not "
              "null, Version INTEGER not null, LastUpdateTime INTEGER not null, primary key (Type_ID));\n"
              "CREATE TABLE File_Info (file_id INTEGER not null, Type_ID INTEGER not null, FileName TEXT, fileSize "
              "INTEGER not null, MaxSegSize INTEGER not null, externsion TEXT not null, checksum TEXT, status INTEGER "
              "not null, downloadtime INTEGER, fileVersion INTEGER not null, primary key (file_id, Type_ID));\n"
              "CREATE TABLE AdFile_Info (file_id INTEGER not null, starttime INTEGER not null, endtime INTEGER not "
              "null, duration INTEGER not null, channels TEXT not null, PlayedCount INTEGER not null, adVersion TEXT "
              "not null, usageType INTEGER not null, AppType INTEGER not null, primary key (file_id));\n"
              "CREATE TABLE file_content (file_id INTEGER not null, segment_id INTEGER not null, segment BLOB not "
              "null, SIZE INTEGER not null, primary key (file_id, segment_id));\n"
              "CREATE TABLE file_url (file_id INTEGER not null, Url TEXT not null, UrlType INTEGER not null);\n"
              "CREATE TABLE ad_Group (file_id INTEGER not null, GroupID INTEGER not null);\n"
              "CREATE TABLE ad_Language (file_id INTEGER not null, langauge TEXT not null);");
    // These four rows come with a new database; a later test counts them through another
    // connection.
    EXPECT_EQ(Sql("select * from File_Type"),
              "1|ChannelPicture|86400|0|0\n2|ChannelLogo|86400|0|0\n3|Advertisement|86400|0|0\n4|OtherFile|86400|0|0");
}

// The database's bytes, with everything in the file itself and none of it in the log beside it.
std::string FileBytes() {
    // Recent commits may still be in the write-ahead log, and a copy of the main file alone would
    // lack them. The three zeros say that nothing blocked the checkpoint and that the log is now
    // empty.
    EXPECT_EQ(Sql("pragma wal_checkpoint(truncate)"), "0|0|0");
    return ReadFile(Folder("user") / "QEL").value();
}

TEST_F(AdsDatabase, MovesAnUnusableFileAsideWithItsLogAndStartsAnew) {
    // The large file spreads over many pages, so cutting or overwriting the middle of the database
    // hits something in use.
    ASSERT_EQ(Save(StoredAd(1), Noise(200'000)), 0);
    const std::string sound = FileBytes();
    // The snapshots build on each other: first a column goes, then the whole table. Both results
    // are valid SQLite files that only a look at the schema can tell from a usable one.
    Sql("alter table ad_Group drop column GroupID");
    const std::string withoutColumn = FileBytes();
    Sql("drop table ad_Group");
    const std::string withoutTable = FileBytes();

    // Where another connection still reads the file, its log and the log's index stay beside it.
    const struct {
        std::string name;
        std::string bytes;
        bool readElsewhere = false;
    } files[] = {
        {"no database", Noise(10'000)},
        {"cut short", sound.substr(0, sound.size() / 2)},
        {"overwritten", std::string(sound).replace(sound.size() / 2, 20'000, Noise(20'000))},
        {"without a column", withoutColumn},
        {"without a table", withoutTable},
        {"without a table, read elsewhere", withoutTable, true},
    };
    // Each round plants the bytes as QEL and opens that folder with the same db object. The open
    // must succeed on an empty new database, which takes and returns an ad, while the old bytes
    // stay unchanged in QEL.damaged.
    for (const auto& [name, bytes, readElsewhere] : files) {
        SCOPED_TRACE(name);
        ReplaceFile(Folder(name) / "QEL", bytes);
        QELDBCtrol elsewhere;
        if (readElsewhere) {
            elsewhere.Open(Folder(name) / "QEL");
            // The query makes the other connection really read the file, so that its log and index
            // exist before db moves the file.
            ASSERT_EQ(elsewhere.ExecScalar("select count(*) from File_Type"), 4);
        }
        ASSERT_EQ(db.Open(Folder(name)), 0);
        AdRecord ad;
        EXPECT_EQ(db.LoadAd(1, ad), 1006);
        EXPECT_EQ(Save(StoredAd(1)), 0);
        Bytes segment;
        EXPECT_EQ(db.ReadSegment(1, 0, segment), 0);
        EXPECT_EQ(AsText(segment), "x");
        // Compared inside EXPECT_TRUE, so that a failure doesn't print the whole binary file.
        EXPECT_TRUE(ReadFile(Folder(name) / "QEL.damaged") == bytes);
        if (readElsewhere) {
            // The other connection goes on reading the moved file, with the one ad that was in it.
            EXPECT_EQ(elsewhere.ExecScalar("select count(*) from File_Info"), 1);
            EXPECT_THAT(FilesIn(Folder(name)), testing::IsSupersetOf({"QEL.damaged-shm", "QEL.damaged-wal"}));
        }
    }
    // A folder that doesn't exist isn't made, and an empty path is refused with another code.
    EXPECT_EQ(db.Open(test::Root() / "missing"), 1002);
    EXPECT_EQ(db.Open(""), 1001);
}

TEST_F(AdsDatabase, IsMadeOnceWhenSeveralOpenItTogether) {
    for (int round = 0; round < 10; ++round) {
        const Path folder = Folder(std::to_string(round));
        std::array<std::jthread, 4> openers;
        // Each thread uses a temporary operator that closes as soon as Open returns, so openings
        // and closings overlap. The threads refer to the local folder, which outlives them because
        // they are joined within the round.
        for (auto& opener : openers) opener = std::jthread([&] { EXPECT_EQ(CDBOperator().Open(folder), 0); });
        // Assigning over a running jthread joins it, so all four are done before the files are
        // listed.
        openers = {};
        // When the last two close together, neither may find itself the last, which would fold the log in.
        EXPECT_THAT(FilesIn(folder), testing::AllOf(testing::Contains("QEL"), testing::IsSubsetOf(kOpenDatabase)));
    }
}

TEST_F(AdsDatabase, KeepsEveryFieldAndCutsTheFileIntoSegments) {
    // The id has its top bit set, the times pass 32 bits, and the texts hold quotes, SQL and
    // non-Latin letters, which must come back as data and not act as part of a statement.
    const AdRecord ad{{0x80000001, 131072, 3, u"it's", u"AB"},
                      {AdStatus::Stored, kNow, {u"http://a/'; drop table file_url;--", u"http://b/é"}},
                      {5, 2, 1, 30, 9, kNow - 1, kNow + 1, u"1-5;", {10, 11}, {u"en", u"中文"}}};
    const std::string bytes = Noise(131072);
    ASSERT_EQ(Save(ad, bytes), 0);

    AdRecord loaded;
    ASSERT_EQ(db.LoadAd(ad.file_id, loaded), 0);
    EXPECT_EQ(loaded, ad);
    // One row in each table makes one joined row. The id 0x80000001 is stored as signed:
    // 2147483649 - 4294967296 = -2147483647.
    EXPECT_EQ(Sql("select * from File_Info, AdFile_Info"),
              "-2147483647|3||131072|65536|it's|AB|4|5000000000|3|-2147483647|4999999999|5000000001|30|1-5;|9|5|1|2");
    EXPECT_EQ(Sql("select segment_id, SIZE from file_content"), "0|65536\n1|65536");
    Bytes segment;
    EXPECT_EQ(db.ReadSegment(ad.file_id, 1, segment), 0);
    EXPECT_TRUE(AsText(segment) == bytes.substr(65536));
    // 131072 bytes are exactly two segments of 65536, so the last index is 1 and no empty third
    // segment follows.
    EXPECT_EQ(db.ReadSegment(ad.file_id, 2, segment), 1006);
    EXPECT_EQ(db.IncrementPlayedCount(ad.file_id), 0);
    EXPECT_EQ(Sql("select PlayedCount from AdFile_Info"), "10");
}

TEST_F(AdsDatabase, ReplacesTheFileOnlyWithAWholeNewOne) {
    AdRecord ad = StoredAd(1);
    ASSERT_EQ(Save(ad, "first"), 0);
    std::stop_source stop;
    stop.request_stop();
    // The stop is requested before the save begins, so the save ends with its own code and "first"
    // must survive it.
    EXPECT_EQ(Save(ad, "stopped", stop.get_token()), kDbInterrupted);
    EXPECT_EQ(Save(ad, ""), 1001);
    // WithFile without a path is an error, while Facts, on the next line, needs none and leaves
    // the stored bytes alone.
    EXPECT_EQ(db.SaveAd(ad, SaveMode::WithFile), 1001);
    EXPECT_EQ(db.SaveAd(ad, SaveMode::Facts), 0);
    ad.status = AdStatus::Known;
    // With the status Known the save succeeds, but the bytes are not taken: the file is still
    // "first" below.
    EXPECT_EQ(Save(ad, "unchecked"), 0);
    ad.Type_ID = FileType::ChannelLogo;
    // The id is already stored under another type, and the save is refused.
    EXPECT_EQ(Save(ad), 1005);
    EXPECT_EQ(StoredFile(1), "first");

    AdMap ads;
    EXPECT_EQ(db.LoadAds(AdStatus::Stored, ads), 0);
    // The save as Known changed the status, so the ad is no longer listed as stored, although its
    // old bytes are still there.
    EXPECT_TRUE(ads.empty());
    // A fresh record, because ad now has the wrong type and status.
    EXPECT_EQ(Save(StoredAd(1), "second"), 0);
    EXPECT_EQ(StoredFile(1), "second");
    // An ad without groups and languages gets one row in each table, -1 and "*". The join has a
    // single row, so the repeated saves replaced those rows and didn't add to them.
    EXPECT_EQ(Sql("select * from ad_Group, ad_Language"), "1|-1|1|*");
}

// What the call gives while another connection holds the lock. A call that waited for it would be back only after
// the lock's minute of patience.
template <typename Call>
int AtOnce(Call call) {
    // The call runs on a thread of its own so that the wait can be timed. After a failure get()
    // still waits for its end, which keeps the references it captured valid.
    auto result = std::async(std::launch::async, call);
    EXPECT_EQ(result.wait_for(test::kPatience), std::future_status::ready) << "it waits for the lock";
    return result.get();
}

// A reader keeps the state in which it began, and a store goes on beside it. Only a second writer meets a lock.
TEST_F(AdsDatabase, ReadsAndStoresBesideEachOtherAndAnswersASecondWriterAtOnce) {
    ASSERT_EQ(Save(StoredAd(1)), 0);
    QELDBCtrol other;
    other.Open(Folder("user") / "QEL");
    {
        // The open query holds a read transaction until the end of this block. Within it the
        // connection still counts one ad after the second is stored; once the query is gone it
        // counts two.
        const QELDBQuery reading = other.ExecQuery("select file_id from File_Info");
        EXPECT_EQ(AtOnce([&] { return Save(StoredAd(2), Noise(3 * kSegmentSize)); }), 0);
        EXPECT_EQ(reading.GetIntField(0), 1);
        EXPECT_EQ(other.ExecScalar("select count(*) from File_Info"), 1);
    }
    EXPECT_EQ(other.ExecScalar("select count(*) from File_Info"), 2);

    // With a write-ahead log, even an exclusive transaction shuts out only other writers. LoadAds
    // therefore still sees both ads, not the uncommitted delete, and only the save gets 5.
    other.ExecDML("begin exclusive");
    other.ExecDML("delete from File_Info");
    AdMap ads;
    EXPECT_EQ(AtOnce([&] { return db.LoadAds(std::nullopt, ads); }), 0);
    EXPECT_EQ(ads.size(), 2);
    EXPECT_EQ(AtOnce([&] { return Save(StoredAd(3)); }), 5);
    other.ExecDML("commit");
    EXPECT_EQ(Save(StoredAd(3)), 0);
    // The delete has been committed by now, so only the ad saved after it is left.
    EXPECT_EQ(Sql("select file_id from File_Info"), "3");
}

// A connection that has a file to itself keeps out readers too with its lock. The first open waits out its minute of
// patience at once on the test's clock; later calls answer the lock at once.
TEST_F(AdsDatabase, OpensOnALaterCallWhatALockOrAFullDiskKeptShut) {
    CDBOperator later{clock};
    const auto save = [&](uint32_t id) {
        ReplaceFile(test::Root() / "file", "x");
        return later.SaveAd(StoredAd(id), SaveMode::WithFile, test::Root() / "file");
    };
    const Path folder = Folder("locked");
    QELDBCtrol holder;
    holder.Open(folder / "QEL");
    holder.ExecDML("begin exclusive");
    // Time is measured on the manual clock, so the 60 seconds pass there and not in the test run.
    const Milliseconds before = clock.Ticks();
    EXPECT_EQ(later.Open(folder), 5);
    EXPECT_GE(clock.Ticks() - before, 60s);
    AdMap ads;
    // The failed open is remembered: this call tries the folder again and meets the lock, and
    // after the commit the same call succeeds without another Open.
    EXPECT_EQ(later.LoadAds(std::nullopt, ads), 5);
    holder.ExecDML("commit");
    EXPECT_EQ(later.LoadAds(std::nullopt, ads), 0);
    EXPECT_EQ(save(1), 0);
    holder.ExecDML("begin exclusive");
    EXPECT_EQ(AtOnce([&] { return save(2); }), 5);
    holder.ExecDML("commit");

    const Path full = Folder("full");
    MountSmallDisk(full);
    // The temporary stream is flushed and closed at the end of this statement, so the disk is full
    // before the open.
    std::ofstream(full / "filler") << Noise(128 * 1024);  // as much as fits
    EXPECT_NE(db.Open(full), 0);
    EXPECT_NE(db.LoadAds(std::nullopt, ads), 0);
    // Room on the disk is enough for the next call to open the database by itself.
    RemoveFile(full / "filler");
    EXPECT_EQ(db.LoadAds(std::nullopt, ads), 0);
    EXPECT_EQ(Save(StoredAd(1)), 0);
    Unmount(full);
}

TEST_F(AdsDatabase, StaysShutOnADamagedFileThatCantBeMovedAside) {
    const Path folder = Folder("stuck");
    const std::string bytes = Noise(10'000);
    ReplaceFile(folder / "QEL", bytes);
    // A folder with something in it can't be replaced by a rename, so the damaged file has nowhere
    // to go.
    MakeFolders(folder / "QEL.damaged");
    ReplaceFile(folder / "QEL.damaged" / "in the way", "");
    EXPECT_EQ(db.Open(folder), kDbNotADatabase);
    AdMap ads;
    EXPECT_EQ(db.LoadAds(std::nullopt, ads), kDbWrapperError);
    RemoveFile(folder / "QEL.damaged" / "in the way");
    // Unlike after a lock or a full disk, later calls don't try again, even though the obstacle is
    // gone.
    EXPECT_EQ(db.LoadAds(std::nullopt, ads), kDbWrapperError);
    EXPECT_EQ(FilesIn(folder), Texts{"QEL"});
    EXPECT_TRUE(ReadFile(folder / "QEL") == bytes);
}

// Makes a lambda without captures, which converts to the plain function pointer in the table. The
// change can't hold a comma outside parentheses, even within braces, since the preprocessor would
// split the argument there.
#define AD_WITH(change) [](AdRecord& ad) { ad.change; }

TEST_F(AdsDatabase, ChoosesAdsByItsRules) {
    using enum ExtensionMode;
    // Both time limits are inclusive. An ad's 0 for AppType or usageType fits a query for another
    // value, but a query for AppType 0 doesn't take an ad with 1. Usage 3 fits 1 and usage 2
    // doesn't; 65534 is still listed, while 65535 and 65537 are not, even when asked for by the
    // same number. An ad without groups or languages fits whichever is asked, and so does a query
    // that names none. Extensions are compared by their beginning, without regard to case.
    const struct {
        void (*change)(AdRecord&);
        AdQuery query;
        bool chosen;
    } rules[] = {
        {AD_WITH(status = AdStatus::Known), {}, false},
        {AD_WITH(AppType = 0), {.appType = 2}, true},
        {AD_WITH(AppType = 2), {.appType = 2}, true},
        {AD_WITH(AppType = 1), {.appType = 2}, false},
        {AD_WITH(AppType = 1), {.appType = 0}, false},
        {AD_WITH(starttime = kNow), {}, true},
        {AD_WITH(starttime = kNow + 1), {}, false},
        {AD_WITH(endtime = kNow), {}, true},
        {AD_WITH(endtime = kNow - 1), {}, false},
        {AD_WITH(usageType = 0), {.usageType = 1}, true},
        {AD_WITH(usageType = 1), {.usageType = 1}, true},
        {AD_WITH(usageType = 2), {.usageType = 1}, false},
        {AD_WITH(usageType = 3), {.usageType = 1}, true},
        {AD_WITH(usageType = 65534), {.usageType = 0}, true},
        {AD_WITH(usageType = 65535), {.usageType = 0}, false},
        {AD_WITH(usageType = 65537), {.usageType = 65537}, false},
        {AD_WITH(usageType = 65534), {.usageType = 65537}, true},
        {AD_WITH(languages = {u"de"}), {}, true},
        {AD_WITH(languages = {u"de"}), {.language = u"en"}, false},
        {AD_WITH(languages = {}), {.language = u"en"}, true},
        {AD_WITH(languages = {u"o'en"}), {.language = u"o'en"}, true},
        {AD_WITH(languages = {u"de"}), {.language = u"x' or '1'='1"}, false},
        {AD_WITH(groups = {7}), {}, true},
        {AD_WITH(groups = {7}), {.groups = {6, 7}}, true},
        {AD_WITH(groups = {7}), {.groups = {6, kAllNumbers}}, false},
        {AD_WITH(groups = {}), {.groups = {6}}, true},
        {AD_WITH(externsion = u"html"), {.extension = u"HTM", .extensionMode = BeginsWith}, true},
        {AD_WITH(externsion = u"xhtml"), {.extension = u"HTM", .extensionMode = BeginsWith}, false},
        {AD_WITH(externsion = u"html"), {.extension = u"HTM", .extensionMode = DoesNotBeginWith}, false},
        {AD_WITH(externsion = u"wmv"), {.extension = u"HTM", .extensionMode = DoesNotBeginWith}, true},
        {AD_WITH(externsion = u"html"), {.extension = u"HTM", .extensionMode = Any}, true},
        {AD_WITH(externsion = u"wmv"), {.extension = u"*", .extensionMode = BeginsWith}, true},
    };
    for (const auto& rule : rules) {
        // The id is the same in each round, so a save replaces the ad of the previous rule and the
        // list holds one ad at most.
        AdRecord ad = StoredAd(1);
        rule.change(ad);
        ASSERT_EQ(Save(ad), 0);
        std::vector<AdRecord> ads;
        ASSERT_EQ(db.GetAdList(rule.query, ads), 0);
        // The pointer difference names the failed row, counted from 0.
        EXPECT_EQ(ads.size(), rule.chosen ? 1 : 0) << "rule " << &rule - rules;
    }
}

TEST_F(AdsDatabase, FindsTheSpecialAdOfLowestId) {
    uint32_t id = 0;
    EXPECT_EQ(db.GetSpecialStartAdId(id, false), 1006);
    // Ad 5 is saved before ad 4 with the same usage, so an answer in order of saving would differ
    // from the lowest id. Ad 1 has the lowest id of all but an ordinary usage, and must not be
    // found.
    for (const auto& [fileId, usage] : {std::pair{1, 3}, {2, 65538}, {3, 65539}, {5, 65537}, {4, 65537}}) {
        AdRecord ad = StoredAd(fileId);
        ad.usageType = usage;
        ASSERT_EQ(Save(ad), 0);
    }
    // The start ad is looked up by usage 65539 for false and 65537 for true, and the break ad by
    // 65538 for false, which gives ads 3, 4 and 2.
    EXPECT_TRUE(db.GetSpecialStartAdId(id, false) == 0 && id == 3);
    EXPECT_TRUE(db.GetSpecialStartAdId(id, true) == 0 && id == 4);
    EXPECT_TRUE(db.GetSpecialBreakAdId(id, false) == 0 && id == 2);
}

}  // namespace
}  // namespace qel::ads
