// One node of the group tree. It names its neighbours and its channels by id, so a copy can travel with an event to
// another thread.
#pragma once

#include <string>

#include "channels/id_sequence.h"

namespace qel::channels {

inline constexpr uint32_t kRootGroup = 0;

struct GroupInfo {
    uint32_t id = 0;
    std::u16string name;
};

struct ChannelGroup {
    GroupInfo info;
    uint32_t parent = kRootGroup;  // the root names itself
    IdSequence children;
    IdSequence channels;
};

}  // namespace qel::channels
