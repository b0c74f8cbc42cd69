/*
 * Checks windows as a way to pass messages between threads. A posted message waits until the
 * window's thread pumps, while a sent one makes the sender wait for the handler's answer. Each
 * test therefore creates the window on its own thread and pumps there until the awaited effect
 * shows.
 */
#include "platform/os/window.h"

#include "tests/support/support.h"

namespace qel {
namespace {

using test::kPatience;

TEST(Window, DeliversPostedMessagesInOrderWithTheirPayloads) {
    std::string received;
    const Window window([&](const Message& message) {
        received += *message.Payload<std::string>();
        return 0;
    });
    // The thread is joined before any pumping, so all three messages are queued and none has been
    // handled.
    std::jthread([&] {
        for (const std::string letter : {"a", "b", "c"}) PostMessage(window.Handle(), {.payload = letter});
    }).join();

    EXPECT_EQ(received, "");
    EXPECT_TRUE(PumpMessagesUntil([&] { return received == "abc"; }, kPatience));
}

TEST(Window, AnswersASentMessageOnItsOwnThread) {
    const Window window([owner = std::this_thread::get_id()](const Message& message) {
        // The -1 would give away a handler that runs on the sender's thread.
        return std::this_thread::get_id() == owner ? message.lParam + 1 : -1;
    });
    // Sent from the window's own thread, so it must be answered directly: nobody else could pump,
    // and waiting would never end.
    EXPECT_EQ(SendMessage(window.Handle(), {.lParam = 1}), 2);

    std::atomic<LRESULT> answer = 0;
    const std::jthread sender([&] { answer = SendMessage(window.Handle(), {.lParam = 41}); });
    ASSERT_TRUE(PumpMessagesUntil([&] { return answer != 0; }, kPatience));
    EXPECT_EQ(answer, 42);
}

TEST(Window, AStoppedSenderReturnsAndItsMessageIsNeverHandled) {
    std::vector<uint32_t> handled;
    // The handler answers with the id, so message 1 would give 1. The 0 that the sender expects
    // shows that it wasn't handled.
    const Window window([&](const Message& message) { return handled.emplace_back(message.id); });
    Worker sender;
    sender.Start("sender", [&](std::stop_token) { EXPECT_EQ(SendMessage(window.Handle(), {.id = 1}), 0); });
    // Nobody is pumping, so only the stop can free the sender from its wait.
    sender.Stop();

    // Serves as a marker: if message 1 were still queued, it would be handled before this one.
    PostMessage(window.Handle(), {.id = 2});
    ASSERT_TRUE(PumpMessagesUntil([&] { return !handled.empty(); }, kPatience));
    EXPECT_EQ(handled, std::vector<uint32_t>{2});
}

TEST(Window, MayDestroyItselfWhichFreesItsSendersAndEndsItsHandle) {
    // Held in an optional so that the handler can destroy the window while it is running.
    std::optional<Window> window;
    window.emplace([&](const Message&) {
        window.reset();
        return 7;
    });
    const HWND handle = window->Handle();
    PostMessage(handle, {});
    PostMessage(handle, {});
    // Both posts are queued before this, so the first of them destroys the window. The sender gets
    // 0 and not 7, whether its message was waiting or came too late.
    const std::jthread sender([&] { EXPECT_EQ(SendMessage(handle, {}), 0); });

    ASSERT_TRUE(PumpMessagesUntil([&] { return !window; }, kPatience));
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(PostMessage(handle, {}));
}

TEST(Window, ATimerRepeatsUntilItIsKilled) {
    std::map<WPARAM, int> ticks;
    Window window([&](const Message& message) {
        EXPECT_EQ(message.id, WM_TIMER);
        // Timer 6 is killed from within its own second tick and must not fire again.
        if (++ticks[message.wParam] == 2 && message.wParam == 6) window.KillTimer(6);
        return 0;
    });
    window.SetTimer(6, 1ms);
    window.SetTimer(9, 1h);
    // Setting the same timer again replaces its interval. With the hour still in force, the ten
    // ticks below wouldn't come in time.
    window.SetTimer(9, 2ms);

    ASSERT_TRUE(PumpMessagesUntil([&] { return ticks[9] >= 10; }, kPatience));
    EXPECT_EQ(ticks[6], 2);
}

}  // namespace
}  // namespace qel
