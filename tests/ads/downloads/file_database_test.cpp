/*
 * Tests the database of downloaded files from the server's list to the file on disk. Announce puts
 * a list on the site and has the database fetch it; Finish runs the queued downloads and hands
 * each result back to the database on the test's thread. The tests then look at the folders, the
 * notices, the site's request log and the saved XML. Time moves only when a test advances the
 * clock, so due times and lifetimes can be checked to the second.
 */
#include "ads/downloads/file_database.h"

#include "platform/os/hex.h"
#include "tests/ads/rig.h"

namespace qel::ads {
namespace {

using testing::HasSubstr;
using testing::Not;

// Writes each notice down as "wParam type:path=channel,channel,".
class Notices : public CMessageListener {
public:
    // A logo for channel 7 under the app folder becomes "0 2:app/logo/a=7,". A change without a
    // path leaves that part empty, as in "2 2:=7,".
    int OnMessage(const Message& notice) override {
        EXPECT_EQ(notice.id, 0xE401);
        std::string text = std::to_string(notice.wParam);
        for (const FileChange& change : *notice.Payload<FileChanges>()) {
            text += fmt::format(" {}:{}=", int(change.fileType), change.path.lexically_relative(test::Root()).native());
            for (const uint32_t channel : change.channels) text += fmt::format("{},", channel);
        }
        m_texts.push_back(text);
        return 0;
    }

