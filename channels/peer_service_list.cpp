#include "channels/peer_service_list.h"

#include <fmt/core.h>

#include "channels/answer_fields.h"
#include "platform/os/address.h"
#include "platform/os/text.h"

namespace qel::channels {
namespace {

constexpr uint16_t kDefaultPort = 3940;

std::string PeerServiceUrl(std::string_view host, uint16_t port) {
    return fmt::format("qelp://{}:{}/", host, port);
}

std::optional<std::vector<std::string>> ParsePeerServices(const CXmlDocument& answer) {
    const CXmlElement* root = RootNamed(answer, kPeerServicesRoot);
    if (root == nullptr || !root->AttributeIs(u"result", "success")) return std::nullopt;

    std::vector<std::string> urls;
    for (const CXmlElement& element : root->Children()) {
        if (element.Name() != u"PEER_SERVICE") continue;
        const CXmlElement* ip = element.Child(u"IP");
        const CXmlElement* port = element.Child(u"PORT");
        if (ip == nullptr || port == nullptr) return std::nullopt;
        const Ipv4Address address{uint32_t(LeadingInt64(ip->NarrowText()))};
        if (!address.IsAny()) urls.push_back(PeerServiceUrl(address.ToString(), uint16_t(port->IntValue())));
    }
    return urls;
}

}  // namespace

CPeerServiceList::CPeerServiceList(std::string_view defaultHost)
    : m_defaultUrl(PeerServiceUrl(defaultHost, kDefaultPort)), m_urls{m_defaultUrl} {}

std::string CPeerServiceList::GetCurrent() const {
    const std::scoped_lock lock(m_mutex);
    return m_urls[m_current];
}

int32_t CPeerServiceList::Next() {
    const std::scoped_lock lock(m_mutex);
    m_current = (m_current + 1) % m_urls.size();
    return int32_t(m_current);
}

bool CPeerServiceList::Parse(const CXmlDocument& answer) {
    auto urls = ParsePeerServices(answer);
    if (!urls) return false;

    const std::scoped_lock lock(m_mutex);
    size_t current = 0;
    for (size_t i = 0; i < urls->size(); ++i) {
        if (EqualsNoCase((*urls)[i], m_urls[m_current])) current = i;
    }
    m_urls = std::move(*urls);
    m_urls.push_back(m_defaultUrl);
    m_current = current;
    return true;
}

}  // namespace qel::channels
