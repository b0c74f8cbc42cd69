// The servers of the operator's services. A record never changes once it is handed out, so any thread may read it.
#pragma once

#include <memory>
#include <vector>

#include "common/server_rotation.h"
#include "platform/os/address.h"
#include "platform/os/clock.h"

namespace qel {

class CXmlElement;

struct ServiceAddressInfo {
    std::string name;
    std::string host;
    Ipv4Address address;  // 0 until resolved; requests use the host text
    uint16_t port = 0;
    std::string path;

    std::string Url() const { return Url(path); }
    std::string Url(std::string_view otherPath) const;
};

class CServiceAddress : public ServiceAddressInfo {
public:
    virtual ~CServiceAddress() = default;

    // Resolves the host unless the address is given. False, with nothing changed, when a text is too long.
    bool Set(const ServiceAddressInfo& info);
    // Reads a server element of the locator's answer, and keeps the name.
    virtual bool ParseXml(const CXmlElement& element);
};

class ChannelServiceRecord : public CServiceAddress {
public:
    bool ParseXml(const CXmlElement& element) override;

    Milliseconds subscriptionRefresh = 5min;
    std::string listPath = "/list/all";
    std::string livePath = "/list/live";
};

using ServiceRecord = std::shared_ptr<const CServiceAddress>;

// The default, the primary and the secondaries, or the default alone. The records of "Channel Service" are
// ChannelServiceRecords.
using ServiceRecords = std::vector<ServiceRecord>;

// Null when the record is refused.
template <typename Record = CServiceAddress>
std::shared_ptr<Record> MakeServiceRecord(const ServiceAddressInfo& info) {
    auto record = std::make_shared<Record>();
    return record->Set(info) ? record : nullptr;
}

// One rotation over a service's servers; it belongs to one thread.
class CServiceAddressList {
public:
    explicit CServiceAddressList(RandomSource random = SystemRandom) : m_rotation(std::move(random)) {}

    // False when there was nothing to add.
    bool AddFromArray(const ServiceRecords& records);
    // Null once every server was given.
    ServiceRecord Next();
    void Clear();

private:
    ServiceRecords m_addresses;
    ServerRotation m_rotation;
};

}  // namespace qel
