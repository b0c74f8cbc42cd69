#include "common/service_directory.h"

#include <array>

namespace qel {
namespace {

using Hosts = Deployment::Hosts;

struct BuiltInServer {
    ServiceAddressInfo On(const Hosts& hosts) const {
        return {.name = std::string(name), .host = hosts.*host, .port = port, .path = std::string(path)};
    }

    std::string_view name;
    std::string Hosts::*host;
    uint16_t port;
    std::string_view path;
};

constexpr BuiltInServer kBuiltInLocator{"Locator Service", &Hosts::locator, 80, "/svc/sl"};

constexpr auto kBuiltInServers = std::to_array<BuiltInServer>({
    {service::kUser, &Hosts::user, 443, "/users"},
    {service::kChannel, &Hosts::channel, 80, ""},
    {"Peer Service", &Hosts::peer, 3940, ""},
    {"Time Service", &Hosts::time, 3950, ""},
    {"STUN Service", &Hosts::stun, 3591, ""},
    {"Upgrade Service", &Hosts::upgrade, 80, "/updateservice/checkupdate"},
    {service::kMessage, &Hosts::message, 80, "/msg"},
    {"Pullout Signin", &Hosts::subscription, 443, "/accounts/pulloutSignin.do"},
    {"Pullout Channel", &Hosts::pages, 80, "/channels/pulloutChannel.do"},
    {service::kDown, &Hosts::pages, 80, "/dl/TransferServlet"},
    {service::kAd, &Hosts::pages, 80, "/dl/co/TransferServlet"},
    {service::kAdTrack, &Hosts::adTrack, 80, "/co/co.html"},
    {service::kStreamChannelStop, &Hosts::stream, 80, "/streams/stop.html"},
    {service::kStreamChannel, &Hosts::stream, 80, "/streams/"},
});

}  // namespace

void CServiceDirectory::Init(const Deployment& deployment, const std::optional<ServiceAddressInfo>& locator) {
    m_key = deployment.keys.service;
    if (!locator || !m_locator.Set(*locator)) m_locator.Set(kBuiltInLocator.On(deployment.hosts));
    for (const BuiltInServer& server : kBuiltInServers) {
        const ServiceAddressInfo info = server.On(deployment.hosts);
        m_entries[info.name] = {};
        AddRecord(
            info.name == service::kChannel ? MakeServiceRecord<ChannelServiceRecord>(info) : MakeServiceRecord(info),
            ServerRole::Default);
    }
}

bool CServiceDirectory::AddRecord(ServiceRecord record, ServerRole role) {
    const auto found = record ? m_entries.find(record->name) : m_entries.end();
    if (found == m_entries.end()) return false;
    ServiceEntry& entry = found->second;
    switch (role) {
        case ServerRole::Default: entry.builtIn = std::move(record); break;
        case ServerRole::Primary: entry.primary = std::move(record); break;
        case ServerRole::Secondary: entry.secondaries.push_back(std::move(record)); break;
    }
    return true;
}

const ServiceEntry* CServiceDirectory::FindEntry(std::string_view name) const {
    const auto found = m_entries.find(name);
    return found == m_entries.end() ? nullptr : &found->second;
}

ServiceRecords CServiceDirectory::GetArray(std::string_view name) const {
    const ServiceEntry* entry = FindEntry(name);
    if (entry == nullptr || !entry->builtIn) return {};
    if (!entry->primary) return {entry->builtIn};
    ServiceRecords records{entry->builtIn, entry->primary};
    records.insert(records.end(), entry->secondaries.begin(), entry->secondaries.end());
    return records;
}

ServiceRecord CServiceDirectory::GetRecord(std::string_view name, ServerRole role, const RandomSource& random) const {
    const ServiceEntry* entry = FindEntry(name);
    if (entry == nullptr) return nullptr;
    if (role == ServerRole::Default) return entry->builtIn;
    if (role == ServerRole::Primary) return entry->primary;
    return entry->secondaries.empty() ? nullptr : entry->secondaries[random() % entry->secondaries.size()];
}

ServiceRecord CServiceDirectory::GetServiceAddress(std::string_view name) const {
    const ServiceRecord primary = GetRecord(name, ServerRole::Primary);
    return primary ? primary : GetRecord(name, ServerRole::Default);
}

}  // namespace qel
