// Where the system lives, and the record of the user service. Both are filled on the control's thread before any worker
// starts, and only read afterwards.
#pragma once

#include "common/service_address.h"
#include "platform/os/files.h"

namespace qel {

class CAppEnvironment {
public:
    static CAppEnvironment& GetInstance();

    CAppEnvironment() { Reset(); }
    // Reads the registry and makes the two data folders.
    void Reset();

    // A folder that isn't known, or couldn't be made, is empty.
    const Path& GetInstallDir() const { return m_installDir; }
    const Path& GetUserDataDir() const { return m_userDataDir; }
    const Path& GetCommonDataDir() const { return m_commonDataDir; }
    const std::string& GetLanguage() const { return m_language; }

private:
    std::string m_language;
    Path m_installDir;
    Path m_commonDataDir;
    Path m_userDataDir;
};

// The servers at which a user would sign in.
class CUserServiceInfo {
public:
    static constexpr int kNoServer = 8;

    static CUserServiceInfo& GetInstance();

    // 0, or kNoServer.
    int SetAddresses(const ServiceRecords& records);
    void Reset() { m_state = 0; }

    int State() const { return m_state; }
    const ServiceAddressInfo& CurrentAddress() const { return m_currentAddress; }
    CServiceAddressList& Addresses() { return m_addresses; }

private:
    int m_state = 0;
    ServiceAddressInfo m_currentAddress;
    CServiceAddressList m_addresses;
};

}  // namespace qel
