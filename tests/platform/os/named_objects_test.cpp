/*
 * Checks that named sections, mutexes and events are shared between processes and go away with
 * their last holder. Most tests start object_holder, which makes one object of each kind and keeps
 * them until it is killed. The tests open the same names and look at what is left after the
 * holder's death.
 */
#include "platform/os/named_objects.h"

#include <thread>

#include "platform/os/folders.h"
#include "tests/support/support.h"

namespace qel {
namespace {

Process StartHolder() {
    Process holder({ProgramFolder() / "object_holder"}, {.captureOutput = true});
    // The holder prints this after making its objects and pulsing the event, so a test that has
    // read it can rely on all of that.
    EXPECT_EQ(holder.ReadLine(test::kPatience), "holding");
    return holder;
}

void Kill(Process& holder) {
    // SIGKILL can't be caught, so the holder gets no chance to clean up. The wait then makes sure
    // that it is gone before the test looks.
    holder.Signal(SIGKILL);
    ASSERT_TRUE(holder.Wait(test::kPatience));
}

TEST(NamedObjects, AreSharedBetweenProcessesAndEndWithTheirLastHolderEvenAfterAKill) {
    Process holder = StartHolder();
    {
        const auto section = NamedSection::Create("test/section", 2);
        EXPECT_FALSE(section.Created());
        // 2a is the 42 that the holder wrote into the second byte.
        EXPECT_EQ(ToBytes(section.View()), test::Hex("00 2a"));
        EXPECT_TRUE(NamedMutex::Open("test/mutex"));
    }
    Kill(holder);

    EXPECT_FALSE(NamedMutex::Open("test/mutex"));
    const auto section = NamedSection::Create("test/section", 2);
    EXPECT_TRUE(section.Created());
    EXPECT_EQ(ToBytes(section.View()), test::Hex("00 00"));
}

TEST(NamedObjects, OutliveTheirMakerWhileAnotherHoldsThemAndLeaveNoFile) {
    auto maker = NamedSection::Create("section", 2);
    auto other = NamedSection::Create("section", 2);
    // Gives up the first handle. The other keeps the section alive, so the next Create finds it
    // instead of making a new one.
    maker = {};
    EXPECT_FALSE(NamedSection::Create("section", 2).Created());
    other = {};
    EXPECT_TRUE(std::filesystem::is_empty(test::Root() / "run"));
    EXPECT_EQ(std::filesystem::status(test::Root() / "run").permissions(), std::filesystem::perms::owner_all);
}

TEST(NamedMutex, ComesBackAbandonedAfterItsOwnerProcessDies) {
    Process holder = StartHolder();
    // The mutex exists already, so this opens it without owning it: acquiring finds it busy, and
    // releasing is refused.
    auto mutex = NamedMutex::CreateOwned("test/mutex");
    EXPECT_FALSE(mutex.Created());
    EXPECT_EQ(mutex.TryAcquire(), WaitResult::Busy);
    EXPECT_FALSE(mutex.Release());

    Kill(holder);
    // Abandoned also means acquired, so the release works. It is reported once, and the next
    // acquisition is an ordinary one.
    EXPECT_EQ(mutex.TryAcquire(), WaitResult::Abandoned);
    EXPECT_TRUE(mutex.Release());
    EXPECT_EQ(mutex.TryAcquire(), WaitResult::Acquired);
}

TEST(NamedMutex, ComesBackAbandonedAfterItsOwnerThreadEndsEvenWithItsHandleClosed) {
    NamedMutex mutex;
    std::jthread([&] {
        const auto owned = NamedMutex::CreateOwned("mutex");
        // Opened while the first handle is still there, so the mutex outlives it. The thread then
        // ends without releasing.
        mutex = NamedMutex::Open("mutex");
    }).join();

    EXPECT_EQ(mutex.TryAcquire(), WaitResult::Abandoned);
    EXPECT_EQ(mutex.TryAcquire(), WaitResult::Acquired) << "its owner may take it again";
}

TEST(NamedEvent, APulseFromAnotherProcessEndsOneWaitAndAStopEndsTheNext) {
    auto event = NamedEvent::Create("test/event");
    const Process holder = StartHolder();
    auto mutex = NamedMutex::Open("test/mutex");
    // The event was made before the holder started, and the pulse came before this wait, yet it
    // still counts. The holder owns the mutex, so the pulse alone can end the wait.
    EXPECT_EQ(WaitForEither(mutex, event, {}), WaitResult::Pulsed);

    std::stop_source stop;
    stop.request_stop();
    // The pulse was used up by the first wait, or the answer would be Pulsed again.
    EXPECT_EQ(WaitForEither(mutex, event, stop.get_token()), WaitResult::Stopped);
}

}  // namespace
}  // namespace qel
