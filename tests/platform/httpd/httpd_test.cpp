#include "platform/httpd/httpd.h"

#include <gmock/gmock.h>

#include "platform/os/worker.h"
#include "tests/support/raw_client.h"
#include "tests/support/support.h"

namespace qel::httpd {
namespace {

using test::GetRequest;
using test::RawClient;
using testing::StartsWith;

constexpr uint16_t kPort = 5000;

class Httpd : public testing::Test {
protected:
    Httpd() {
        shttpd_register_url(*m_context, "/echo", [this](CallbackArgs& args) {
            if (!Track(args) || !args.request.HasWholeBody()) return;
            const std::string text = args.request.query + "|" + args.request.body;
            std::ranges::copy(AsBytes(text), args.output.begin());
            args.outputSize = text.size();
            args.complete = true;
        });
        shttpd_register_url(*m_context, "/endless", [this](CallbackArgs& args) {
            if (Track(args)) args.outputSize = args.output.size();
        });
        EXPECT_EQ(shttpd_listen(*m_context, kPort), 0);
        m_poller.Start("poll", [this](std::stop_token stop) {
            while (!stop.stop_requested()) shttpd_poll(*m_context, 10ms, stop);
        });
    }

    // Lets time pass in steps, because a step may come before the connection's last progress.
    [[nodiscard]] bool AdvanceUntil(Milliseconds step, const std::function<bool()>& condition) {
        return test::WaitUntil([&] {
            m_clock.Advance(step);
            return condition();
        });
    }

    test::ManualClock m_clock;
    std::atomic<int> m_begun = 0;
    std::atomic<int> m_failed = 0;

private:
    bool Track(CallbackArgs& args) {
        if (std::exchange(args.state, 1) == 0) ++m_begun;
        if (args.connectionFailed) ++m_failed;
        return !args.connectionFailed;
    }

    ContextHandle m_context = shttpd_init(m_clock);
    Worker m_poller;
};

TEST(RequestParser, ReadsARequestHoweverItsBytesAreSplit) {
    for (const std::string_view text : {"POST /a?b=1?c HTTP/1.1\r\nHost: x\r\ncontent-LENGTH:  3 \r\n\r\nd\n\nmore",
                                        "POST /a?b=1?c HTTP/1.0\nContent-Length:3\n\nd\n\n"}) {
        for (size_t cut = 0; cut <= text.size(); ++cut) {
            RequestParser parser;
            parser.Feed(text.substr(0, cut));
            ASSERT_EQ(parser.Feed(text.substr(cut)), RequestParser::State::HeadRead) << cut;
            const Request& request = parser.Get();
            EXPECT_EQ(std::tie(request.method, request.path, request.query, request.body),
                      std::tuple(Method::Post, "/a", "b=1?c", "d\n\n"));
        }
    }
}

TEST_F(Httpd, RefusesWhatItDoesNotServeAndGoesOn) {
    const std::pair<std::string, const char*> cases[] = {
        {GetRequest("/etc/passwd"), "404"},
        {GetRequest("/echo/"), "404"},
        {GetRequest("/ECHO"), "404"},
        {GetRequest("/x/../echo"), "404"},
        {"\x16\x03\x01 garbage\r\n\r\n", "400"},
        {"\n\n", "400"},
        {"GET /echo HTTP/1.1\r\nno colon\r\n\r\n", "400"},
        {"POST /echo HTTP/1.1\r\nContent-Length: -1\r\n\r\n", "400"},
        {"POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", "400"},
        {"POST /echo HTTP/1.1\r\nContent-Length: 65537\r\n\r\n", "413"},
        {"GET /echo HTTP/1.1\r\nX: " + std::string(1'000'000, 'x'), "431"},
    };
    for (const auto& [request, status] : cases) {
        EXPECT_THAT(RawClient(kPort, request).ReadToEnd(), StartsWith(std::string("HTTP/1.1 ") + status))
            << request.substr(0, 60);
    }
    EXPECT_EQ(m_begun, 0);
    EXPECT_EQ(RawClient(kPort, GetRequest("/echo?a=%41")).ReadToEnd(), "a=%41|");
}

TEST_F(Httpd, ListensOnItsOwnAddressOnlyAndNotTwice) {
    EXPECT_FALSE(Socket::Tcp().ConnectWithin({*Ipv4Address::Parse("127.0.0.2"), kPort}, test::kPatience));
    EXPECT_EQ(shttpd_listen(*shttpd_init(), kPort), -1);
}

TEST_F(Httpd, WaitsForALateBodyAndAnswersAHalfClosedClient) {
    RawClient client(kPort, "POST /echo?q HTTP/1.1\r\nContent-Length: 4\r\n\r\nab");
    ASSERT_TRUE(test::WaitUntil([&] { return m_begun == 1; }));
    client.Send("cd");
    client.CloseOwnDirection();
    EXPECT_EQ(client.ReadToEnd(), "q|abcd");
    EXPECT_EQ(m_failed, 0);
}

TEST_F(Httpd, TellsTheCallbackOfAClientThatVanishes) {
    EXPECT_TRUE(RawClient(kPort, GetRequest("/endless")).WaitForServer());
    RawClient(kPort, "POST /echo HTTP/1.1\r\nContent-Length: 4\r\n\r\nab");
    EXPECT_TRUE(test::WaitUntil([&] { return m_failed == 2; }));
}

TEST_F(Httpd, DropsClientsThatTakeTooLong) {
    const RawClient reader(kPort, GetRequest("/endless"));
    RawClient dripping(kPort, "GET /echo HTTP/1.1\r\nX: ");
    const RawClient poster(kPort, "POST /echo HTTP/1.1\r\nContent-Length: 4\r\n\r\nab");
    ASSERT_TRUE(test::WaitUntil([&] { return m_begun == 2; }));

    EXPECT_TRUE(AdvanceUntil(1s, [&] {
        dripping.Send("x");
        return dripping.HasHeardServer() && poster.HasHeardServer();
    }));
    EXPECT_EQ(dripping.ReadToEnd(), "");
    EXPECT_TRUE(AdvanceUntil(kIdleTimeLimit, [&] { return m_failed == 2; }));
}

TEST_F(Httpd, SilentClientsGiveWayToOneThatAsks) {
    std::vector<RawClient> silent;
    for (size_t i = 0; i < kMaxConnections; ++i) silent.emplace_back(kPort, "");
    EXPECT_EQ(RawClient(kPort, GetRequest("/echo?served")).ReadToEnd(), "served|");
    EXPECT_EQ(silent.front().ReadToEnd(), "");
    EXPECT_FALSE(silent.back().HasHeardServer());
}

}  // namespace
}  // namespace qel::httpd
