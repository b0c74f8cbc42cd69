// What is said to a UPnP gateway and what is read from its answers, as pure functions. Gateways write all sorts of
// almost-XML, so answers are searched for their tags rather than parsed.
#pragma once

#include <vector>

#include "platform/os/address.h"

namespace qel::engine::upnp {

struct Location {
    Endpoint gateway;
    std::string path;
};

struct Service {
    std::string type;
    std::string descriptionUrl;
    std::string controlUrl;
};

struct Argument {
    std::string_view name;
    std::string value;
};

struct MappingEntry {
    uint16_t internalPort = 0;
    std::string internalClient;
};

std::string BuildSearch(std::string_view target);
std::string BuildGet(Endpoint gateway, std::string_view path);
std::string BuildAction(Endpoint gateway, const Service& service, std::string_view action,
                        const std::vector<Argument>& arguments);

// Whether the status line says "OK".
bool IsOk(std::string_view answer);
std::optional<Location> ParseSearchAnswer(std::string_view answer);
// The services up to the first that lacks a tag, and whether there was such a one.
struct Description {
    std::vector<Service> services;
    bool damaged = false;
};
Description ParseDescription(std::string_view answer);
std::optional<MappingEntry> ParseMappingEntry(std::string_view answer);
bool SaysNoSuchEntry(std::string_view answer);

}  // namespace qel::engine::upnp
