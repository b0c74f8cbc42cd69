/*
 * Checks two listeners that pass events on, one to a window and one to a callback. The window
 * listener's mode decides whether the caller gets the window's own answer or returns before the
 * message is handled.
 */
#include "common/listeners.h"

#include "tests/support/support.h"

namespace qel {
namespace {

TEST(WindowMessageListener, SendsForTheWindowsAnswerOrPostsWithoutWaiting) {
    int handled = 0;
    const Window window([&](const Message& message) {
        if (*message.Payload<std::string>() == "detail") ++handled;
        return LRESULT(message.id + message.wParam) + message.lParam;
    });
    CWindowMessageListener listener;
    listener.SetTarget(window.Handle(), CWindowMessageListener::Mode::Send);
    EXPECT_EQ(listener.OnMessage({100, 20, 3, std::string("detail")}), 123);

    listener.SetTarget(window.Handle(), CWindowMessageListener::Mode::Post);
    // A posted message yields 1 instead of the window's sum 100 + 20 + 3. It is handled only once
    // messages are pumped, so its payload has to outlive this call.
    EXPECT_EQ(listener.OnMessage({100, 20, 3, std::string("detail")}), 1);
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(PumpMessagesUntil([&] { return handled == 2; }, test::kPatience));
}

TEST(CallbackUpdateListener, WantsOnlyItsCodesAndNeedsACallback) {
    int32_t received = 0;
    CCallbackUpdateListener listener([&](uint32_t, int32_t w, const std::any&) { received = w; });
    listener.AddCode(0x1431);
    EXPECT_TRUE(listener.IsInterested(0x1431));
    EXPECT_FALSE(listener.IsInterested(0x1432));
    EXPECT_EQ(listener.OnEvent(0x1431, 7, {}), 0);
    EXPECT_EQ(received, 7);
    // Without a callback the event is reported as failed, not silently dropped.
    EXPECT_EQ(CCallbackUpdateListener().OnEvent(0x1431, 7, {}), -1);
}

}  // namespace
}  // namespace qel
