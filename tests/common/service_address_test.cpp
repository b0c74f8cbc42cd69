/*
 * Checks the order in which a service's servers are tried and which XML attributes make a usable
 * service record. ServerRotation hands out indexes into a list whose length is passed in anew with
 * each call: index 0 is the default, 1 the primary and the rest are secondaries. The record cases
 * go through Parse, which wraps attributes in a single element.
 */
#include "common/service_address.h"

#include "common/xml.h"
#include "tests/support/support.h"

namespace qel {
namespace {

// Gives nothing when the record refuses the element, so callers can tell refusal from a record
// with default values.
std::optional<ChannelServiceRecord> Parse(const std::string& attributes) {
    CXmlDocument document;
    document.LoadBuffer("<S " + attributes + "/>");
    ChannelServiceRecord record;
    return record.ParseXml(*document.GetRoot()) ? std::optional(record) : std::nullopt;
}

TEST(ServerRotation, TriesThePrimaryEachSecondaryOnceAndThenTheDefault) {
    const struct {
        size_t servers;
        uint32_t draw;
        std::vector<size_t> order;
    } cases[] = {
        {0, 0, {}}, {1, 0, {0}}, {2, 0, {1, 0}}, {3, 9, {1, 2, 0}}, {5, 1, {1, 3, 4, 2, 0}}, {5, 3, {1, 2, 3, 4, 0}},
    };
    for (const auto& each : cases) {
        ServerRotation rotation([&] { return each.draw; });
        for (int round = 0; round < 2; ++round) {
            std::vector<size_t> order;
            while (const auto index = rotation.Next(each.servers)) order.push_back(*index);
            EXPECT_EQ(order, each.order);
            EXPECT_FALSE(rotation.Next(each.servers)) << "it stays used up";
            // Only rewinding makes a used-up rotation start again, and the second round must give
            // the same order.
            rotation.Rewind();
        }
    }
}

TEST(ServerRotation, EndsWhenTheListShrinksBelowTheSecondaryItsCycleBeganWith) {
    const struct {
        uint32_t draw;  // picks the secondary that the cycle begins with
        std::vector<size_t> counts;
        std::vector<std::optional<size_t>> given;
    } cases[] = {
        {2, {5, 5, 3, 3}, {1, 4, {}, {}}},
        {1, {5, 5, 3, 3}, {1, 3, {}, {}}},
        {1, {5, 5, 2}, {1, 3, {}}},
        {0, {5, 5, 3, 3}, {1, 2, 0, {}}},
        {0, {5, 5, 5, 5, 4, 4}, {1, 2, 3, 4, 0, {}}},
        {0, {3, 3, 5, 5, 5, 5}, {1, 2, 3, 4, 0, {}}},
        {1, {5, 2, 2}, {1, 0, {}}},
    };
    for (const auto& each : cases) {
        ServerRotation rotation([&] { return each.draw; });
        std::vector<std::optional<size_t>> given;
        for (const size_t count : each.counts) given.push_back(rotation.Next(count));
        EXPECT_EQ(given, each.given) << testing::PrintToString(each.counts) << " drawing " << each.draw;
    }
}

TEST(ServiceAddress, NeedsServerAndPortAndTextsWithinTheirLimits) {
    // The slash and 254 letters make 255 characters, the longest path accepted; 256 are refused
    // below.
    const auto record = Parse("server='10.0.0.1' port='81' url='/" + std::string(254, 'p') + "'");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->address, Ipv4Address{0x0A000001});
    // A path passed to Url takes the place of the record's own.
    EXPECT_EQ(record->Url("/x"), "http://10.0.0.1:81/x");

    EXPECT_FALSE(Parse("port='81'"));
    EXPECT_FALSE(Parse("server='10.0.0.1'"));
    EXPECT_FALSE(Parse("server='10.0.0.1' port='81' url='" + std::string(256, 'p') + "'"));
    EXPECT_FALSE(Parse("server='" + std::string(128, 'h') + "' port='81'"));
    EXPECT_FALSE(MakeServiceRecord({.name = std::string(64, 'n')}));
}

TEST(ChannelServiceRecord, TakesItsPathsAndRefreshOnlyWhenTheyAreWellFormed) {
    const struct {
        std::string attributes, listPath, livePath;
        Milliseconds refresh;
    } cases[] = {
        {"url='a:/x;b:/y' refreshsubscrib='5'", "/x", "/y", 5ms},
        {"url='a:/x;/y' refreshsubscrib='0'", "/x", "/list/live", 300s},
        {"url='a:/x:/y' refreshsubscrib='2147483647'", "/list/all", "/list/live", 300s},
        {"refreshsubscrib='-1'", "/list/all", "/list/live", 300s},
    };
    for (const auto& expected : cases) {
        const auto record = Parse("server='10.0.0.1' port='80' " + expected.attributes).value();
        EXPECT_EQ(std::tie(record.listPath, record.livePath, record.subscriptionRefresh),
                  std::tie(expected.listPath, expected.livePath, expected.refresh));
    }
}

}  // namespace
}  // namespace qel
