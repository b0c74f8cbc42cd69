#include "tests/channels/catalogue.h"

namespace qel::channels {
namespace {

using enum LiveResult;

class LiveState : public testing::Test, public Catalogue {
protected:
    LiveState() {
        Full(Ch(1) + Ch(2));
        events.Take();
    }

    LiveResult Receive(std::string_view hex) { return live.UpdateDynamicInfo(test::Hex(hex), store); }
    std::pair<int, int> QualityAndStatus(uint32_t id) {
        return {store.GetChannel(id)->quality, store.GetChannel(id)->status};
    }
};

TEST_F(LiveState, RecordsFollowTheTableAndKeepTheirLastValues) {
    EXPECT_EQ(Receive("02 00001a ffffffff  00001103 09 09  00002000 00 01  00001000 50 00"), ChannelAppeared);
    EXPECT_EQ(events.Take(), "live-changed 576/1, live-added 1, live-added 2");
    EXPECT_EQ(QualityAndStatus(1), std::pair(0x50, 0));

    EXPECT_EQ(Receive("02 000016 00000000  00001000 50 01  00002000 07 01  abcd"), Applied);
    EXPECT_EQ(events.Take(), "live-changed 512/1, live-changed 64/2");

    EXPECT_EQ(Receive("02 000014 00000000  00002000 07 01  00003000 21 00"), ChannelAppeared);
    EXPECT_EQ(events.Take(), "live-removed 1, live-added 3");
    EXPECT_EQ(QualityAndStatus(1), std::pair(0x50, 1));

    Full(Ch(3, "<STATUS>1</STATUS><QC>5</QC>"));
    EXPECT_EQ(QualityAndStatus(3), std::pair(0x21, 0));
}

TEST_F(LiveState, AnEmptyOrBadAnswerChangesNothing) {
    Receive("02 00000e 00000000  00001000 50 01");
    events.Take();
    const std::pair<std::string_view, LiveResult> cases[] = {
        {"02 000008 00000000", Applied},
        {"", Refused},
        {"02 000004", Refused},
        {"02 000007 000000", Refused},
        {"03 00000e 00000000  00002000 50 01", Refused},
        {"02 00000f 00000000  00002000 50 01", Refused},
        {"02 00000d 00000000  00002000 50 01", Refused},
        {"02 01000e 00000000  00002000 50 01", Refused},
    };
    for (const auto& [answer, result] : cases) {
        EXPECT_EQ(Receive(answer), result) << answer;
        EXPECT_EQ(events.Take(), "") << answer;
        EXPECT_TRUE(live.GetLiveInfo(1)) << answer;
    }
}

}  // namespace
}  // namespace qel::channels
