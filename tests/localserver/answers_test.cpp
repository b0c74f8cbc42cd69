// What the five paths answer.
#include <gmock/gmock.h>

#include "platform/os/unicode.h"
#include "tests/localserver/server_fixture.h"

namespace qel::localserver {
namespace {

using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

const std::string kStartAd = "/getstartco?af=1&cid=7&at=2";

std::string Break(int seconds) {
    return "/event.asx?cid=7&af=1&at=2&dur=" + std::to_string(seconds) + kTracking;
}

std::string BreakEntryText(const std::string& fidAndSeq, const std::string& duration) {
    return "<ENTRY CLIENTSKIP=\"NO\" SKIPIFREF=\"NO\">\r\n<REF HREF=\"http://localhost:5000/co?" + fidAndSeq +
           "&rpt=1/ab/7&loc=127.0.0.1:5001/track\"/>\r\n<DURATION VALUE=\"" + duration + "\"/>\r\n</ENTRY>";
}

std::string BodyOf(const std::string& target, std::string_view contentType) {
    const Reply reply = Get(target);
    EXPECT_EQ(reply.Header("Content-Type"), contentType) << target;
    EXPECT_TRUE(reply.IsWhole()) << target;
    return reply.body;
}

TEST_F(LocalServer, StartAdsTakeTurnsAndTheSpecialOneStandsIn) {
    Store({.fid = 1, .usage = ads::kUsageBreak});
    Store({.fid = 2, .usage = ads::kUsageStart, .duration = 12, .channels = u"7"});
    Store({.fid = 3, .channels = u"5-7"});
    Start();
    EXPECT_EQ(BodyOf(kStartAd, "text/html"),
              "<PRELOAD>\r\n<DUR>12</DUR>\r\n<URL>http://localhost:5000/startco?fid=2&amp;seq=0</URL>\r\n</PRELOAD>");
    EXPECT_THAT(Get(kStartAd).body, HasSubstr("fid=3&amp;seq=1<"));
    EXPECT_EQ(Get(kStartAd + "&cid=8").head, "");
    EXPECT_EQ(Get(kStartAd + "&af=0").head, "");

    Store({.fid = 4, .usage = ads::kUsageSpecial + ads::kUsageBoth});
    EXPECT_THAT(Get(kStartAd + "&cid=8").body, HasSubstr("fid=4&amp;seq=2<"));
    EXPECT_THAT(Get(kStartAd + "&af=0").body, HasSubstr("fid=4&amp;seq=3<"));
    EXPECT_EQ(std::tuple(PlayedCount(2), PlayedCount(3), PlayedCount(4)), std::tuple(1, 1, 0));
}

TEST_F(LocalServer, AdsAreChosenByGroupLanguageAndApplication) {
    Store({.fid = 1, .groups = {5}, .languages = {u"de"}, .appType = 2});
    Start();
    EXPECT_THAT(Get(kStartAd + "&gid=4;5;&lang=de").body, HasSubstr("fid=1&"));
    for (const char* keys : {"&gid=4;&lang=de", "&lang=de", "&gid=5", "&gid=5&lang=de&at=3", "&gid=5&lang='+or+1--"}) {
        EXPECT_EQ(Get(kStartAd + keys).head, "") << keys;
    }
}

TEST_F(LocalServer, ALanguageLongerThanItKeepsIsCutAndStillAnswered) {
    const std::string kept = "zh-Hant-TW-x-01";
    Store({.fid = 1, .languages = {NarrowToWide(kept)}});
    Start();
    for (const std::string& language : {kept, kept + "2", kept + "23456789abcdefghi"}) {
        SCOPED_TRACE(language);
        const std::string keys = "&cid=7&gid=4;&lang=" + language + "&af=1&at=2";
        EXPECT_THAT(Get("/getstartco?" + keys).body, HasSubstr("fid=1&"));
        EXPECT_THAT(Get("/main.asx?url=live/1&port=8901" + keys + kTracking).body,
                    HasSubstr("&gid=4;&lang=" + kept + "&af=1&"));
        EXPECT_THAT(Get("/event.asx?dur=30" + keys + kTracking).body, HasSubstr("fid=1&"));
    }
}

TEST_F(LocalServer, MainPlaylistHasTenEventsOnlyForAdFlagOne) {
    Start();
    const std::string target = "/main.asx?url=live/1&port=8901&cid=7&gid=4;5;&lang=en&at=2" + kTracking;
    const std::string start =
        "<ASX VERSION=3.0>\r\n<ENTRY CLIENTSKIP=\"NO\" SKIPIFREF=\"NO\">\r\n"
        "<REF HREF=\"http://localhost:8901/live/1\"/>\r\n</ENTRY>\r\n";
    const std::pair<std::string, std::string> breaks[] = {
        {"30", "00:30"},  {"60", "01:00"},  {"90", "01:30"},  {"120", "02:00"}, {"150", "02:30"},
        {"180", "03:00"}, {"210", "03:30"}, {"240", "04:00"}, {"270", "04:30"}, {"300", "05:00"},
    };
    std::ostringstream events;
    for (const auto& [seconds, duration] : breaks) {
        events << "<EVENT NAME=\"adEvent" << seconds << "\" WHENDONE=\"RESUME\">\r\n<ENTRY CLIENTSKIP=\"NO\">\r\n"
               << "<REF HREF=\"http://localhost:5000/event.asx?dur=" << seconds
               << "&cid=7&gid=4;5;&lang=en&af=1&at=2&rpt=1/ab/7&loc=127.0.0.1:5001/track\"/>\r\n"
               << "<DURATION VALUE=\"00:" << duration << "\"/>\r\n</ENTRY>\r\n</EVENT>";
    }
    EXPECT_EQ(BodyOf(target + "&af=1", "video/x-ms-asf"), start + events.str() + "\r\n</ASX>");
    EXPECT_EQ(Get(target + "&af=0").body, start + "\r\n</ASX>");
    EXPECT_EQ(Get(target + "&af=2").body, start + "\r\n</ASX>");
}

TEST_F(LocalServer, BreakPlaylistHoldsThePlanAndThenTheFiller) {
    Store({.fid = 1, .usage = ads::kUsageBreak, .duration = 70});
    Store({.fid = 2, .extension = u"html", .duration = 5});
    Store({.fid = 3, .duration = 13});
    Store({.fid = 4, .usage = ads::kUsageStart, .duration = 5});
    Start();
    EXPECT_EQ(BodyOf(Break(10), "video/x-ms-asf"), "<ASX VERSION=3.0>\r\n\r\n</ASX>");

    Store({.fid = 5, .usage = ads::kUsageSpecial + ads::kUsageBreak});
    EXPECT_EQ(Get(Break(90)).body, "<ASX VERSION=3.0>\r\n" + BreakEntryText("fid=1&seq=0", "00:01:10") +
                                       BreakEntryText("fid=3&seq=1", "00:00:13") +
                                       BreakEntryText("fid=5&seq=2", "00:00:07") + "\r\n</ASX>");
    EXPECT_EQ(Get(Break(13)).body, "<ASX VERSION=3.0>\r\n" + BreakEntryText("fid=3&seq=3", "00:00:13") + "\r\n</ASX>");
    EXPECT_EQ(std::tuple(PlayedCount(1), PlayedCount(3), PlayedCount(5)), std::tuple(1, 2, 0));
}

TEST_F(LocalServer, EachKindOfAdHasItsPageAndContentType) {
    const std::string link = "http://localhost:5000/co?fid=1&seq=9&rpt=1/ab/7&loc=127.0.0.1:5001/track";
    const testing::Matcher<std::string> imagePage =
        AllOf(StartsWith("<HTML>\r\n<HEAD>\r\n<META NAME=\"GENERATOR\""),
              EndsWith("//-->\r\n</SCRIPT>\r\n</HEAD>\r\n<BODY scroll=no bgColor=0 LANGUAGE=javascript "
                       "onresize=\"return onSizeChange()\" onload=\"return onImageLoad()\"\r\n"
                       "leftmargin=0 topmargin=0 rightmargin=0 bottommargin=0>\r\n"
                       "<table name=adtab id=adtab  width=100% height=100%>\r\n<tr><td align=center>\r\n"
                       "<img name=\"adimg\" id=\"adimg\" src=\"" +
                       link + "\" align=middle valign=absmiddle></td></tr>\r\n</table>\r\n</BODY>\r\n</HTML>"));
    const testing::Matcher<std::string> flashPage =
        "<HTML>\r\n<HEAD><TITLE>QELPlayerAds</TITLE></HEAD>\r\n"
        "<BODY bgcolor=\"#0\" leftmargin=0 topmargin=0 rightmargin=0 bottommargin=0>\r\n"
        "<OBJECT classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" \r\n"
        "codebase=\"http://operator/flash.cab#version=7,0,19,0\"\r\nwidth=\"100%\" height=\"100%\" VIEWASTEXT>\r\n"
        "<PARAM name=\"wmode\" value=\"transparent\">\r\n<PARAM name=\"movie\" value=\"" +
        link + "\">\r\n<PARAM name=\"quality\" value=\"high\">\r\n</OBJECT>\r\n</BODY>\r\n</HTML>";
    const testing::Matcher<std::string> videoPage =
        AllOf(HasSubstr("\r\n<OBJECT classid=\"clsid:6BF52A52-394A-11d3-B153-00C04F79FAA6\" width=\"100%\" "
                        "height=\"100%\">\r\n<param NAME=\"AutoStart\" VALUE=\"-1\">\r\n"),
              HasSubstr("\r\n<param NAME=\"url\" value=\"" + link + "\">\r\n"),
              EndsWith("<param NAME=\"ShowTracker\" VALUE=\"0\">\r\n</OBJECT>\r\n</BODY>\r\n</HTML>"));
    const testing::Matcher<std::string> fileItself = "the ad's bytes";

    const std::tuple<std::string, std::string, testing::Matcher<std::string>> cases[] = {
        {"GIF", "image/gif", imagePage},       {"png", "image/png", imagePage},
        {"jpg", "image/jpeg", imagePage},      {"JPEG", "image/jpeg", imagePage},
        {"bmp", "image/bmp", imagePage},       {"swf", "application/x-shockwave-flash", flashPage},
        {"wmv", "video/x-ms-asf", videoPage},  {"gifv", "video/x-ms-asf", videoPage},
        {"HTM", "video/x-ms-asf", fileItself}, {"html", "video/x-ms-asf", fileItself},
    };
    Start();
    for (const auto& [extension, contentType, page] : cases) {
        Store({.fid = 1, .extension = NarrowToWide(extension)});
        EXPECT_THAT(BodyOf("/startco?fid=1&seq=9" + kTracking, "text/html"), page) << extension;
        EXPECT_EQ(BodyOf(AdFileTarget(1), contentType), "the ad's bytes");
    }
    EXPECT_EQ(Get("/startco?fid=2&seq=9" + kTracking).head, "");
}

TEST_F(LocalServer, NoValueBreaksOutOfItsLinkAndNoPlaylistIsCut) {
    for (uint32_t fid = 1; fid <= 8; ++fid) Store({.fid = fid, .duration = 1});
    Start();
    const std::string hostile = "%22%3E%3Cb%3E%26a=1";
    std::string longValue = hostile;
    for (int i = 0; i < 240; ++i) longValue += "%22";
    const std::string keys = "?port=1&dur=8&cid=7&af=1&at=2&fid=1&seq=0&url=" + hostile + "&gid=1;" + hostile +
                             "&lang=" + hostile + "&rpt=" + longValue + "&loc=" + longValue;
    const auto carriesThemEncoded = AllOf(HasSubstr("&rpt=" + longValue + "&loc=" + longValue + "\""),
                                          Not(HasSubstr("<b>")), Not(HasSubstr("&a=1")));

    EXPECT_THAT(Get("/startco" + keys).body, AllOf(carriesThemEncoded, EndsWith("</HTML>")));
    EXPECT_THAT(Get("/main.asx" + keys).body, AllOf(carriesThemEncoded, HasSubstr("adEvent300"), EndsWith("</ASX>")));
    EXPECT_THAT(Get("/event.asx" + keys).body, AllOf(carriesThemEncoded, HasSubstr("fid=8&"), EndsWith("</ASX>")));
}

TEST_F(LocalServer, APostIsAnsweredLikeAGetAndNothingElseIs) {
    Start();
    const auto send = [](const std::string& method, const std::string& form) {
        return Reply(test::RawClient(kServerPort, method + " /main.asx?port=1&cid=7&af=0 HTTP/1.1\r\nContent-Length: " +
                                                      std::to_string(form.size()) + "\r\n\r\n" + form)
                         .ReadToEnd());
    };
    const std::string form = "af=1&at=2" + kTracking;
    EXPECT_THAT(send("POST", form).body, AllOf(HasSubstr("adEvent30"), Get("/main.asx?port=1&cid=7&" + form).body));
    EXPECT_EQ(send("POST", "at=2").head, "");
    EXPECT_EQ(send("GET", form).head, "");
    EXPECT_EQ(send("PUT", form).head, "");
}

// Readers never meet the updater's lock, but a played count that is written does.
TEST_F(LocalServer, ABusyDatabaseIsTriedNineTimes) {
    Store({.fid = 1});
    std::atomic<int> pausesLeft = 0;
    m_clock.onDatabaseRetry = [&](std::stop_token) {
        if (--pausesLeft == 0) RunSql("commit");
    };
    Start();
    for (const int lockedCalls : {8, 9}) {
        const uint32_t before = PlayedCount(1);
        RunSql("begin exclusive");
        pausesLeft = lockedCalls;
        EXPECT_TRUE(Get("/getstartco?cid=7&af=1&at=2" + kTracking).IsWhole());
        if (lockedCalls == 9) RunSql("commit");
        EXPECT_EQ(PlayedCount(1) - before, lockedCalls == 9 ? 0 : 1) << lockedCalls;
    }
}

}  // namespace
}  // namespace qel::localserver
