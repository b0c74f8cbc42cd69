#include "tests/localserver/server_fixture.h"

#include <fmt/core.h>

#include <random>

#include "common/http_client.h"
#include "platform/os/text.h"

namespace qel::localserver {

Reply::Reply(std::string_view bytes) {
    const size_t end = bytes.find("\r\n\r\n");
    head = bytes.substr(0, end);
    if (end != std::string_view::npos) body = bytes.substr(end + 4);
}

std::string Reply::Header(const std::string& name) const {
    const std::string label = "\r\n" + name + ": ";
    const size_t line = head.find(label);
    if (line == std::string::npos) return "";
    const std::string rest = head.substr(line + label.size());
    return rest.substr(0, rest.find('\r'));
}

Reply Get(std::string_view target) {
    return Reply(test::RawClient(kServerPort, test::GetRequest(target)).ReadToEnd());
}

std::optional<std::string> GetWithCurl(std::string_view target) {
    CHttpClient client;
    client.Init(nullptr, kAnswerKibibytes);
    if (client.Get(fmt::format("http://localhost:{}{}", kServerPort, target), {}) != 0) return std::nullopt;
    return std::string(client.Data());
}

std::string AdFileTarget(uint32_t fid, uint32_t seq) {
    return fmt::format("/co?fid={}&seq={}{}", fid, seq, kTracking);
}

std::string PatternedBytes(size_t size) {
    std::minstd_rand generator(size);
    std::string block(65521, 0);  // a prime, so that it meets each segment at another offset
    std::ranges::generate(block, [&] { return char(generator() >> 8); });
    std::string bytes;
    while (bytes.size() < size) bytes.append(block, 0, size - bytes.size());
    return bytes;
}

bool StandingClock::Sleep(Milliseconds duration, std::stop_token stop) {
    constexpr auto kDatabaseRetryPause = 10ms;
    if (duration == kDatabaseRetryPause && onDatabaseRetry) onDatabaseRetry(stop);
    return !stop.stop_requested();
}

LocalServer::LocalServer() {
    m_deployment.keys.adReport.fill(std::byte{0x5A});
    m_deployment.pages.flashCodebase = "http://operator/flash.cab";
    EXPECT_EQ(m_updater.Open(test::Root()), 0);
    m_sql.Open(test::Root() / "QEL");
}

void LocalServer::Start() {
    constexpr uint32_t kNeverByChance = 9;
    m_server.emplace(kServerPort, test::Root(), m_deployment, m_clock, [] { return kNeverByChance; });
    ASSERT_EQ(m_server->Start(), 0);
}

int LocalServer::TryStore(const TestAd& ad) {
    ads::AdRecord record;
    record.file_id = ad.fid;
    record.externsion = ad.extension;
    record.status = ads::AdStatus::Stored;
    record.usageType = ad.usage;
    record.AppType = ad.appType;
    record.duration = ad.duration;
    record.endtime = std::numeric_limits<int64_t>::max();
    record.channels = ad.channels;
    record.groups = ad.groups;
    record.languages = ad.languages;
    const Path file = test::Root() / "download";
    EXPECT_TRUE(ReplaceFile(file, ad.content));
    return m_updater.SaveAd(record, ads::SaveMode::WithFile, file);
}

uint32_t LocalServer::PlayedCount(uint32_t fid) {
    ads::AdRecord record;
    EXPECT_EQ(m_updater.LoadAd(fid, record), 0);
    return record.PlayedCount;
}

void LocalServer::RunSql(const std::string& sql) {
    for (const std::string_view statement : Split(sql, ';')) m_sql.ExecDML(statement);
}

std::vector<std::string> LocalServer::ReportedAds() {
    constexpr uint32_t kMarker = 999;
    Store({.fid = kMarker, .channels = u"0"});
    Get(AdFileTarget(kMarker, kMarker));

    std::vector<std::string> reported;
    EXPECT_TRUE(test::WaitUntil([&] {
        reported.clear();
        for (test::HttpRequest& report : m_tracker.Requests()) reported.push_back(report.fields["ad"]);
        return std::erase(reported, std::to_string(kMarker)) > 0;
    }));
    return reported;
}

}  // namespace qel::localserver
