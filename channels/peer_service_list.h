// The brokers through which the engine can join a swarm, as "qelp://host:port/" URLs, and the one to use now. The
// built-in default is always the last, so the list is never empty. Any thread may use it.
#pragma once

#include <mutex>
#include <vector>

#include "common/xml.h"

namespace qel::channels {

inline constexpr std::string_view kPeerServicesRoot = "X_GET_PEER_SERVICE_LIST_RESPONSE";

class CPeerServiceList {
public:
    explicit CPeerServiceList(std::string_view defaultHost);

    std::string GetCurrent() const;
    // Moves on, from the last to the first, and gives the new index.
    int32_t Next();
    // The current service stays current if the answer still names it. False, with nothing changed, when it is refused.
    bool Parse(const CXmlDocument& answer);

private:
    const std::string m_defaultUrl;

    mutable std::mutex m_mutex;
    std::vector<std::string> m_urls;
    size_t m_current = 0;
};

}  // namespace qel::channels
