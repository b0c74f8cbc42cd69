#include "common/service_address.h"

#include <fmt/core.h>

#include <limits>

#include "common/xml.h"
#include "platform/os/text.h"

namespace qel {
namespace {

constexpr size_t kMaxName = 63;
constexpr size_t kMaxHost = 127;
constexpr size_t kMaxPath = 255;

}  // namespace

std::string ServiceAddressInfo::Url(std::string_view otherPath) const {
    return fmt::format("http://{}:{}{}", host, port, otherPath);
}

bool CServiceAddress::Set(const ServiceAddressInfo& info) {
    if (info.name.size() > kMaxName || info.host.size() > kMaxHost || info.path.size() > kMaxPath) return false;
    ServiceAddressInfo::operator=(info);
    if (address.IsAny()) address = ResolveHost(host).value_or(kAnyAddress);
    return true;
}

bool CServiceAddress::ParseXml(const CXmlElement& element) {
    const auto server = element.NarrowAttribute(u"server");
    const auto portText = element.NarrowAttribute(u"port");
    if (!server || !portText) return false;
    return Set({.name = name,
                .host = *server,
                .port = uint16_t(LeadingInt(*portText)),
                .path = element.NarrowAttribute(u"url").value_or("")});
}

bool ChannelServiceRecord::ParseXml(const CXmlElement& element) {
    if (!CServiceAddress::ParseXml(element)) return false;

    // The path reads "prefix:list path;prefix:live path". A search from npos finds nothing.
    const size_t listStart = path.find(':');
    const size_t listEnd = path.find(';', listStart);
    const size_t liveStart = path.find(':', listEnd);
    if (listEnd != std::string::npos) listPath = path.substr(listStart + 1, listEnd - listStart - 1);
    if (liveStart != std::string::npos) livePath = path.substr(liveStart + 1);

    const int32_t refresh = LeadingInt(element.NarrowAttribute(u"refreshsubscrib").value_or(""));
    if (refresh > 0 && refresh < std::numeric_limits<int32_t>::max()) subscriptionRefresh = Milliseconds(refresh);
    return true;
}

bool CServiceAddressList::AddFromArray(const ServiceRecords& records) {
    m_addresses.insert(m_addresses.end(), records.begin(), records.end());
    return !records.empty();
}

ServiceRecord CServiceAddressList::Next() {
    const auto index = m_rotation.Next(m_addresses.size());
    return index ? m_addresses[*index] : nullptr;
}

void CServiceAddressList::Clear() {
    m_addresses.clear();
    m_rotation.Rewind();
}

}  // namespace qel
