// The UPnP client against gateways that misbehave. nat_test.cpp has it meet a real one.
#include "engine/nat/upnp.h"

#include <fmt/core.h>

#include <future>

#include "platform/os/socket.h"
#include "tests/support/support.h"

namespace qel::engine {
namespace {

// The client works on a thread of its own, while the test plays the gateway step by step.
class ScriptedGateway : public testing::Test {
protected:
    // Both sockets are open before a lookup starts, so what the client sends waits in them until
    // the test gets to it.
    void SetUp() override { ASSERT_TRUE(m_ssdp.Bind(kSsdp) && m_web); }
    // The future of std::async waits for its thread when destroyed. Without the stop, a test that
    // fails halfway would hang there until the client gives up by itself.
    void TearDown() override { m_stop.request_stop(); }

    void StartLookup() {
        m_result =
            std::async(std::launch::async, [this] { return m_client.upnp_get_mapping_entry(4321, PortProtocol::Udp); });
    }

    // The limit must stay below the ten seconds of a single wait, or a client that ignores the
    // stop could pass by timing out.
    [[nodiscard]] bool EndsOnStop() {
        m_stop.request_stop();
        return m_result.wait_for(9s) == std::future_status::ready;  // one answer alone is waited for ten
    }

    // Each of these gives the request.
    std::string AnswerSearch() {
        Bytes search(4096);
        Endpoint from;
        m_ssdp.WaitReadable(test::kPatience);
        search.resize(m_ssdp.ReceiveFrom(search, from).count);
        m_ssdp.SendTo(AsBytes(std::string_view("HTTP/1.1 200 OK\r\nLOCATION: http://127.0.0.1:5555/root.xml\r\n\r\n")),
                      from);
        return std::string(AsText(search));
    }

    // Serves one connection. The socket closes on return, and as the answers carry no
    // Content-Length, the close is what marks their end.
    std::string Answer(const std::string& answer) {
        m_web.WaitReadable(test::kPatience);
        Socket caller = m_web.Accept();
        Bytes request(4096);
        if (caller) caller.WaitReadable(test::kPatience);
        request.resize(caller.Receive(request).count);
        caller.SendAll(AsBytes(answer), test::kPatience);
        return std::string(AsText(request));
    }

    // The spaces make even a body like "SetName" more than 200 characters long.
    std::string AnswerDocument(const std::string& body) {
        return Answer("HTTP/1.1 200 OK\r\n\r\n" + body + std::string(200, ' '));
    }

    // For "wan" this gives the type urn:wan, the description wan.xml and the control path /wan.
    // The missing slash before wan.xml is deliberate: the client has to ask for /wan.xml.
    static std::string Service(std::string_view name) {
        return fmt::format(
            "<service><serviceType>urn:{0}</serviceType><SCPDURL>{0}.xml</SCPDURL><controlURL>/{0}</controlURL>"
            "<eventSubURL>/events</eventSubURL></service>",
            name);
    }

    static constexpr Endpoint kSsdp{kLoopbackAddress, 1900};

