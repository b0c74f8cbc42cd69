/*
 * Runs the whole lookup of service locations: read the locator from defcfg.xml or take the
 * built-in one, post an enciphered request, decipher the answer and merge it into the directory.
 * The fixture's Load does this against a local server and keeps the requests for inspection.
 * Configure has to write the file before Load is called. Defaults stand at the front of each
 * service's list, so a refused answer still leaves servers to use.
 */
#include "common/service_directory.h"

#include <gmock/gmock.h>

#include "platform/os/hex.h"
#include "tests/support/http_server.h"
#include "tests/support/support.h"

namespace qel {
namespace {

using testing::ElementsAre;

constexpr std::string_view kAnswer = R"(<X_GET_SERVICE_LOCATION_RESPONSE result="SUCCESS">
  <locale><COUNTRY>NO</COUNTRY></locale>
  <service servicename="Channel Service" refresh="5000">
    <PRIMARY><A server="10.0.0.1" port="81" url="a:/x;b:/y"/><A server="10.0.0.9" port="9"/></PRIMARY>
    <SECONDARY><B server="10.0.0.2" port="82"/><B server="10.0.0.9"/><B server="10.0.0.3" port="83"/></SECONDARY>
  </service>
  <SERVICE servicename="AD Service"><SECONDARY><B server="10.0.0.9" port="9"/></SECONDARY></SERVICE>
  <SERVICE servicename="down service"><PRIMARY><A server="10.0.0.9" port="9"/></PRIMARY></SERVICE>
</X_GET_SERVICE_LOCATION_RESPONSE>)";

class ServiceDirectory : public testing::Test {
protected:
    // Answers travel as hex digits of the enciphered text. They are lower-case here, whereas the
    // request is expected as BytesToHex writes it.
    std::string Enciphered(std::string_view plain) const {
        return BytesToLowerHex(AsBytes(test::OpensslEncipher(deployment.keys.service, plain)));
    }

    static void Configure(const std::string& app, const std::string& locator) {
        ReplaceFile(test::Root() / "defcfg.xml", "<c app='" + app + "'><Locator " + locator + "/></c>");
    }

    // Against a locator at the built-in place, unless defcfg.xml names another.
    bool Load(const std::string& answer, uint16_t port = 80) {
        // The server exists only during this call, which is why the handler may refer to the
        // answer and why the requests are copied out before returning.
        const test::HttpServer locator([&](const auto&) { return test::HttpAnswer{answer}; }, port);
        const bool applied = LoadServiceLocation(directory, deployment, test::Root());
        requests = locator.Requests();
        return applied;
    }

    std::vector<std::string> Urls(std::string_view name) const {
        std::vector<std::string> urls;
        for (const ServiceRecord& record : directory.GetArray(name)) urls.push_back(record->Url());
        return urls;
    }

    Deployment deployment;
    CServiceDirectory directory;
    std::vector<test::HttpRequest> requests;
};

TEST_F(ServiceDirectory, AsksTheConfiguredLocatorAndAppliesItsAnswer) {
    // The application name is written in another case than the player's own and must still match.
    Configure("qelplayer", "server='127.0.0.1' port='8080' url='/where'");
    // The line end after the hex digits must not spoil the answer.
    ASSERT_TRUE(Load(Enciphered(kAnswer) + "\n", 8080));

    const std::string request = R"(<X_GET_SERVICE_LOCATION event="getServiceLocation" docver="2.0">)"
                                R"(<APP name="QELPlayer" ver="2.3.5.3"></APP></X_GET_SERVICE_LOCATION>)";
    EXPECT_EQ(requests.at(0).path, "/where");
    EXPECT_EQ(requests.at(0).body,
              "xmltext=" + BytesToHex(AsBytes(test::OpensslEncipher(deployment.keys.service, request))));

    EXPECT_EQ(directory.Country(), "NO");
    EXPECT_EQ(directory.FindEntry("Channel Service")->refresh, 5s);
    // The default comes first, then the primary and the two usable secondaries. Url appends the
    // attribute as it was received, even though it holds two paths for the channel service.
    EXPECT_THAT(Urls("Channel Service"), ElementsAre("http://127.0.0.1:80", "http://10.0.0.1:81a:/x;b:/y",
                                                     "http://10.0.0.2:82", "http://10.0.0.3:83"));
    EXPECT_EQ(dynamic_cast<const ChannelServiceRecord&>(*directory.GetServiceAddress("Channel Service")).livePath,
              "/y");
    // The draw is reduced to the two secondaries: 3 % 2 = 1 gives the second one, on port 83.
    EXPECT_EQ(directory.GetRecord("Channel Service", ServerRole::Secondary, [] { return 3; })->port, 83);
    EXPECT_THAT(Urls("AD Service"), ElementsAre("http://127.0.0.1:80/dl/co/TransferServlet"));
    EXPECT_THAT(Urls("Down Service"), ElementsAre("http://127.0.0.1:80/dl/TransferServlet"));
    // A name in the wrong case neither changes the known service nor adds a new one.
    EXPECT_THAT(Urls("down service"), ElementsAre());
}

TEST_F(ServiceDirectory, UsesTheBuiltInLocatorWhenTheConfiguredOneIsUnusable) {
    // The configured port 1 has no server, so these loads succeed only if the file is passed over:
    // it names another application, lacks the url, or isn't well-formed XML.
    for (const auto& [app, locator] : {std::pair("Other", "server='127.0.0.1' port='1' url='/'"),
                                       {"QELPlayer", "server='127.0.0.1' port='1'"},
                                       {"QELPlayer", "<"}}) {
        Configure(app, locator);
        EXPECT_TRUE(Load(Enciphered(kAnswer))) << locator;
        EXPECT_EQ(requests.at(0).path, "/svc/sl");
    }
}

TEST_F(ServiceDirectory, TheDefaultsStandAfterEveryKindOfBadAnswer) {
    // A host of its own shows that the defaults come from the deployment and not from an answer.
    deployment.hosts.channel = "10.1.1.1";
    const auto replaced = [](std::string_view from, std::string_view to) {
        return std::string(kAnswer).replace(kAnswer.find(from), from.size(), to);
    };
    // The bad answers fail at successive stages: nothing received, not enciphered, another key,
    // cut short, and deciphered XML with the wrong result, attribute or root. The cut one keeps
    // 640 digits, 320 bytes or 20 whole blocks, so what deciphers is XML that breaks off.
    for (const std::string& answer : {
             std::string(),
             std::string(kAnswer),
             BytesToHex(AsBytes(test::OpensslEncipher(Bytes(32), kAnswer))),
             Enciphered(kAnswer).substr(0, 640),
             Enciphered(replaced("SUCCESS", "failure")),
             Enciphered(replaced("result", "outcome")),
             Enciphered("<OTHER result='success'/>"),
         }) {
        EXPECT_FALSE(Load(answer)) << answer;
        EXPECT_THAT(Urls("Channel Service"), ElementsAre("http://10.1.1.1:80"));
        EXPECT_EQ(directory.Country(), "");
    }
    EXPECT_FALSE(LoadServiceLocation(directory, deployment, test::Root())) << "no locator at all";
    EXPECT_EQ(directory.GetRecord("Stream Channel", ServerRole::Primary), nullptr);
    // The default is no primary, so GetRecord finds nothing while GetServiceAddress falls back to
    // it.
    EXPECT_EQ(directory.GetServiceAddress("Stream Channel")->path, "/streams/");
}

}  // namespace
}  // namespace qel
