#include <fcntl.h>
#include <gmock/gmock.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <latch>
#include <list>

#include "localserver/master_instance.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"
#include "platform/os/worker.h"
#include "tests/support/http_server.h"
#include "tests/support/raw_client.h"
#include "tests/support/support.h"

namespace qel::localserver {
namespace {

using testing::HasSubstr;

std::string NameOf(std::string_view suffix) {
    return std::string(kElectionName).append(suffix);
}

// Leaves a named mutex as one whose owner died and whose next owner let it go without repairing it, so that the next
// wait for it fails. None of ours does that; a stranger's process could.
void Spoil(std::string_view mutexName) {
    const Path path = LocationPath(Location::Run) / AsFileName(std::string(mutexName) + ".mutex");
    const Descriptor file(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(file);
    void* memory = ::mmap(nullptr, sizeof(pthread_mutex_t), PROT_READ | PROT_WRITE, MAP_SHARED, file.Get(), 0);
    ASSERT_NE(memory, MAP_FAILED);
    const std::unique_ptr<void, void (*)(void*)> mapped(memory,
                                                        [](void* view) { ::munmap(view, sizeof(pthread_mutex_t)); });
    auto* mutex = static_cast<pthread_mutex_t*>(memory);
    std::jthread([&] { EXPECT_EQ(::pthread_mutex_trylock(mutex), 0); }).join();
    EXPECT_EQ(::pthread_mutex_trylock(mutex), EOWNERDEAD);
    ::pthread_mutex_unlock(mutex);
}

bool IsServed(uint16_t port) {
    const std::string request = test::GetRequest("/main.asx?port=1&cid=1&rpt=r&loc=l&af=0&at=2");
    return test::RawClient(port, request).ReadToEnd().ends_with("</ASX>");
}

class Instance {
public:
    void Signal(int signal) const { m_process.Signal(signal); }
    std::string Output() const { return ReadFile(m_log).value_or(""); }
    bool Said(std::string_view text) const { return Output().find(text) != std::string::npos; }
    bool IsMaster() const { return Said("update cycle started"); }

    // Until SIGCONT.
    void Freeze() const {
        Signal(SIGSTOP);
        ::waitpid(m_process.Id(), nullptr, WUNTRACED);
    }

    uint16_t Port() const {
        const std::string output = Output();
        const size_t line = output.rfind("\nport ");
        return line == std::string::npos ? 0 : uint16_t(LeadingInt(output.substr(line + sizeof "port ")));
    }

private:
    TemporaryFolder m_folder;
    Path m_log = m_folder.Get() / "log";
    Process m_process{{test::Built("election_instance")}, {.logFile = m_log}};
};

class Election : public testing::Test {
protected:
    // Waits until every instance knows the same port, and checks that one master serves it.
    uint16_t Settle(uint16_t outdatedPort = 0) {
        uint16_t port = 0;
        EXPECT_TRUE(test::WaitUntil([&] {
            port = m_running.front().Port();
            return port != 0 && port != outdatedPort && std::ranges::any_of(m_running, &Instance::IsMaster) &&
                   std::ranges::all_of(m_running, [&](const Instance& other) { return other.Port() == port; }) &&
                   IsPortInUse(port);
        }));
        EXPECT_TRUE(IsServed(port));
        EXPECT_EQ(std::ranges::count_if(m_running, &Instance::IsMaster), 1);
        return port;
    }

    Instance& RetireMaster() {
        m_retired.splice(m_retired.end(), m_running, std::ranges::find_if(m_running, &Instance::IsMaster));
        return m_retired.back();
    }

    std::list<Instance> m_running;
    std::list<Instance> m_retired;
};

TEST_F(Election, OneOfFiveIsMasterAndEachKilledMasterHasOneSuccessor) {
    m_running.resize(5);
    uint16_t port = Settle();
    while (m_running.size() > 1 && !HasFailure()) {
        // With the old port taken, the survivors can only agree by learning a new one.
        for (const Instance& instance : m_running) instance.Freeze();
        RetireMaster();
        m_retired.clear();  // kills it
        const Socket squatter = ListenOn({kLoopbackAddress, port}, SOMAXCONN);
        ASSERT_TRUE(squatter);
        for (const Instance& instance : m_running) instance.Signal(SIGCONT);
        port = Settle(port);
    }
}

TEST_F(Election, ASlaveTakesOverWhileTheOldMasterKeepsItsHandles) {
    m_running.resize(4);
    Settle();
    for (int round = 0; round < 3 && !HasFailure(); ++round) {
        const Instance& old = RetireMaster();
        old.Signal(SIGTERM);
        m_running.emplace_back();  // a newcomer in the middle of the take-over
        ASSERT_TRUE(test::WaitUntil([&] { return old.Said("thread ended"); }));
        Settle();
    }
}

TEST_F(Election, TellsItsProgressAndAStoppedSlaveLeavesQuietly) {
    const Instance& master = m_running.emplace_back();
    Settle();
    const Instance& slave = m_running.emplace_back();
    Settle();
    slave.Signal(SIGTERM);
    ASSERT_TRUE(test::WaitUntil([&] { return slave.Said("thread ended"); }));

    EXPECT_THAT(master.Output(), HasSubstr("------------------------start-----------------------\nBecome a master\n"
                                           "Return\n------------------------end-----------------------\n\n"));
    EXPECT_THAT(slave.Output(), HasSubstr("Become a slave\nBlock for waiting shared memory mutex\n"
                                          "UnBlock for releasing shared memory mutex\n"));
    EXPECT_TRUE(slave.Said("Block for watching heart mutex.\n"));
    EXPECT_FALSE(slave.IsMaster());
    EXPECT_FALSE(slave.Said("start server"));
}

TEST_F(Election, ASuccessorWaitsAsASlaveUntilItsHeartMakesItMaster) {
    m_running.resize(2);
    Settle();
    const Instance& old = RetireMaster();
    old.Signal(SIGTERM);  // its thread ends; its handles stay
    Settle();
    EXPECT_THAT(m_running.front().Output(),
                HasSubstr("UnBlock for master abnormally quit\nNot Return\n"
                          "------------------------end-----------------------\n\n"
                          "------------------------start-----------------------\n"
                          "Become a slave\nBlock for waiting shared memory mutex\n"
                          "UnBlock for releasing shared memory mutex\nBecome a master\nReturn\n"));
}

TEST_F(Election, ASlaveWhoseWaitForTheSharedMemoryFailsReadsThePortAllTheSame) {
    m_running.emplace_back();
    Settle();
    const NamedMutex held = NamedMutex::Open(NameOf("/sharedmem-mutex"));
    Spoil(NameOf("/sharedmem-mutex"));

    const Instance& newcomer = m_running.emplace_back();
    Settle();
    EXPECT_THAT(newcomer.Output(), HasSubstr("Become a slave\nBlock for waiting shared memory mutex\n"
                                             "Block for watching heart mutex.\n"));
}

TEST_F(Election, ASlaveThatDiesWhileReadingThePortMakesNoSecondMaster) {
    m_running.emplace_back();
    Settle();
    NamedMutex mutex = NamedMutex::Open(NameOf("/sharedmem-mutex"));
    std::jthread([&] { EXPECT_EQ(mutex.TryAcquire(), WaitResult::Acquired); }).join();

    const Instance& newcomer = m_running.emplace_back();
    Settle();
    EXPECT_TRUE(newcomer.Said("UnBlock for abandoning shared memory mutex"));
}

TEST_F(Election, AFirstMasterRefusesAStrangersSharedMemory) {
    const NamedSection stranger = NamedSection::Create(kElectionName, 2);
    testing::internal::CaptureStderr();
    EXPECT_EQ(CInstanceManager().Elect(kElectionName, {}), Role::Failed);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Create a shared memory, but it has been exist.\n");
}

TEST_F(Election, ANewcomerYieldsToASuccessorThatHasOnlyTheHeartSoFar) {
    std::latch successorEnds(1);
    std::atomic<bool> heartHeld = false;
    std::jthread successor([&] {
        const NamedMutex heart = NamedMutex::CreateOwned(NameOf("/heart-mutex"));
        heartHeld = true;
        successorEnds.wait();
    });
    EXPECT_TRUE(test::WaitUntil([&] { return heartHeld.load(); }));
    const Instance& newcomer = m_running.emplace_back();
    EXPECT_TRUE(test::WaitUntil([&] { return newcomer.Said("Block for watching heart mutex."); }));
    EXPECT_TRUE(newcomer.Said("Create a heart mutex, but it has been exist.\n"));
    EXPECT_TRUE(newcomer.Said("Open a shared memory, but it has not been exist.\n"));
    EXPECT_FALSE(newcomer.IsMaster());

    successorEnds.count_down();
    Settle();
}

TEST_F(Election, AStopEndsTheWaitForTheSharedMemory) {
    NamedMutex held = NamedMutex::CreateOwned(NameOf("/sharedmem-mutex"));
    const Instance& instance = m_running.emplace_back();
    ASSERT_TRUE(test::WaitUntil([&] { return instance.Said("Block for waiting shared memory mutex"); }));
    instance.Signal(SIGTERM);
    EXPECT_TRUE(test::WaitUntil([&] { return instance.Said("thread ended"); }));
    held.Release();
}

TEST_F(Election, AFailedElectionGivesNoPortAndStartsNoServer) {
    ASSERT_TRUE(ReplaceFile(LocationPath(Location::Run), "a file where the named objects' folder belongs"));
    test::ManualClock clock;
    CInstanceManager instances(clock);
    std::atomic<bool> cycleStarted = false;
    Worker thread;
    thread.Start("master-instance", [&](std::stop_token stop) {
        MasterInstanceThread(
            instances, [&] { cycleStarted = true; }, test::Root(), {}, stop);
    });
    ASSERT_TRUE(test::WaitUntil([&] { return cycleStarted.load(); }));

    const Milliseconds start = clock.Ticks();
    EXPECT_EQ(instances.GetPort(), 0);
    EXPECT_EQ(clock.Ticks() - start, 2s);
    thread.Stop();
    EXPECT_FALSE(std::filesystem::exists(test::Root() / "QEL"));
}

TEST(FindFreePort, KeepsAFreePortAndOtherwiseDrawsUntilOneIsFree) {
    const test::SilentServer taken(5000);
    const std::pair<uint16_t, uint16_t> cases[] = {
        {1025, 1025}, {40000, 40000}, {0, 32767}, {1024, 32767}, {5000, 32767}};
    for (auto [port, expected] : cases) {
        std::array<uint32_t, 3> draws{1024, 32768 + 5000, 0xFFFFFFFF};
        size_t next = 0;
        FindFreePort(port, [&] { return draws.at(next++); });
        EXPECT_EQ(port, expected);
    }
}

}  // namespace
}  // namespace qel::localserver
