#include "platform/os/named_objects.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/os/clock.h"

namespace qel {
namespace {

// No system call waits for a robust mutex and something else at once.
constexpr auto kWaitSlice = 10ms;

struct MutexState {
    pthread_mutex_t mutex;
    bool abandoned;
};

using SharedMutex = std::shared_ptr<MutexState>;

// The kernel tells of an owner whose process died. This list covers a thread that merely ends, and it keeps an owned
// mutex mapped when its handle is closed, since the C library links all of a thread's robust mutexes together.
class OwnedMutexes {
public:
    ~OwnedMutexes() {
        for (const SharedMutex& state : m_owned) {
            state->abandoned = true;
            ::pthread_mutex_unlock(&state->mutex);
        }
    }

    WaitResult TryAcquire(const std::shared_ptr<void>& memory) {
        const auto state = std::static_pointer_cast<MutexState>(memory);
        const int result = ::pthread_mutex_trylock(&state->mutex);
        if (result != 0 && result != EOWNERDEAD) return result == EBUSY ? WaitResult::Busy : WaitResult::Failed;
        if (result == EOWNERDEAD) ::pthread_mutex_consistent(&state->mutex);
        m_owned.push_back(state);
        const bool abandoned = std::exchange(state->abandoned, false) || result == EOWNERDEAD;
        return abandoned ? WaitResult::Abandoned : WaitResult::Acquired;
    }

    bool Release(const std::shared_ptr<void>& memory) {
        const auto owned = std::ranges::find(m_owned, memory.get(), &SharedMutex::get);
        if (owned == m_owned.end()) return false;
        ::pthread_mutex_unlock(&(*owned)->mutex);
        m_owned.erase(owned);
        return true;
    }

private:
    std::vector<SharedMutex> m_owned;  // one entry for each acquisition
};

thread_local OwnedMutexes ownedMutexes;

void InitialiseOwnedMutex(const std::shared_ptr<void>& memory) {
    pthread_mutexattr_t attributes;
    ::pthread_mutexattr_init(&attributes);
    ::pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    ::pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    ::pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    ::pthread_mutex_init(&static_cast<MutexState*>(memory.get())->mutex, &attributes);
    ::pthread_mutexattr_destroy(&attributes);
    ownedMutexes.TryAcquire(memory);
}

void LeaveZeroed(const std::shared_ptr<void>& /*memory*/) {}

std::atomic_ref<uint32_t> PulseCount(const SharedFile& file) {
    return std::atomic_ref(*static_cast<uint32_t*>(file.Memory().get()));
}

// Each kind has its own names, so that no memory is ever taken for another kind's.
std::string FileName(std::string_view name, std::string_view kind) {
    return std::string(name).append(".").append(kind);
}

}  // namespace

NamedMutex NamedMutex::CreateOwned(std::string_view name) {
    NamedMutex mutex;
    mutex.m_file = SharedFile::OpenOrCreate(FileName(name, "mutex"), sizeof(MutexState), InitialiseOwnedMutex);
    return mutex;
}

NamedMutex NamedMutex::Open(std::string_view name) {
    NamedMutex mutex;
    mutex.m_file = SharedFile::Open(FileName(name, "mutex"), sizeof(MutexState));
    return mutex;
}

WaitResult NamedMutex::TryAcquire() {
    return m_file ? ownedMutexes.TryAcquire(m_file->Memory()) : WaitResult::Failed;
}

bool NamedMutex::Release() {
    return m_file && ownedMutexes.Release(m_file->Memory());
}

NamedEvent NamedEvent::Create(std::string_view name) {
    NamedEvent event;
    event.m_file = SharedFile::OpenOrCreate(FileName(name, "event"), sizeof(uint32_t), LeaveZeroed);
    event.TakePulse();
    return event;
}

void NamedEvent::Pulse() {
    if (m_file) m_pulsesSeen = ++PulseCount(*m_file);
}

bool NamedEvent::TakePulse() {
    if (!m_file) return false;
    const uint32_t pulses = PulseCount(*m_file);
    return std::exchange(m_pulsesSeen, pulses) != pulses;
}

NamedSection NamedSection::Create(std::string_view name, size_t size) {
    NamedSection section;
    section.m_file = SharedFile::OpenOrCreate(FileName(name, "section"), size, LeaveZeroed);
    section.m_size = size;
    return section;
}

std::span<std::byte> NamedSection::View() const {
    if (!m_file) return {};
    return {static_cast<std::byte*>(m_file->Memory().get()), m_size};
}

WaitResult WaitForEither(NamedMutex& mutex, NamedEvent& event, std::stop_token stop) {
    do {
        if (const WaitResult result = mutex.TryAcquire(); result != WaitResult::Busy) return result;
        if (event.TakePulse()) return WaitResult::Pulsed;
    } while (SystemClock().Sleep(kWaitSlice, stop));
    return WaitResult::Stopped;
}

}  // namespace qel
