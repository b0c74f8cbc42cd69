// The store's tree of groups, and the channels' places in it.
#include <algorithm>

#include "channels/static_update.h"

namespace qel::channels {
namespace {

// The cache writes each group one level below its parent, the top ones below the list's root element, and a group's
// members one level below it. So a group may lie this deep under the root for the cache to be read back.
constexpr size_t kMaxGroupDepth = kMaxXmlDepth - 2;

}  // namespace

const ChannelGroup* CStaticUpdate::FindGroup(uint32_t id) const {
    const auto group = m_groups.find(id);
    return group == m_groups.end() ? nullptr : &group->second;
}

// A group is within itself, and every group is within the root.
bool CStaticUpdate::IsWithin(uint32_t group, uint32_t ancestor) const {
    while (group != ancestor && group != kRootGroup) group = m_groups.at(group).parent;
    return group == ancestor;
}

// Whether the group, with all that it holds, may hang under `parent`. A group that is not stored yet holds nothing.
bool CStaticUpdate::FitsUnder(uint32_t group, uint32_t parent) const {
    const ChannelGroup* stored = FindGroup(group);
    if (stored != nullptr && stored->parent == parent) return true;
    return DepthOf(parent) + 1 + (stored != nullptr ? LevelsBelow(*stored) : 0) <= kMaxGroupDepth;
}

// The root lies at depth 0.
size_t CStaticUpdate::DepthOf(uint32_t group) const {
    size_t depth = 0;
    for (; group != kRootGroup; group = m_groups.at(group).parent) ++depth;
    return depth;
}

// How many levels of subgroups it has: none for a group without any.
size_t CStaticUpdate::LevelsBelow(const ChannelGroup& group) const {
    size_t levels = 0;
    for (const uint32_t child : group.children.ToVector()) {
        levels = std::max(levels, 1 + LevelsBelow(m_groups.at(child)));
    }
    return levels;
}

void CStaticUpdate::AddGroup(const GroupInfo& info, uint32_t parent) {
    const ChannelGroup& group = m_groups[info.id] = {.info = info, .parent = parent};
    m_groups.at(parent).children.Add(info.id);
    m_notifier.Notify(UPDATE_GROUP_ADDED, parent, group);
}

void CStaticUpdate::MoveGroup(uint32_t id, uint32_t parent) {
    ChannelGroup& group = m_groups.at(id);
    if (group.parent == parent) return;
    m_notifier.Notify(UPDATE_GROUP_DETACHED, group.parent, group);
    m_groups.at(group.parent).children.Remove(id);
    m_groups.at(parent).children.Add(id);
    group.parent = parent;
    m_notifier.Notify(UPDATE_GROUP_ATTACHED, parent, group);
}

void CStaticUpdate::RenameGroup(const GroupInfo& info) {
    ChannelGroup& group = m_groups.at(info.id);
    group.info = info;
    m_notifier.Notify(UPDATE_GROUP_NAME_CHANGED, info.id, group);
}

void CStaticUpdate::DeleteGroup(uint32_t id) {
    const ChannelGroup& group = m_groups.at(id);
    for (const uint32_t child : group.children.ToVector()) DeleteGroup(child);
    for (const uint32_t channel : group.channels.ToVector()) LeaveGroup(channel, id);
    m_notifier.Notify(UPDATE_GROUP_DELETED, group.parent, group);
    m_groups.at(group.parent).children.Remove(id);
    m_groups.erase(id);
}

void CStaticUpdate::JoinGroup(uint32_t channel, uint32_t group) {
    if (!m_groups.at(group).channels.Add(channel)) return;
    {
        const std::scoped_lock lock(m_mutex);
        m_channels.at(channel).groups.insert(group);
    }
    m_notifier.Notify(UPDATE_CHANNEL_JOINED_GROUP, group, GetChannel(channel));
}

void CStaticUpdate::LeaveGroup(uint32_t channel, uint32_t group) {
    m_notifier.Notify(UPDATE_CHANNEL_LEFT_GROUP, group, GetChannel(channel));
    m_groups.at(group).channels.Remove(channel);
    const std::scoped_lock lock(m_mutex);
    m_channels.at(channel).groups.erase(group);
}

}  // namespace qel::channels
