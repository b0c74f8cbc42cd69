#include "localserver/ad_selection.h"

#include <gtest/gtest.h>

#include <random>

namespace qel::localserver {
namespace {

constexpr uint32_t kChannel = 7;
constexpr uint32_t kByRule = 13;    // a draw that ends in 3 to 9
constexpr uint32_t kByChance = 12;  // a draw that ends in 0 to 2

struct Offer {
    uint32_t duration = 0;
    uint32_t played = 0;
    std::u16string channels = u"*";
    std::u16string extension = u"wmv";
};

// The ads get the ids 1, 2, 3...
std::vector<ads::AdRecord> Records(const std::vector<Offer>& offers) {
    std::vector<ads::AdRecord> records;
    for (const Offer& offer : offers) {
        ads::AdRecord& ad = records.emplace_back();
        ad.file_id = uint32_t(records.size());
        ad.duration = offer.duration;
        ad.PlayedCount = offer.played;
        ad.channels = offer.channels;
        ad.externsion = offer.extension;
    }
    return records;
}

RandomSource Draws(std::vector<uint32_t> draws) {
    return [draws = std::move(draws), next = size_t(0)]() mutable { return draws.at(next++); };
}

TEST(StartAd, IsTheLeastPlayedOrOneByChanceAmongTheChannelsAds) {
    const auto offered = Records({{10, 0, u"1-6"}, {10, 5, u"7"}, {10, 1, u"5-"}, {10, 1}});
    EXPECT_EQ(SelectAds(offered, kChannel, Draws({kByRule})), 3U);
    EXPECT_EQ(SelectAds(offered, kChannel, Draws({kByChance, 3})), 2U);
    EXPECT_EQ(SelectAds(offered, kChannel, Draws({kByChance, 2})), 4U);

    EXPECT_FALSE(SelectAds(Records({}), kChannel, Draws({kByRule})));
    EXPECT_FALSE(SelectAds(Records({{10, 0, u"8"}}), kChannel, Draws({kByChance, 0})));
    EXPECT_FALSE(SelectAds(Records({{10, 0, u"*", u""}}), kChannel, Draws({kByRule})));
}

TEST(AdBreak, IsPlannedByTheRules) {
    const struct {
        const char* what;
        uint16_t seconds;
        std::vector<Offer> offers;
        std::vector<uint32_t> plan;
        uint16_t open;
        std::vector<uint32_t> draws{kByRule};
    } cases[] = {
        {"least played first", 60, {{30, 9}, {30, 2}, {30, 1}}, {3, 2}, 0},
        {"a restart drops the longest", 60, {{45}, {30}, {30}}, {2, 3}, 0},
        {"of equal lengths it drops the first", 50, {{20}, {20}, {30}}, {2, 3}, 0},
        {"3 of 35 s may stay open", 35, {{32}, {35, 1}}, {1}, 3},
        {"4 of 35 s may not", 35, {{31}, {35, 1}}, {2}, 0},
        {"9 s have no tolerance", 9, {{8}, {9, 1}}, {2}, 0},
        {"the fullest try wins", 60, {{40}, {50, 1}, {35, 2}}, {2}, 10},
        {"of equally full tries, the earlier is less played", 60, {{25, 1}, {20, 1}, {45, 3}}, {1, 2}, 15},
        {"of equally full tries, the later is less played", 60, {{23, 2}, {22, 2}, {45, 3}}, {3}, 15},
        {"everything fits", 60, {{10}, {20}}, {1, 2}, 30},
        {"too long, no length, another channel", 30, {{45}, {0}, {10, 0, u"8"}, {65536 + 10}}, {}, 30},
        {"a random start stands uncompared", 60, {{60}, {45, 2}, {10, 1}}, {2, 3}, 5, {kByChance, 5}},
    };
    for (const auto& [what, seconds, offers, expected, open, draws] : cases) {
        const auto plan = SelectAds(Records(offers), kChannel, seconds, Draws(draws));
        ASSERT_TRUE(plan) << what;
        std::vector<uint32_t> fids;
        for (const PlannedAd& ad : plan->ads) fids.push_back(ad.fid);
        EXPECT_EQ(fids, expected) << what;
        EXPECT_EQ(plan->openSeconds, open) << what;
    }
}

TEST(AdBreak, IsNeverTooLongAndHoldsNoAdTwice) {
    std::mt19937 generator(1);
    const auto random = [&] { return uint32_t(generator()); };
    for (int round = 0; round < 5000; ++round) {
        std::vector<Offer> offers(1 + random() % 12);
        for (Offer& offer : offers) offer = {random() % 90, random() % 4};
        const auto seconds = uint16_t(1 + random() % 300);

        const AdBreakPlan plan = SelectAds(Records(offers), kChannel, seconds, random).value();
        std::set<uint32_t> seen;
        int filled = 0;
        for (const PlannedAd& ad : plan.ads) {
            ASSERT_TRUE(seen.insert(ad.fid).second) << round;
            ASSERT_EQ(ad.duration, offers.at(ad.fid - 1).duration) << round;
            filled += ad.duration;
        }
        ASSERT_EQ(filled + plan.openSeconds, seconds) << round;
    }
}

}  // namespace
}  // namespace qel::localserver
