// The catalogue's events. The codes are window-message numbers. The detail `l` is a value of its own, so it stays valid
// however long the receiver keeps it.
#pragma once

#include <array>
#include <cstdint>

namespace qel::channels {

// l: a ChannelGroup.
inline constexpr uint32_t UPDATE_GROUP_ADDED = 0x1420;         // w: the parent's id
inline constexpr uint32_t UPDATE_GROUP_DELETED = 0x1421;       // w: the parent's id
inline constexpr uint32_t UPDATE_GROUP_NAME_CHANGED = 0x1422;  // w: the group's id
inline constexpr uint32_t UPDATE_GROUP_ATTACHED = 0x1423;      // w: the new parent's id
inline constexpr uint32_t UPDATE_GROUP_DETACHED = 0x1424;      // w: the old parent's id

// l: a ChannelRef. While a deletion or a leaving is reported, the accessors still show the state before it.
inline constexpr uint32_t UPDATE_CHANNEL_ADDED = 0x1430;         // w: the channel's id
inline constexpr uint32_t UPDATE_CHANNEL_DELETED = 0x1431;       // w: the channel's id
inline constexpr uint32_t UPDATE_CHANNEL_CHANGED = 0x1432;       // w: a ChangeMask
inline constexpr uint32_t UPDATE_CHANNEL_JOINED_GROUP = 0x1433;  // w: the group's id
inline constexpr uint32_t UPDATE_CHANNEL_LEFT_GROUP = 0x1434;    // w: the group's id
inline constexpr uint32_t UPDATE_CHANNEL_UNLOCKED = 0x1440;      // w: the channel's id
inline constexpr uint32_t UPDATE_CHANNEL_LOCKED = 0x1441;        // w: the channel's id

// l: a ChannelLiveInfo.
inline constexpr uint32_t UPDATE_LIVE_ADDED = 0x1450;    // w: the channel's id
inline constexpr uint32_t UPDATE_LIVE_REMOVED = 0x1451;  // w: the channel's id
inline constexpr uint32_t UPDATE_LIVE_CHANGED = 0x1452;  // w: a ChangeMask

// The first channel list is in place. It comes once, with w 0 and no detail.
inline constexpr uint32_t UPDATE_LIST_LOADED = 0x1461;

inline constexpr std::array kUpdateEvents{
    UPDATE_LIVE_ADDED,      UPDATE_LIVE_REMOVED,     UPDATE_LIVE_CHANGED,         UPDATE_CHANNEL_ADDED,
    UPDATE_CHANNEL_DELETED, UPDATE_CHANNEL_CHANGED,  UPDATE_CHANNEL_JOINED_GROUP, UPDATE_CHANNEL_LEFT_GROUP,
    UPDATE_GROUP_ADDED,     UPDATE_GROUP_DELETED,    UPDATE_GROUP_NAME_CHANGED,   UPDATE_GROUP_ATTACHED,
    UPDATE_GROUP_DETACHED,  UPDATE_CHANNEL_UNLOCKED, UPDATE_CHANNEL_LOCKED,       UPDATE_LIST_LOADED,
};

}  // namespace qel::channels
