// The election of one master among all running instances of a user. The master is the thread that owns the heart mutex:
// it never releases it, so the next master is whoever receives it abandoned. The master shares a few bytes with the
// slaves. An object belongs to the one thread that elects.
#pragma once

#include <string>

#include "platform/os/named_objects.h"

namespace qel::localserver {

enum class Role { Failed = -1, Master = 0, Slave = 1 };

class CInstanceSync {
public:
    virtual ~CInstanceSync() = default;

    // A slave stays in here until it takes over or is stopped.
    Role Elect(const std::string& baseName, std::stop_token stop);

protected:
    virtual size_t DataSize() const = 0;
    // A new master has replaced the shared data.
    virtual void OnAwaken() = 0;
    virtual void OnMasterInit(std::span<std::byte> view) = 0;
    virtual void OnSlaveRead(std::span<const std::byte> view) = 0;

private:
    // Whether another iteration follows.
    bool Iterate(const std::string& baseName, std::stop_token stop);
    bool WatchHeart(std::stop_token stop);

    bool LockSharedMemory(const std::string& baseName, std::stop_token stop);
    bool SettleRole(const std::string& baseName);
    bool ShareData(const std::string& baseName);
    void Become(Role role);
    void InheritHeart();
    void Awaken();

    Role m_role = Role::Master;
    bool m_ownsHeart = false;
    bool m_mustPulse = false;
    NamedMutex m_sharedMemoryMutex;  // closed last, so whoever makes it anew finds no section of ours
    NamedSection m_section;
    NamedMutex m_heart;
    NamedEvent m_awaken;
};

}  // namespace qel::localserver
