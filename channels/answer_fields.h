// What the readers of the channel service's XML answers have in common. Pure functions.
#pragma once

#include "channels/channel_info.h"
#include "common/xml.h"

namespace qel::channels {

// Compares without regard to case. The root is null when it has another name, or when nothing is loaded.
const CXmlElement* RootNamed(const CXmlDocument& answer, std::string_view name);

// A wrong docver is logged in the reader's name.
bool CheckDocver(const CXmlElement& root, std::string_view expected, std::string_view reader);

// None when the attribute is missing or names no possible channel.
std::optional<ChannelStreamAddress> ReadFchid(const CXmlElement& element);

}  // namespace qel::channels
