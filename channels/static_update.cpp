// The store's channels and their two indexes.
#include "channels/static_update.h"

namespace qel::channels {

CStaticUpdate::CStaticUpdate(const CUpdateNotifier& notifier) : m_notifier(notifier) {
    m_groups[kRootGroup].info = {kRootGroup, u"root"};
}

ChannelRef CStaticUpdate::GetChannel(uint32_t id) const {
    const std::scoped_lock lock(m_mutex);
    const auto entry = m_channels.find(id);
    return entry == m_channels.end() ? nullptr : entry->second.record;
}

ChannelRef CStaticUpdate::GetChannelByNum(uint32_t number) const {
    const std::scoped_lock lock(m_mutex);
    const auto ids = m_idsByNumber.find(number);
    return ids == m_idsByNumber.end() ? nullptr : m_channels.at(ids->second.Last()).record;
}

std::optional<ChannelStreamAddress> CStaticUpdate::GetStreamAddress(uint32_t id) const {
    const std::scoped_lock lock(m_mutex);
    const auto entry = m_channels.find(id);
    if (entry == m_channels.end() || entry->second.record->kind != ChannelKind::PeerToPeer) return std::nullopt;
    return entry->second.address;
}

std::set<uint32_t> CStaticUpdate::GetChannelGroups(uint32_t id) const {
    const std::scoped_lock lock(m_mutex);
    const auto entry = m_channels.find(id);
    return entry == m_channels.end() ? std::set<uint32_t>() : entry->second.groups;
}

bool CStaticUpdate::SetLocked(uint32_t id, bool locked) {
    const ChannelRef stored = GetChannel(id);
    if (!stored) return false;
    ChannelInfo channel = *stored;
    channel.locked = locked;
    m_notifier.Notify(locked ? UPDATE_CHANNEL_LOCKED : UPDATE_CHANNEL_UNLOCKED, id, Publish(std::move(channel)));
    return true;
}

void CStaticUpdate::LockSubscriptionChannels() {
    for (const auto& [id, entry] : m_channels) {
        if (entry.record->subscription && !entry.record->locked) SetLocked(id, true);
    }
}

void CStaticUpdate::SetLiveState(const ChannelLiveInfo& live) {
    const ChannelRef stored = GetChannel(live.id);
    if (!stored) return;
    const ChangeMask mask = (stored->quality != live.quality ? changed::kQuality : 0) |
                            (stored->status != live.status ? changed::kStatus : 0);
    if (mask == 0) return;
    ChannelInfo channel = *stored;
    channel.quality = live.quality;
    channel.status = live.status;
    Publish(std::move(channel));
    m_notifier.Notify(UPDATE_LIVE_CHANGED, mask, live);
}

std::vector<uint32_t> CStaticUpdate::ChannelIds() const {
    std::vector<uint32_t> ids;
    ids.reserve(m_channels.size());
    for (const auto& entry : m_channels) ids.push_back(entry.first);
    return ids;
}

void CStaticUpdate::AddChannel(ChannelInfo channel, ChannelStreamAddress address) {
    const ChannelRef record = Publish(std::move(channel), address);
    m_notifier.Notify(UPDATE_CHANNEL_ADDED, record->id, record);
}

void CStaticUpdate::ChangeChannel(const ChannelInfo& listed, ChannelStreamAddress address) {
    ChannelInfo channel = *GetChannel(listed.id);
    const ChangeMask mask = ChannelInfo::Diff(channel, listed);
    ChannelInfo::Apply(channel, listed, mask);
    const ChannelRef record = Publish(std::move(channel), address);  // the address has no bit in the mask
    if (mask != 0) m_notifier.Notify(UPDATE_CHANNEL_CHANGED, mask, record);
}

void CStaticUpdate::DeleteChannel(uint32_t id) {
    for (const uint32_t group : GetChannelGroups(id)) LeaveGroup(id, group);
    const ChannelRef record = GetChannel(id);
    m_notifier.Notify(UPDATE_CHANNEL_DELETED, id, record);

    const std::scoped_lock lock(m_mutex);
    ForgetNumber(*record);
    m_channels.erase(id);
}

// Record, address and number change in one step for the readers.
ChannelRef CStaticUpdate::Publish(ChannelInfo channel, std::optional<ChannelStreamAddress> address) {
    ChannelRef record = std::make_shared<const ChannelInfo>(std::move(channel));
    const std::scoped_lock lock(m_mutex);
    Entry& entry = m_channels[record->id];
    if (entry.record && entry.record->number != record->number) ForgetNumber(*entry.record);
    m_idsByNumber[record->number].Add(record->id);
    entry.record = record;
    entry.address = address.value_or(entry.address);
    return record;
}

// The caller holds the lock.
void CStaticUpdate::ForgetNumber(const ChannelInfo& channel) {
    IdSequence& ids = m_idsByNumber.at(channel.number);
    ids.Remove(channel.id);
    if (ids.IsEmpty()) m_idsByNumber.erase(channel.number);
}

}  // namespace qel::channels