    Socket m_ssdp = Socket::Udp();
    Socket m_web = ListenOn({kLoopbackAddress, 5555}, 1);
    // Declared before the client, which takes its token, and before the future, whose thread uses
    // the client. A stop can't be undone, so no further lookup can follow it in the same test.
    std::stop_source m_stop;
    UpnpClient m_client{kSsdp, m_stop.get_token()};
    std::future<UpnpResult> m_result;
};

TEST_F(ScriptedGateway, AsksTheFirstServiceThatMapsPortsAndTellsItsBadAnswersApart) {
    StartLookup();
    EXPECT_EQ(AnswerSearch(),
              "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 5\r\n"
              "ST: urn:schemas-upnp-org:service:WANIPConnection:1\r\n\r\n");
    // The client must read both service descriptions: the first lacks AddPortMapping, so the
    // second is the one it asks.
    AnswerDocument(Service("lan") + Service("wan"));
    EXPECT_TRUE(AnswerDocument("SetName").starts_with("GET /lan.xml "));
    EXPECT_TRUE(AnswerDocument("AddPortMapping").starts_with("GET /wan.xml "));
    const std::string body =
        "<?xml version=\"1.0\"?>\r\n"
        "<s:Envelope\r\n"
        "    xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"\r\n"
        "    s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\r\n"
        "  <s:Body>\r\n"
        "    <u:GetSpecificPortMappingEntry xmlns:u=\"urn:wan\">\r\n"
        "     <NewRemoteHost></NewRemoteHost>\r\n"
        "     <NewExternalPort>4321</NewExternalPort>\r\n"
        "     <NewProtocol>UDP</NewProtocol>\r\n"
        "    </u:GetSpecificPortMappingEntry>\r\n"
        "  </s:Body>\r\n"
        "</s:Envelope>\r\n\r\n";
    // Error 402 is read as a missing entry, while 501 below is a plain refusal. The content length
    // includes the blank line that ends the body.
    EXPECT_EQ(Answer("HTTP/1.1 500 Error\r\n\r\n<errorCode>402</errorCode>"),
              fmt::format("POST /wan HTTP/1.1\r\nHOST: 127.0.0.1:5555\r\nCONTENT-LENGTH: {}\r\n"
                          "CONTENT-TYPE: text/xml; charset=\"utf-8\"\r\n"
                          "SOAPACTION: \"urn:wan#GetSpecificPortMappingEntry\"\r\n\r\n{}",
                          body.size(), body));
    EXPECT_EQ(m_result.get(), UpnpResult::NoSuchEntry);

    // The client remembers the service it found, so these lookups go straight to the request and
    // need one answer each. The first two answers lack a complete header; the third is complete
    // but names only the internal port.
    for (const auto& [answer, result] : {
             std::pair{"200 OK\r\n", UpnpResult::ShortAnswer},
             {"HTTP/1.1 200 OK", UpnpResult::ShortAnswer},
             {"HTTP/1.1 200 OK\r\n\r\n<NewInternalPort>1</NewInternalPort>", UpnpResult::Refused},
             {"HTTP/1.1 500 Error\r\n\r\n<errorCode>501</errorCode>", UpnpResult::Refused},
         }) {
        StartLookup();
        Answer(answer);
        EXPECT_EQ(m_result.get(), result) << answer;
    }
    // Closing the listener makes the next connection fail, which must be told apart from a bad
    // answer.
    m_web = {};
    StartLookup();
    EXPECT_EQ(m_result.get(), UpnpResult::NoConnection);
}

TEST_F(ScriptedGateway, TellsADescriptionWithoutTheServiceFromADamagedOne) {
    for (const auto& [description, result] : {
             std::pair{"<root/>", UpnpResult::NoService},
             {"<service><serviceType>t</serviceType></service>", UpnpResult::BadDescription},
         }) {
        // A failed lookup leaves nothing remembered, so the second round starts with a search
        // again.
        StartLookup();
        AnswerSearch();
        AnswerDocument(description);
        EXPECT_EQ(m_result.get(), result) << description;
    }
}

TEST_F(ScriptedGateway, AStopEndsTheSearch) {
    StartLookup();
    // Waiting for the search, without reading it, ensures that the stop arrives while the client
    // waits for an answer and not before it began.
    ASSERT_TRUE(m_ssdp.WaitReadable(test::kPatience));
    EXPECT_TRUE(EndsOnStop());
}

TEST_F(ScriptedGateway, AStopEndsTheWaitForItsDescription) {
    StartLookup();
    AnswerSearch();
    // A listener turns readable when a connection is queued. It isn't accepted here, so the client
    // is left waiting.
    ASSERT_TRUE(m_web.WaitReadable(test::kPatience));
    EXPECT_TRUE(EndsOnStop());
}

TEST(Upnp, ReadsAnswersAndWritesCleanRequests) {
    // The header name matches in either case, and the doubled slash shrinks to one in the request.
    const auto location = upnp::ParseSearchAnswer("HTTP/1.1 200 OK\r\nLocation: http://10.0.0.1:80//a.xml\r\n\r\n");
    EXPECT_EQ(upnp::BuildGet(location.value().gateway, location->path),
              "GET /a.xml HTTP/1.1\r\nHOST: 10.0.0.1:80\r\nACCEPT-LANGUAGE: en\r\n\r\n");
    // The OK in the path must not make up for the 404 in the status line. The next answer fails
    // because its address has no port.
    EXPECT_FALSE(upnp::ParseSearchAnswer("HTTP/1.1 404 No\r\nLOCATION: http://10.0.0.1:80/OK\r\n"));
    EXPECT_FALSE(upnp::ParseSearchAnswer("HTTP/1.1 200 OK\r\nLOCATION: http://10.0.0.1/a\r\n"));
    // A line break inside a path would begin a header line of its own in the request, so the
    // description counts as damaged.
    EXPECT_TRUE(upnp::ParseDescription("<service><serviceType>t</serviceType><SCPDURL>/a\r\nX:1</SCPDURL>"
                                       "<controlURL>/c</controlURL><eventSubURL></eventSubURL></service>")
                    .damaged);
}

}  // namespace
}  // namespace qel::engine
