// The channel store: every channel and the tree of groups. One thread writes it, and raises an event for each change.
// The four accessors serve any thread, also from inside an event.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "channels/channel_group.h"
#include "channels/channel_info.h"
#include "channels/update_notifier.h"
#include "common/xml.h"

namespace qel::channels {

class CDynamicUpdate;
class CSubscribeUpdate;

// What the lists so far have told, and the next request repeats.
struct ListState {
    std::string version = "2007-06-10 08:18:36";
    std::string country;
};

// What a list leaves open about its channels.
struct ListContext {
    bool signedIn = false;
    const CDynamicUpdate& live;
    const CSubscribeUpdate& subscriptions;
};

enum class ListResult { Refused = -1, Full = 0, Increment = 1 };

class CStaticUpdate {
public:
    explicit CStaticUpdate(const CUpdateNotifier& notifier);

    // Null for an unknown channel. Of the channels that share a number, the one that took it last answers.
    ChannelRef GetChannel(uint32_t id) const;
    ChannelRef GetChannelByNum(uint32_t number) const;
    // Only a peer-to-peer channel has one.
    std::optional<ChannelStreamAddress> GetStreamAddress(uint32_t id) const;
    std::set<uint32_t> GetChannelGroups(uint32_t id) const;

    // The rest belongs to the writing thread.

    // Applies a list answer. One with a refused element leaves the version alone, so that it is asked for again; its
    // other elements still count.
    ListResult UpdateStaticInfo(const CXmlDocument& answer, ListState& state, const ListContext& context);
    // Writes the store as a full list that UpdateStaticInfo reads back. After a failure the old file is still whole.
    bool WriteCache(const Path& path, std::string_view version) const;

    // False for an unknown channel.
    bool SetLocked(uint32_t id, bool locked);
    void LockSubscriptionChannels();
    void SetLiveState(const ChannelLiveInfo& live);

    const ChannelGroup* FindGroup(uint32_t id) const;

private:
    class ListPass;

    struct Entry {
        ChannelRef record;
        ChannelStreamAddress address;
        std::set<uint32_t> groups;
    };

    std::vector<uint32_t> ChannelIds() const;
    void AddChannel(ChannelInfo channel, ChannelStreamAddress address);
    void ChangeChannel(const ChannelInfo& listed, ChannelStreamAddress address);
    void DeleteChannel(uint32_t id);
    ChannelRef Publish(ChannelInfo channel, std::optional<ChannelStreamAddress> address = {});
    void ForgetNumber(const ChannelInfo& channel);

    bool IsWithin(uint32_t group, uint32_t ancestor) const;
    bool FitsUnder(uint32_t group, uint32_t parent) const;
    size_t DepthOf(uint32_t group) const;
    size_t LevelsBelow(const ChannelGroup& group) const;
    void AddGroup(const GroupInfo& info, uint32_t parent);
    void MoveGroup(uint32_t id, uint32_t parent);
    void RenameGroup(const GroupInfo& info);
    void DeleteGroup(uint32_t id);
    void JoinGroup(uint32_t channel, uint32_t group);
    void LeaveGroup(uint32_t channel, uint32_t group);

    const CUpdateNotifier& m_notifier;
    std::map<uint32_t, ChannelGroup> m_groups;

    mutable std::mutex m_mutex;  // for the two below; the writing thread may read them without it
    std::map<uint32_t, Entry> m_channels;
    std::map<uint32_t, IdSequence> m_idsByNumber;
};

}  // namespace qel::channels
