#include "tests/channels/catalogue.h"

namespace qel::channels {
namespace {

const std::string kA = PeerService(167772161, 1);
const std::string kB = PeerService(3232235778, 65536 + 2);

TEST(PeerServiceList, RotatesThroughTheListedServicesAndThenTheDefault) {
    CPeerServiceList list("peers.example");
    EXPECT_EQ(list.Next(), 0);
    EXPECT_EQ(list.GetCurrent(), "qelp://peers.example:3940/");

    EXPECT_TRUE(list.Parse(Parsed(PeerServicesAnswer(kA + PeerService(0, 5) + "<OTHER/>" + kB))));
    EXPECT_EQ(list.GetCurrent(), "qelp://10.0.0.1:1/");
    EXPECT_EQ(list.Next(), 1);
    EXPECT_EQ(list.GetCurrent(), "qelp://192.168.1.2:2/");
    EXPECT_EQ(list.Next(), 2);
    EXPECT_EQ(list.GetCurrent(), "qelp://peers.example:3940/");
    EXPECT_EQ(list.Next(), 0);
}

TEST(PeerServiceList, TheCurrentServiceOutlivesARefreshThatNamesItAndEveryBadAnswer) {
    CPeerServiceList list("peers.example");
    list.Parse(Parsed(PeerServicesAnswer(kB)));
    list.Parse(Parsed(PeerServicesAnswer(kA + kB)));
    for (const std::string& bad :
         {PeerServicesAnswer(kA + "<PEER_SERVICE><IP>5</IP></PEER_SERVICE>"),
          PeerServicesAnswer(kA + "<PEER_SERVICE><PORT>5</PORT></PEER_SERVICE>"),
          std::string(R"(<X_GET_PEER_SERVICE_LIST_RESPONSE result="no"/>)"), std::string(R"(<X result="success"/>)")}) {
        EXPECT_FALSE(list.Parse(Parsed(bad))) << bad;
    }
    EXPECT_EQ(list.GetCurrent(), "qelp://192.168.1.2:2/");
    EXPECT_EQ(list.Next(), 2);

    EXPECT_TRUE(list.Parse(Parsed(PeerServicesAnswer(""))));
    EXPECT_EQ(list.GetCurrent(), "qelp://peers.example:3940/");
}

}  // namespace
}  // namespace qel::channels
