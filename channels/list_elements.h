// The elements of a channel list answer, read into values. Pure functions; each gives none for what is refused.
#pragma once

#include "channels/channel_group.h"
#include "channels/channel_info.h"
#include "common/xml.h"

namespace qel::channels {

inline constexpr std::string_view kListRoot = "X_GET_CHANNEL_LIST_RESPONSE";
inline constexpr std::string_view kListDocver = "3.0";

// Who a CH or CHS element speaks of.
struct ChannelKey {
    ChannelKind kind = ChannelKind::PeerToPeer;
    ChannelStreamAddress address;

    uint32_t Id() const { return address.ChannelId(); }
};

bool IsChannelElement(const CXmlElement& element);
std::optional<ChannelKey> ReadChannelKey(const CXmlElement& element);
// All but the lock, the quality and the status, which the list doesn't decide alone.
std::optional<ChannelInfo> ReadChannel(const CXmlElement& element, const ChannelKey& key);
// STATUS and QC, through which the cache remembers the live state.
void ReadLastLiveState(const CXmlElement& element, ChannelInfo& channel);

std::optional<GroupInfo> ReadGroup(const CXmlElement& element);
std::optional<std::string> ReadCountry(const CXmlElement& locale);

}  // namespace qel::channels
