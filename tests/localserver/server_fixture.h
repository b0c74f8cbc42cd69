// A local media server on a real ads database, with a second connection that plays the updater.
#pragma once

#include "localserver/local_server.h"
#include "tests/support/http_server.h"
#include "tests/support/raw_client.h"
#include "tests/support/support.h"

namespace qel::localserver {

inline constexpr uint16_t kServerPort = 5000;
inline constexpr uint16_t kTrackerPort = 5001;
inline const std::string kTracking = "&rpt=1/ab/7&loc=127.0.0.1:5001/track";

struct Reply {
    explicit Reply(std::string_view bytes);

    // Empty when it isn't there.
    std::string Header(const std::string& name) const;
    bool IsWhole() const { return Header("Content-Length") == std::to_string(body.size()); }

    std::string head;  // empty: no answer
    std::string body;
};

Reply Get(std::string_view target);
// None when libcurl finds the transfer incomplete.
std::optional<std::string> GetWithCurl(std::string_view target);

std::string AdFileTarget(uint32_t fid, uint32_t seq = 0);
// No two of its segments are alike.
std::string PatternedBytes(size_t size);

struct TestAd {
    uint32_t fid = 0;
    std::u16string extension = u"wmv";
    uint32_t usage = ads::kUsageAny;
    uint32_t duration = 15;
    std::string content = "the ad's bytes";
    std::u16string channels = u"*";
    NumberSet groups;
    std::set<std::u16string> languages;
    uint32_t appType = ads::kAnyAppType;
};

// No time limit ever runs out on it, and the server's pauses take no time. A test may act during a pause instead.
class StandingClock : public Clock {
public:
    Milliseconds Ticks() const override { return 0ms; }
    Milliseconds WallTime() const override { return 1'720'000'000s; }  // 3 July 2024, 09:46:40 UTC
    bool Sleep(Milliseconds duration, std::stop_token stop) override;

    // Set before the server starts.
    std::function<void(std::stop_token)> onDatabaseRetry;
};

class LocalServer : public testing::Test {
protected:
    LocalServer();

    void Start();
    int TryStore(const TestAd& ad);
    void Store(const TestAd& ad) { ASSERT_EQ(TryStore(ad), 0); }
    uint32_t PlayedCount(uint32_t fid);
    // On a third connection.
    void RunSql(const std::string& sql);

    // The ads reported so far. A last transfer of its own shows that the earlier ones' reports have all been sent.
    std::vector<std::string> ReportedAds();

    StandingClock m_clock;
    Deployment m_deployment;
    ads::CDBOperator m_updater{m_clock};
    ads::QELDBCtrol m_sql;
    test::HttpServer m_tracker{[](const test::HttpRequest&) { return test::HttpAnswer(); }, kTrackerPort};
    std::optional<CLocalServer> m_server;
};

}  // namespace qel::localserver