    // Empties the record too, so the next check sees only the notices that came after this one.
    Texts Take() { return std::exchange(m_texts, {}); }

private:
    Texts m_texts;
};

// The clock starts at 2023-11-14 22:13:20.
class FileDatabase : public testing::Test {
protected:
    FileDatabase() {
        clock.SetWallTime(1'700'000'000s);
        Start();
    }

    // Works as a restart, since the folders keep their files. The old database goes first because
    // it uses the engine that emplace then replaces.
    void Start(size_t queueCapacity = 100) {
        db.reset();
        db.emplace(downloads.emplace(queueCapacity).engine, clock);
        EXPECT_EQ(db->Initialize(&notices, "A&B", {ServerAt(site.Port())}, {Folder("user"), Folder("app")}), 0);
    }

    // The old database is destroyed before its file is replaced, so it cannot write over the new
    // one.
    void StartFrom(const std::string& lists) {
        db.reset();
        ReplaceFile(Folder("user") / "DownDatabase.Xml",
                    R"(<DownloadFileDatabase version="1.0">)" + lists + "</DownloadFileDatabase>");
        Start();
    }

    // The children follow the file's own URL, so a further U among them becomes its second URL.
    std::string F(std::string_view name, std::string_view children = "", std::string_view attributes = "") {
        return fmt::format(R"(<F name="{}" {}><U>{}/{}</U>{}</F>)", name, attributes, site.Url(""), name, children);
    }

    // Puts "old" on disk and "new" on the site, so the file's content later tells whether it was
    // left alone, downloaded again or deleted.
    std::string SavedF(const Path& dir, const std::string& name, std::string_view children) {
        ReplaceFile(dir / name, "old");
        return fmt::format(R"(<F dir="{}\" name="{}"><RemoteLocation>{}</RemoteLocation>{}</F>)", dir.native(), name,
                           site.PutFile("/" + name, "new"), children);
    }

    // Passing true fetches the list even when it is not due, which lets a test announce several
    // lists at the same clock time.
    void Announce(const std::string& elements, std::string_view attributes = "") {
        site.PutList("CHANNEL_LOGO", elements, attributes);
        EXPECT_EQ(db->RequestList(FileType::ChannelLogo, true, {}), 0);
    }

    // Handling a result can queue more downloads, such as the next try after a failure; the
    // engine's rounds go on until those are done too.
    void Finish() {
        downloads->Finish([this](TaskId id, DownloadStatus status) { db->OnMessage(id, status, {}); });
    }

    std::string Saved() {
        EXPECT_EQ(db->Save(), 0);
        return ReadFile(Folder("user") / "DownDatabase.Xml").value_or("");
    }

    test::ManualClock clock;
    Site site;
    Notices notices;
    std::optional<Downloads> downloads;
    std::optional<CDownloadFileDatabase> db;
};

std::string ChecksumOf(std::string_view bytes) {
    return "<C>" + BytesToLowerHex(AsBytes(test::OpensslSha512(bytes))) + "</C>";
}

TEST_F(FileDatabase, AsksForAListWhenItIsDue) {
    // Gives whether the site was really asked, because a request that is not yet due also returns
    // 0.
    const auto asks = [&](Milliseconds later, int result) {
        clock.Advance(later);
        const size_t before = site.Requests("OTHER").size();
        EXPECT_EQ(db->RequestList(FileType::Other, false, {}), result);
        return site.Requests("OTHER").size() > before;
    };
    EXPECT_TRUE(asks(0s, -1));  // an error page
    // The answer is well formed but holds the files of another type, so it counts as a failure and
    // none of its files is kept.
    site.Put("OTHER", {R"(<X_GET_DOWNLOAD_FILE_LIST_RESPONSE result="success" timestamp="1"><FILES type="SOUND">)" +
                       F("a") + "</FILES></X_GET_DOWNLOAD_FILE_LIST_RESPONSE>"});
    EXPECT_TRUE(asks(0s, -1));
    EXPECT_THAT(Saved(), Not(HasSubstr("<F ")));
    // The second interval is negative and must not replace the 600 seconds.
    site.PutList("OTHER", "<R>600</R><R>-1</R>");
    EXPECT_TRUE(asks(0s, 0));
    EXPECT_FALSE(asks(599s, 0));
    // The time of the last request survives a restart: 599 seconds have passed, and one more makes
    // the list due.
    Start();
    EXPECT_FALSE(asks(0s, 0));
    EXPECT_TRUE(asks(1s, 0));

    const test::HttpRequest first = site.Requests("OTHER").front();
    EXPECT_EQ(first.userAgent, "");
    EXPECT_EQ(first.fields.at("xmltext"),
              R"(<X_GET_DOWNLOAD_FILE_LIST docver="2.0" timestamp="1700000000"><APP>QELPlayer</APP>)"
              "<APPVER>2.3.5.3</APPVER><IP_ADDR></IP_ADDR><LOCALE><COUNTRY>A&amp;B</COUNTRY></LOCALE>"
              "<FILE_TYPE>OTHER</FILE_TYPE><USER_PROFILE_CODE></USER_PROFILE_CODE></X_GET_DOWNLOAD_FILE_LIST>");
}

TEST_F(FileDatabase, FollowsAFilesChannelsAndVersions) {
    site.PutFile("/a", "one");
    Announce(F("a", "<V>1</V><CHID>7</CHID>" + ChecksumOf("one")));
    Finish();
    // The same version again causes no download; the notice names only the added channel 8.
    Announce(F("a", "<V>1</V><CHID>7</CHID><CHID>8</CHID>"));
    // Takes channel 7 away from the file and announces that with a 2 and no path, though the list
    // does not mention the file itself.
    Announce("<NF><CHID>7</CHID></NF>");
    EXPECT_EQ(notices.Take(), (Texts{"0 2:app/logo/a=7,", "0 2:app/logo/a=8,", "2 2:=7,"}));
    EXPECT_THAT(Saved(), HasSubstr("</RemoteLocation><CHID>8</CHID><Version>1<"));

    // The site still serves "one", which does not match this checksum, so the installed file stays
    // as it is and no notice is sent.
    Announce(F("a", "<V>2</V><CHID>8</CHID>" + ChecksumOf("two")));
    Finish();
    EXPECT_EQ(ReadFile(Folder("app") / "logo/a"), "one");
    site.PutFile("/a", "three");
    Announce(F("a", "<V>3</V><CHID>8</CHID>" + ChecksumOf("three")));
    Finish();
    EXPECT_EQ(ReadFile(Folder("app") / "logo/a"), "three");
    // The new content is announced without channels, as channel 8 was announced before.
    EXPECT_EQ(notices.Take(), Texts{"0 2:app/logo/a="});
}

TEST_F(FileDatabase, TriesEachUrlInThreeSweeps) {
    // The three URLs fail in different ways: /a is a 404, /wrong has the wrong checksum and /cut
    // breaks off.
    site.Put("/cut", {.body = "right", .ending = test::HttpAnswer::Ending::CutHalfway});
    Announce(F("a", fmt::format("<U>{}</U><U>{}</U>", site.PutFile("/wrong", "wrong"), site.Url("/cut")) +
                        ChecksumOf("right")));
    Finish();
    // A sweep goes through all the URLs before any is tried again, which makes nine requests.
    // After that the file is given up and nothing partial remains.
    EXPECT_EQ(site.FileRequests(), (Texts{"/a", "/wrong", "/cut", "/a", "/wrong", "/cut", "/a", "/wrong", "/cut"}));
    EXPECT_EQ(FilesIn(Folder("app")), Texts{});
    EXPECT_THAT(Saved(), HasSubstr("Down_unableDown"));
}

TEST_F(FileDatabase, CountsAFailedRenameAsAFailedDownload) {
    site.PutFile("/a", "bytes");
    // A folder where the file belongs makes the final rename fail, though each of the three
    // transfers succeeds.
    Folder("app/logo/a");
    Announce(F("a", "<CHID>7</CHID>"));
    Finish();
    EXPECT_EQ(site.FileRequests().size(), 3);
    EXPECT_EQ(notices.Take(), Texts{});
    EXPECT_EQ(FilesIn(Folder("app")), Texts{});
}

TEST_F(FileDatabase, WorksOffWhatAFullQueueLeftPending) {
    Start(1);
    for (const char* path : {"/a", "/b", "/c"}) site.PutFile(path, "bytes");
    // The queue takes only /a. The peer's address is no HTTP URL, and /b and /c stay pending.
    Announce(F("a") + R"(<F name="peer"><U>qelp://host/1</U></F>)" + F("b", "<V>1</V>") + F("c"));
    Announce(F("b", "<V>2</V>"));
    Finish();
    // The second version of b replaces its pending record and lines up behind c, so /b is fetched
    // once, and last.
    EXPECT_EQ(site.FileRequests(), (Texts{"/a", "/c", "/b"}));
}

TEST_F(FileDatabase, IgnoresTheDownloadOfAReplacedRecord) {
    site.PutFile("/a", "one");
    Announce(F("a", "<V>1</V>"));
    downloads->engine.Start();
    // Holds the first version's result back until its record has been replaced. The engine is
    // stopped next so that the second download cannot begin before the late result is handed over.
    const auto [id, status] = downloads->NextNotice();
    downloads->engine.Stop();
    site.PutFile("/a", "two");
    Announce(F("a", "<V>2</V>"));
    db->OnMessage(id, status, {});
    // The late result neither installs its bytes nor leaves them behind.
    EXPECT_EQ(FilesIn(Folder("app")), Texts{});
    Finish();
    EXPECT_EQ(ReadFile(Folder("app") / "logo/a"), "two");
    EXPECT_EQ(site.FileRequests().size(), 2);
}

TEST_F(FileDatabase, WatchesLifetimes) {
    site.PutFile("/soon", "bytes");
    site.PutFile("/brief", "bytes");
    // At 22:13:20 "soon" begins in 40 seconds and "brief" ends in 10. The lifetime of "faulty" has
    // no end, so it is never requested.
    Announce(F("soon", R"(<CHID>7</CHID><L start="2023-11-14 22:14:00" end="2023-11-14 22:15:00"/>)") +
             F("brief", R"(<L start="2023-11-14 22:00:00" end="2023-11-14 22:13:30"/>)") +
             F("faulty", R"(<L start="2023-11-14 22:00:00" end=""/>)"));
    // It is 22:13:55 when the downloads finish, so "brief" is over and is not kept.
    clock.Advance(35s);
    Finish();
    EXPECT_EQ(site.FileRequests(), (Texts{"/soon", "/brief"}));
    EXPECT_EQ(FilesIn(Folder("app")), Texts{"logo/soon"});
    notices.Take();

    EXPECT_EQ(db->Maintain(), 0);
    clock.Advance(9s);
    // The start at 22:14:00 has passed, but Maintain does its work only once ten seconds have gone
    // by since the last time; until then it returns -1.
    EXPECT_EQ(db->Maintain(), -1);
    EXPECT_EQ(notices.Take(), Texts{});
    clock.Advance(1s);
    EXPECT_EQ(db->Maintain(), 0);
    EXPECT_EQ(notices.Take(), Texts{"0 2:app/logo/soon=7,"});

    // At 22:15:05 the lifetime is over, yet Maintain leaves the file in place; the next start
    // deletes it.
    clock.Advance(60s);
    db->Maintain();
    EXPECT_EQ(FilesIn(Folder("app")), Texts{"logo/soon"});
    Start();
    EXPECT_EQ(FilesIn(Folder("app")), Texts{});
}

TEST_F(FileDatabase, WritesOnlyInsideTheBaseFolders) {
    const std::string url = "<U>" + site.PutFile("/a", "bytes") + "</U>";
    std::string unsafe;
    // A name must be a plain file name: one that is empty, consists of dots or contains a
    // separator is refused.
    for (const char* name : {"../a", "..\\a", "..", ".", "", "/a", "b/a"}) {
        unsafe += fmt::format(R"(<F name="{}">{}</F>)", name, url);
    }
    // Backslashes separate folders too, so "x\..\.." goes down one level and up two, ending above
    // the base folder.
    for (const std::string& dir : Texts{"..", "x\\..\\..", "x/../../", Folder("outside"), "\\a", "C:\\a"}) {
        unsafe += F("a", "", fmt::format(R"(localdir="{}")", dir));
    }
    Announce(unsafe + F("a") + F("a", "", R"(basedir="UserHomeDirectory" localdir="own\")"), R"(localdir="all")");
    // The folder given for the whole list is held to the same rule as a file's own.
    Announce(F("a"), R"(localdir="../outside")");
    Finish();
    EXPECT_EQ(FilesIn(test::Root()), (Texts{"app/all/a", "user/own/a"}));
    // Only the two accepted files were requested; the refused ones never got as far as a download.
    EXPECT_EQ(site.FileRequests().size(), 2);
}

TEST_F(FileDatabase, DeletesOnlyInsideTheBaseFolders) {
    constexpr std::string_view kExpired = "<Life>Expired</Life>";
    // The folder "application" begins with the same letters as "app", so comparing the paths as
    // plain text would wrongly count it as inside. Only "d" really lies in the base folder and is
    // deleted.
    StartFrom(R"(<FILES type="OTHER">)" + SavedF(Folder("application"), "a", kExpired) +
              SavedF(Folder("app") / "..", "b", kExpired) + SavedF(Folder("app"), "../c", kExpired) +
              SavedF(Folder("app"), "d", kExpired) + "</FILES>");
    EXPECT_EQ(FilesIn(test::Root()), (Texts{"application/a", "b", "c", "user/DownDatabase.Xml"}));
}

TEST_F(FileDatabase, LeavesThePlayersOwnFilesAlone) {
    const Texts names{"ChannelList.xml", "DownDatabase.Xml", "PID",      "PeerList.xml", "QEL",
                      "QEL-journal",     "QEL-wal",          "7.wmv.ad", "defcfg.xml",   "deployment.ini"};
    // These two are allowed: a reserved name counts only as a whole and only directly in a base
    // folder.
    std::string announced = F("PID", "", R"(localdir="logo")") + F("QEL.png", "", R"(localdir="")");
    for (const std::string& name : names) {
        site.PutFile("/" + name, "new");
        // The last of the three would use the reserved name as a folder, which is refused as well.
        announced += F(name, "", R"(localdir=".\")") + F(name, "", R"(localdir="" basedir="UserHomeDirectory")") +
                     F("PID", "", fmt::format(R"(localdir="{}")", name));
    }
    site.PutFile("/QEL.png", "new");
    Announce(announced);
    Finish();
    EXPECT_EQ(FilesIn(test::Root()), (Texts{"app/QEL.png", "app/logo/PID"}));

    // A saved record gets no further than an announced one: the expired file is not deleted, and
    // the unfinished one is not overwritten.
    StartFrom(R"(<FILES type="OTHER">)" + SavedF(Folder("app"), "defcfg.xml", "<Life>Expired</Life>") +
              SavedF(Folder("user"), "QEL", "") + "</FILES>");
    Finish();
    EXPECT_EQ(ReadFile(Folder("app") / "defcfg.xml"), "old");
    EXPECT_EQ(ReadFile(Folder("user") / "QEL"), "old");
}

TEST_F(FileDatabase, SavesEverythingAndLoadsItAgain) {
    const std::string url = site.PutFile("/a", "bytes") + "?x=1&amp;y=" + std::string(2000, 'y');
    Announce(R"(<R>50</R><F name="é&lt;&quot;"><U>)" + url + "</U><CHID>7</CHID><CHID>8</CHID><V>3</V>" +
             R"(<L start="2020-01-01 00:00:00" end="2040-01-01 00:00:00"/></F>)");
    Finish();
    // Types that were never requested are saved with their default intervals and the epoch as
    // their last update. The name and URL must come out escaped just as they were announced.
    const std::string expected = fmt::format(
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        "\n"
        R"(<DownloadFileDatabase version="1.0" timestamp="2023-11-14 22:13:20">)"
        R"(<FILES type="CHANNEL_LOGO" updated="2023-11-14 22:13:20"><RequestTime>50</RequestTime>)"
        R"(<F dir="{}/logo/" name="é&lt;&quot;">)"
        "\n<RemoteLocation>{}</RemoteLocation><CHID>7</CHID><CHID>8</CHID><Version>3</Version><Checksum></Checksum>"
        R"(<Status>Down_Completed</Status><Lifetime start="2020-01-01 00:00:00" end="2040-01-01 00:00:00"/>)"
        "<Life>Actived</Life>\n</F></FILES>"
        R"(<FILES type="CHANNEL_PICTURE" updated="1970-01-01 00:00:00"><RequestTime>300</RequestTime></FILES>)"
        R"(<FILES type="OTHER" updated="1970-01-01 00:00:00"><RequestTime>86400</RequestTime></FILES>)"
        "</DownloadFileDatabase>",
        Folder("app").native(), url);
    EXPECT_EQ(Saved(), expected);
    notices.Take();
    Start();
    EXPECT_EQ(notices.Take(), Texts{"0 2:app/logo/é<\"=7,8,"});
    // Loading and saving again must reproduce the text exactly, so nothing is lost or escaped
    // twice.
    EXPECT_EQ(Saved(), expected);
}

TEST_F(FileDatabase, TakesUpUnfinishedFilesAtLoad) {
    const Path dir = Folder("app/chpic");
    const std::string files = SavedF(dir, "failed", "<Status>Down_unableDown</Status>") +
                              SavedF(dir, "invalid", "<Status>Down_InvalidUrl</Status>") +
                              SavedF(dir, "running", "<Status>down_downloading</Status>") + SavedF(dir, "bare", "") +
                              SavedF(dir, "odd", "<Status>Odd</Status>") +
                              SavedF(dir, "done", "<Status>Down_Completed</Status><CHID>7</CHID>") +
                              SavedF(dir, "deleted", "<Status>Down_Completed</Status>");
    // The record says completed but the file is gone; it is dropped rather than downloaded again.
    RemoveFile(dir / "deleted");
    StartFrom(R"(<FILES type="ODD">)" + files + "</FILES>");
    EXPECT_EQ(notices.Take(), Texts{"0 1:app/chpic/done=7,"});
    Finish();
    // A missing or unknown status counts as unfinished. The invalid and the failed file get
    // another chance, but only after the others, though the failed one comes first in the list.
    EXPECT_EQ(site.FileRequests(), (Texts{"/running", "/bare", "/odd", "/invalid", "/failed"}));
    EXPECT_THAT(Saved(), Not(HasSubstr("deleted")));
}

TEST_F(FileDatabase, KeepsTheOldFileWhenASaveFallsShort) {
    MountSmallDisk(Folder("user"));
    const std::string before = Saved();
    // This checksum alone is longer than the 131072 bytes the disk holds, so the save must run out
    // of room.
    Announce(F("a", "<C>" + std::string(200'000, 'A') + "</C>"));
    EXPECT_EQ(db->Save(), -1);
    // A failed save leaves the last good file whole and no half-written one beside it.
    EXPECT_EQ(ReadFile(Folder("user") / "DownDatabase.Xml"), before);
    EXPECT_EQ(FilesIn(Folder("user")), Texts{"DownDatabase.Xml"});
    Unmount(Folder("user"));
}

}  // namespace
}  // namespace qel::ads
