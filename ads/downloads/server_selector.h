// Failover among a service's servers: the one that answered last is asked first. It belongs to one thread at a time.
#pragma once

#include "common/service_address.h"

namespace qel::ads {

class CServerSelector {
public:
    // The index of the server that answered last would name another one in the new list, or none.
    void SetServers(ServiceRecords servers) {
        m_servers = std::move(servers);
        m_rotation.Rewind();
    }

    // The primary, each secondary from a random one on, the default, and none; then it starts over.
    std::optional<size_t> Next();

    // Posts to one server after another until a transfer completes, whatever its HTTP status. `failureLine` is logged
    // for each that doesn't. When the library gives no transfer handle, a `noHandleLine` is logged and no server tried.
    std::optional<std::string> Post(std::string_view xmlText, std::string_view userAgent, std::string_view failureLine,
                                    std::stop_token stop, std::string_view noHandleLine = {});

private:
    ServiceRecords m_servers;
    ServerRotation m_rotation;
};

}  // namespace qel::ads
