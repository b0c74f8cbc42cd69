// The store's tree of groups, and the channels' places in it.
#include "channels/static_update.h"

namespace qel::channels {

const ChannelGroup* CStaticUpdate::FindGroup(uint32_t id) const {
    const auto group = m_groups.find(id);
    return group == m_groups.end() ? nullptr : &group->second;
}

// A group is within itself, and every group is within the root.
bool CStaticUpdate::IsWithin(uint32_t group, uint32_t ancestor) const {
    while (group != ancestor && group != kRootGroup) group = m_groups.at(group).parent;
    return group == ancestor;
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
