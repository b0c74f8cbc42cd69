// Asks the home router, by UPnP, to forward a port to this computer. A client belongs to one thread; it may wait a long
// time for a gateway, and every wait ends at once on stop.
#pragma once

#include <stop_token>

#include "engine/nat/upnp_messages.h"

namespace qel::engine {

enum class UpnpResult {
    Ok = 0,
    AlreadyMapped = 1,
    NoSuchEntry = 714,
    NoService = -1,  // the gateway describes none that maps ports
    NoGateway = -2,
    BadDescription = -3,  // of where the gateway is, or of a service
    NoConnection = -6,
    ShortAnswer = -7,
    Refused = -8,
};

enum class PortProtocol { Tcp = 1, Udp = 2 };

class UpnpClient {
public:
    UpnpClient(Endpoint ssdpAddress, std::stop_token stop) : m_ssdpAddress(ssdpAddress), m_stop(std::move(stop)) {}

    // Finds the gateway and its service. The other operations do this first if need be.
    UpnpResult upnp_init();

    UpnpResult upnp_get_mapping_entry(uint16_t externalPort, PortProtocol protocol,
                                      upnp::MappingEntry* found = nullptr);
    UpnpResult upnp_add_port_mapping(uint16_t externalPort, uint16_t internalPort, PortProtocol protocol,
                                     std::string_view description, bool overwrite);
    // Ok also when there was nothing to delete.
    UpnpResult upnp_delete_port_mapping(uint16_t externalPort, PortProtocol protocol);

    // Both are about TCP and UDP together.
    bool upnp_map_port(uint16_t internalPort, uint16_t externalPort, std::string_view description);
    bool upnp_ports_unmapped(uint16_t port);

private:
    struct Answer {
        UpnpResult result;  // Refused unless its status is OK
        std::string text;
    };

    UpnpResult ssdp_search(upnp::Location& location) const;
    // None without a connection.
    std::optional<std::string> Exchange(std::string_view request, size_t limit) const;
    // Empty when the answer is too short to be a document.
    std::string Fetch(std::string_view path) const;
    Answer Call(std::string_view action, const std::vector<upnp::Argument>& arguments);

    Endpoint m_ssdpAddress;
    std::stop_token m_stop;
    Endpoint m_gateway;
    std::optional<upnp::Service> m_service;
};

// One attempt to map `port` to itself for TCP and UDP; a port that is mapped already is left alone. True when both
// mappings were made.
bool MapEnginePort(Endpoint ssdpAddress, uint16_t port, std::stop_token stop);

}  // namespace qel::engine
