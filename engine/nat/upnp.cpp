#include "engine/nat/upnp.h"

#include "platform/os/adapters.h"
#include "platform/os/socket.h"

namespace qel::engine {
namespace {

constexpr Milliseconds kTimeout = 10s;
constexpr size_t kLongestAnswer = 4096;
constexpr size_t kShortestAnswer = 11;
constexpr size_t kLongestDocument = 20'480;
constexpr size_t kShortestDocument = 200;
constexpr std::string_view kAddAction = "AddPortMapping";

constexpr std::array kSearchTargets{
    "urn:schemas-upnp-org:service:WANIPConnection:1",
    "urn:schemas-upnp-org:device:InternetGatewayDevice:1",
    "upnp:rootdevice",
    "ssdp:all",
};

std::vector<upnp::Argument> MappingKey(uint16_t externalPort, PortProtocol protocol) {
    return {{"NewRemoteHost", ""},
            {"NewExternalPort", std::to_string(externalPort)},
            {"NewProtocol", protocol == PortProtocol::Udp ? "UDP" : "TCP"}};
}

Ipv4Address InternalClient(Endpoint gateway) {
    // Many systems give their own name a loopback address, which no router can forward to.
    const auto named = ResolveHost(HostName());
    if (named && !named->IsLoopback()) return *named;
    return LocalAddressTowards(gateway.address).value_or(kAnyAddress);
}

}  // namespace

UpnpResult UpnpClient::ssdp_search(upnp::Location& location) const {
    Socket socket = Socket::Udp();
    if (!socket.AllowBroadcast()) return UpnpResult::NoConnection;
    for (const std::string_view target : kSearchTargets) {
        if (m_stop.stop_requested()) break;
        if (!socket.SendTo(AsBytes(upnp::BuildSearch(target)), m_ssdpAddress)) continue;
        Bytes answer(kLongestAnswer);
        Endpoint from;
        const IoResult received = socket.WaitReadable(kTimeout, m_stop) ? socket.ReceiveFrom(answer, from) : IoResult{};
        if (!received) continue;

        const auto found = upnp::ParseSearchAnswer(AsText(answer).substr(0, received.count));
        if (!found) return UpnpResult::BadDescription;
        location = *found;
        return UpnpResult::Ok;
    }
    return UpnpResult::NoGateway;
}

std::optional<std::string> UpnpClient::Exchange(std::string_view request, size_t limit) const {
    Socket socket = Socket::Tcp();
    if (m_stop.stop_requested() || !socket.ConnectWithin(m_gateway, kTimeout, m_stop) ||
        !socket.SendAll(AsBytes(request), kTimeout, m_stop)) {
        return std::nullopt;
    }
    Bytes answer(limit);
    size_t size = 0;
    while (size < limit && socket.WaitReadable(kTimeout, m_stop)) {
        const IoResult received = socket.Receive(std::span(answer).subspan(size));
        if (!received) break;
        size += received.count;
    }
    return std::string(AsText(answer).substr(0, size));
}

std::string UpnpClient::Fetch(std::string_view path) const {
    const std::string answer = Exchange(upnp::BuildGet(m_gateway, path), kLongestDocument).value_or("");
    return answer.size() >= kShortestDocument ? answer : "";
}

UpnpResult UpnpClient::upnp_init() {
    m_service.reset();
    upnp::Location location;
    if (const UpnpResult searched = ssdp_search(location); searched != UpnpResult::Ok) return searched;
    m_gateway = location.gateway;

    const upnp::Description description = upnp::ParseDescription(Fetch(location.path));
    for (const upnp::Service& service : description.services) {
        if (Fetch(service.descriptionUrl).find(kAddAction) == std::string::npos) continue;
        m_service = service;
        return UpnpResult::Ok;
    }
    return description.damaged ? UpnpResult::BadDescription : UpnpResult::NoService;
}

UpnpClient::Answer UpnpClient::Call(std::string_view action, const std::vector<upnp::Argument>& arguments) {
    const auto text = Exchange(upnp::BuildAction(m_gateway, *m_service, action, arguments), kLongestAnswer);
    if (!text) return {UpnpResult::NoConnection};
    if (text->size() < kShortestAnswer || text->find('\n') == std::string::npos) return {UpnpResult::ShortAnswer};
    return {upnp::IsOk(*text) ? UpnpResult::Ok : UpnpResult::Refused, *text};
}

UpnpResult UpnpClient::upnp_get_mapping_entry(uint16_t externalPort, PortProtocol protocol, upnp::MappingEntry* found) {
    if (const UpnpResult ready = m_service ? UpnpResult::Ok : upnp_init(); ready != UpnpResult::Ok) return ready;
    const Answer answer = Call("GetSpecificPortMappingEntry", MappingKey(externalPort, protocol));
    if (const auto entry = upnp::ParseMappingEntry(answer.text)) {
        if (found != nullptr) *found = *entry;
        return UpnpResult::Ok;
    }
    if (upnp::SaysNoSuchEntry(answer.text)) return UpnpResult::NoSuchEntry;
    return answer.result == UpnpResult::Ok ? UpnpResult::Refused : answer.result;
}

UpnpResult UpnpClient::upnp_delete_port_mapping(uint16_t externalPort, PortProtocol protocol) {
    const UpnpResult lookup = upnp_get_mapping_entry(externalPort, protocol);
    if (!m_service) return lookup;
    if (lookup == UpnpResult::NoSuchEntry) return UpnpResult::Ok;
    return Call("DeletePortMapping", MappingKey(externalPort, protocol)).result;
}

UpnpResult UpnpClient::upnp_add_port_mapping(uint16_t externalPort, uint16_t internalPort, PortProtocol protocol,
                                             std::string_view description, bool overwrite) {
    const UpnpResult lookup = upnp_get_mapping_entry(externalPort, protocol);
    if (!m_service) return lookup;
    if (lookup == UpnpResult::Ok) {
        if (!overwrite) return UpnpResult::AlreadyMapped;
        upnp_delete_port_mapping(externalPort, protocol);
    }
    auto arguments = MappingKey(externalPort, protocol);
    arguments.insert(arguments.end(), {{"NewInternalPort", std::to_string(internalPort)},
                                       {"NewInternalClient", InternalClient(m_gateway).ToString()},
                                       {"NewEnabled", "1"},
                                       {"NewPortMappingDescription", std::string(description)},
                                       {"NewLeaseDuration", "0"}});
    return Call(kAddAction, arguments).result;
}

// Each protocol is asked for even when the other was refused: a UDP mapping alone still lets peers reach us.
bool UpnpClient::upnp_map_port(uint16_t internalPort, uint16_t externalPort, std::string_view description) {
    const auto map = [&](PortProtocol protocol) {
        return upnp_add_port_mapping(externalPort, internalPort, protocol, description, false) == UpnpResult::Ok;
    };
    const bool tcp = map(PortProtocol::Tcp);
    const bool udp = map(PortProtocol::Udp);
    return tcp && udp;
}

bool UpnpClient::upnp_ports_unmapped(uint16_t port) {
    return upnp_get_mapping_entry(port, PortProtocol::Tcp) == UpnpResult::NoSuchEntry &&
           upnp_get_mapping_entry(port, PortProtocol::Udp) == UpnpResult::NoSuchEntry;
}

bool MapEnginePort(Endpoint ssdpAddress, uint16_t port, std::stop_token stop) {
    UpnpClient client(ssdpAddress, std::move(stop));
    return client.upnp_ports_unmapped(port) && client.upnp_map_port(port, port, "Qel networks");
}

}  // namespace qel::engine
