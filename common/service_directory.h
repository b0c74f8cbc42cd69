// Where the operator's services are: the built-in defaults, overlaid with what the locator answers. The control's
// thread fills it once; afterwards any thread may read it.
#pragma once

#include <map>

#include "common/service_address.h"
#include "platform/os/deployment.h"

namespace qel {

namespace service {
inline constexpr std::string_view kUser = "User Service";
inline constexpr std::string_view kChannel = "Channel Service";
inline constexpr std::string_view kMessage = "Message Service";
inline constexpr std::string_view kDown = "Down Service";
inline constexpr std::string_view kAd = "AD Service";
inline constexpr std::string_view kAdTrack = "AD Track";
inline constexpr std::string_view kStreamChannelStop = "Stream Channel Stop";
inline constexpr std::string_view kStreamChannel = "Stream Channel";
}  // namespace service

struct ServiceEntry {
    Milliseconds refresh{0};  // below 1 ms: the locator named none
    ServiceRecord builtIn;
    ServiceRecord primary;
    ServiceRecords secondaries;
};

enum class ServerRole { Default = 0, Primary = 1, Secondary = 2 };

class CServiceDirectory {
public:
    // Registers the 14 services with their default servers. Without a locator the built-in one serves.
    void Init(const Deployment& deployment, const std::optional<ServiceAddressInfo>& locator);
    // The locator's answer, still enciphered; none when the post failed.
    std::optional<std::string> RequestLocation(std::stop_token stop) const;
    // The length of the deciphered answer when it was applied, else -1.
    int ParseLocationResponse(std::string_view hex);

    // False when the record's name is none of the services.
    bool AddRecord(ServiceRecord record, ServerRole role);

    // Empty or null for a name that is none of the services.
    ServiceRecords GetArray(std::string_view name) const;
    const ServiceEntry* FindEntry(std::string_view name) const;
    ServiceRecord GetRecord(std::string_view name, ServerRole role, const RandomSource& random = SystemRandom) const;
    // The primary, else the default.
    ServiceRecord GetServiceAddress(std::string_view name) const;

    const std::string& Country() const { return m_country; }

private:
    void ParseLocale(const CXmlElement& element);
    void ParseService(const CXmlElement& element);
    void ParseServer(const CXmlElement& element, const std::string& name, ServerRole role);

    std::string m_country;
    CServiceAddress m_locator;
    std::map<std::string, ServiceEntry, std::less<>> m_entries;
    CipherKey m_key{};
};

// The whole road: defcfg.xml in `configFolder` names the locator, and one post asks it. True when its answer was
// applied; otherwise the defaults stand.
bool LoadServiceLocation(CServiceDirectory& directory, const Deployment& deployment, const Path& configFolder,
                         std::stop_token stop = {});

}  // namespace qel
