#include "localserver/instance_sync.h"

#include "platform/os/log.h"

namespace qel::localserver {

Role CInstanceSync::Elect(const std::string& baseName, std::stop_token stop) {
    m_awaken = NamedEvent::Create(baseName + "/awaken-event");
    for (bool again = true; again;) {
        Log("------------------------start-----------------------");
        again = Iterate(baseName, stop);
        Log("{}", again ? "Not Return" : "Return");
        Log("------------------------end-----------------------\n\n");
    }
    return m_role;
}

bool CInstanceSync::Iterate(const std::string& baseName, std::stop_token stop) {
    const bool shared = LockSharedMemory(baseName, stop) && SettleRole(baseName) && ShareData(baseName);
    if (!shared && std::exchange(m_ownsHeart, false)) m_heart.Release();  // another instance may fare better
    m_sharedMemoryMutex.Release();
    if (!shared) {
        m_role = Role::Failed;
        return false;
    }
    if (m_role == Role::Slave) return WatchHeart(stop);
    if (std::exchange(m_mustPulse, false)) m_awaken.Pulse();
    return false;
}

bool CInstanceSync::LockSharedMemory(const std::string& baseName, std::stop_token stop) {
    m_sharedMemoryMutex = NamedMutex::CreateOwned(baseName + "/sharedmem-mutex");
    if (!m_sharedMemoryMutex) return false;
    // One that takes over holds the heart already, but waits here like any slave until the heart settles its role.
    Become(m_sharedMemoryMutex.Created() ? Role::Master : Role::Slave);
    if (m_sharedMemoryMutex.Created()) return true;

    Log("Block for waiting shared memory mutex");
    for (;;) {
        switch (WaitForEither(m_sharedMemoryMutex, m_awaken, stop)) {
            case WaitResult::Acquired: Log("UnBlock for releasing shared memory mutex"); return true;
            case WaitResult::Abandoned:
                Log("UnBlock for abandoning shared memory mutex, then become a master");
                m_role = Role::Master;
                return true;
            case WaitResult::Pulsed: Awaken(); break;
            case WaitResult::Failed: return true;  // it goes on without the lock, as a slave
            default: return false;
        }
    }
}

// The shared-memory mutex only suggests a role: it may be new while a successor already holds the heart, left open by
// a master whose thread has ended, or abandoned by a slave. The heart has the last word.
bool CInstanceSync::SettleRole(const std::string& baseName) {
    const bool hadHeart = bool(m_heart);
    if (!hadHeart) {
        m_heart = NamedMutex::CreateOwned(baseName + "/heart-mutex");
        m_ownsHeart = m_heart.Created();
    }
    if (!m_heart) {
        LogError("{}",
                 m_role == Role::Master ? "Create a heart mutex, but it fail." : "Open heart mutex, but it fail.");
        return false;
    }
    if (!m_ownsHeart) {
        const WaitResult claim = m_heart.TryAcquire();
        if (claim == WaitResult::Acquired || claim == WaitResult::Abandoned) InheritHeart();
    }
    if (m_role == Role::Master && !m_ownsHeart) {
        LogError("{}", hadHeart ? "Have a heart mutex, but has not ownership."
                                : "Create a heart mutex, but it has been exist.");
    }
    if (const Role role = m_ownsHeart ? Role::Master : Role::Slave; role != m_role) Become(role);
    return true;
}

bool CInstanceSync::ShareData(const std::string& baseName) {
    m_section = NamedSection::Create(baseName, DataSize());
    if (!m_section) {
        LogError("Get shared memory, but it fail.");
        return false;
    }
    if (m_role == Role::Slave) {
        if (m_section.Created()) LogError("Open a shared memory, but it has not been exist.");
        OnSlaveRead(m_section.View());
        return true;
    }
    // A successor may find its predecessor's section. An instance that made both mutexes has no predecessor, so the
    // section is a stranger's.
    if (!m_section.Created() && m_sharedMemoryMutex.Created() && m_heart.Created()) {
        LogError("Create a shared memory, but it has been exist.");
        return false;
    }
    OnMasterInit(m_section.View());
    return true;
}

bool CInstanceSync::WatchHeart(std::stop_token stop) {
    m_section = {};
    m_sharedMemoryMutex = {};
    Log("Block for watching heart mutex.");
    switch (WaitForEither(m_heart, m_awaken, stop)) {
        case WaitResult::Acquired: Log("UnBlock for master normally quit"); return false;
        case WaitResult::Abandoned:
            Log("UnBlock for master abnormally quit");
            InheritHeart();
            return true;
        case WaitResult::Pulsed: Awaken(); return true;
        case WaitResult::Stopped: return false;
        default: m_role = Role::Failed; return false;
    }
}

void CInstanceSync::Become(Role role) {
    m_role = role;
    Log("Become a {}", role == Role::Master ? "master" : "slave");
}

void CInstanceSync::InheritHeart() {
    m_ownsHeart = true;
    m_mustPulse = true;
}

void CInstanceSync::Awaken() {
    OnAwaken();
    Log("Awaken from sleeping");
}

}  // namespace qel::localserver
