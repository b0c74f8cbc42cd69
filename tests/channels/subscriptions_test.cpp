#include "tests/channels/catalogue.h"

namespace qel::channels {
namespace {

std::string Paid(uint32_t id) {
    return Ch(id, "<T>S</T>");
}

class Subscriptions : public testing::Test, public Catalogue {
protected:
    Subscriptions() {
        signedIn = true;
        Full(Paid(1) + Paid(2) + Ch(3));
        events.Take();
    }

    bool Receive(std::string_view answer) { return subscriptions.UpdateSubscribeInfo(Parsed(answer), store); }
};

TEST_F(Subscriptions, LocksFollowTheAnswers) {
    EXPECT_TRUE(Receive(SubscriptionsAnswer({1, 4})));
    EXPECT_EQ(events.Take(), "unlocked 1");

    Full(Paid(1) + Paid(2) + Ch(3) + Paid(4));
    EXPECT_EQ(events.Take(), "added 4");
    EXPECT_FALSE(store.GetChannel(1)->locked);
    EXPECT_TRUE(store.GetChannel(4)->locked);

    Receive(SubscriptionsAnswer({2, 4}));
    Receive(SubscriptionsAnswer({2, 4}));
    EXPECT_EQ(events.Take(), "locked 1, unlocked 2, unlocked 4");
    EXPECT_TRUE(store.GetChannel(1)->locked);

    subscriptions.Clear(store);
    EXPECT_EQ(events.Take(), "locked 2, locked 4");
    EXPECT_FALSE(subscriptions.Contains(2));
}

TEST_F(Subscriptions, ABadAnswerIsRefusedWithItsText) {
    const auto answer = [](const std::string& attributes) {
        return "<X_GET_SUBSCRIBED_CHANNELS_RESPONSE " + attributes +
               R"(><CH FCHID="8192"/></X_GET_SUBSCRIBED_CHANNELS_RESPONSE>)";
    };
    const std::pair<std::string, std::string> cases[] = {
        {R"(<OTHER result="success" docver="2.0"><CH FCHID="8192"/></OTHER>)", ""},
        {answer(R"(docver="2.0")"), "XML file is not download successfully."},
        {answer(R"(result="success")"), ""},
        {answer(R"(result="success" docver="3.0")"), "docver isn't correct."},
        {SubscriptionsAnswer({}), "node count error 0"},
    };
    Receive(SubscriptionsAnswer({1}));
    events.Take();
    for (const auto& [document, text] : cases) {
        SCOPED_TRACE(document);
        testing::internal::CaptureStdout();
        const bool accepted = Receive(document);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  text.empty() ? "" : "CSubscribeUpdate::UpdateSubscribeInfo - " + text + "\n");
        EXPECT_FALSE(accepted);
        EXPECT_EQ(events.Take(), "");
    }
}

}  // namespace
}  // namespace qel::channels
