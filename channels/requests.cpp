#include "channels/requests.h"

#include <fmt/core.h>

#include "common/xml.h"
#include "platform/os/product.h"

namespace qel::channels {
namespace {

std::string LocaleElement(std::string_view country) {
    return country.empty() ? "" : fmt::format("<LOCALE><COUNTRY>{}</COUNTRY></LOCALE>", XmlEscape(country));
}

}  // namespace

// The service expects the three account elements from everybody. Their texts are fillers, not an account.
std::string ChannelListRequest(std::string_view version, std::string_view language, std::string_view country) {
    return fmt::format(R"(<X_GET_CHANNEL_LIST peer_id=" " version="{}" language="{}" class="1" event="getChannelList")"
                       R"( docver="3.0"><APP>{}</APP>{} <FULL_USER_ID>aa</FULL_USER_ID><USERNAME>bb</USERNAME>)"
                       R"(<PASSWORD>zk</PASSWORD> </X_GET_CHANNEL_LIST>)",
                       XmlEscape(version), XmlEscape(language), kAppName, LocaleElement(country));
}

std::string LiveListRequest(std::string_view country) {
    return fmt::format(R"(<X_GET_CHANNEL_DYNAMIC_LIST event="getChannelDynamicList" version="0" docver="2.0">)"
                       R"( {}</X_GET_CHANNEL_DYNAMIC_LIST>)",
                       LocaleElement(country));
}

std::string SubscriptionsRequest(uint64_t userId) {
    return fmt::format(R"(<X_GET_SUBSCRIBED_CHANNELS event="getSubscribedChannels" docver="2.0">)"
                       R"( <USERID>{:x}</USERID></X_GET_SUBSCRIBED_CHANNELS>)",
                       userId);
}

std::string PeerServicesRequest() {
    return R"(<X_GET_PEER_LIST event="getPeerServiceList"/>)";
}

}  // namespace qel::channels
