#include <gmock/gmock.h>

#include "platform/os/hex.h"
#include "tests/localserver/server_fixture.h"
#include "tools/qelnet/ad_tracker.h"

namespace qel::localserver {
namespace {

using testing::ElementsAre;

struct Zone {
    const char* variable;
    const char* timeText;
};

class ZoneSetting : public testing::WithParamInterface<Zone> {
protected:
    ZoneSetting() {
        ::setenv("TZ", GetParam().variable, 1);
        ::tzset();
    }
    ~ZoneSetting() override {
        ::unsetenv("TZ");
        ::tzset();
    }
};

// The zone is set before the server's fixture starts a thread.
class AdReportInZone : public ZoneSetting, public LocalServer {};

INSTANTIATE_TEST_SUITE_P(, AdReportInZone,
                         testing::Values(Zone{"CST-8", "07-03 17:46 +8"}, Zone{"UTC0", "07-03 09:46 +0"},
                                         Zone{"EST5EDT,M3.2.0,M11.1.0", "07-03 05:46 -5"},
                                         Zone{"NST3:30", "07-03 06:16 -3"}));

TEST_P(AdReportInZone, CarriesTheEncipheredLocalTime) {
    Store({.fid = 1234});
    Start();
    Get("/co?fid=1234&seq=0&rpt=/12/a%26b&loc=127.0.0.1:5001/track");
    ASSERT_TRUE(test::WaitUntil([&] { return !m_tracker.Requests().empty(); }));

    test::HttpRequest report = m_tracker.Requests().front();
    EXPECT_EQ(report.method, "GET");
    EXPECT_THAT(report.target, testing::MatchesRegex("/track\\?ad=1234&content=[0-9a-f]{64,}"));
    EXPECT_EQ(test::OpensslDecipher(m_deployment.keys.adReport, AsText(HexToBytes(report.fields["content"]))),
              std::string("/12/a&b/") + GetParam().timeText + "/1234/12");
}

TEST_F(LocalServer, EachLinkIsReportedOnce) {
    Store({.fid = 1});
    Store({.fid = 2, .extension = u"htm"});
    Store({.fid = 3});
    Start();
    Get(AdFileTarget(1, 0));
    Get(AdFileTarget(1, 0));
    Get("/startco?fid=2&seq=1" + kTracking);                  // the page is the ad
    Get("/startco?fid=3&seq=2" + kTracking);                  // the page only links to the ad
    Get("/co?fid=3&seq=3&rpt=///&loc=127.0.0.1:5001/track");  // nothing to report
    EXPECT_THAT(Get("/getstartco?af=1&cid=7&at=2").body, testing::HasSubstr("fid=1&amp;seq=0<"));
    Get(AdFileTarget(1, 0));
    EXPECT_THAT(ReportedAds(), ElementsAre("1", "2", "1"));
}

TEST(LinkSequence, GoesRoundAfter1023) {
    LinkSequence links;
    for (uint32_t expected = 0; expected < 1024; ++expected) ASSERT_EQ(links.Take(), expected);
    EXPECT_EQ(links.Take(), 0U);
}

TEST_F(LocalServer, TheStandInTrackerReadsTheReportsAndRefusesOthers) {
    qelnet::WebServer web({kLoopbackAddress, 5002});
    const qelnet::AdTracker tracker(web, {.keys = m_deployment.keys});
    web.Start();
    Store({.fid = 8});
    Start();
    const std::string target = "/co?fid=8&seq=0&rpt=1/ab&loc=127.0.0.1:5002/co/co.html";
    const std::string foreign = BuildAdReportUrl({8, "/co/co.html", "1/ab"}, CipherKey{}, 0s).value();
    EXPECT_THAT(test::RawClient(5002, test::GetRequest(foreign)).ReadToEnd(), testing::StartsWith("HTTP/1.1 400"));

    Get(target);
    EXPECT_TRUE(test::WaitUntil([&] { return !tracker.Reports().empty(); }));
    web.Stop();
    ASSERT_EQ(tracker.Reports().size(), 1U);
    EXPECT_EQ(tracker.Reports()[0].ad, 8U);
    EXPECT_THAT(tracker.Reports()[0].text, testing::MatchesRegex("1/ab/07-0. .*/8/1"));
}

}  // namespace
}  // namespace qel::localserver
