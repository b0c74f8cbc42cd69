// Applies a channel list answer to the store. A full list replaces the catalogue. An increment names only the channels
// and memberships that change, but like a full list it restates the whole tree of groups.
#include <unordered_set>

#include "channels/answer_fields.h"
#include "channels/dynamic_update.h"
#include "channels/list_elements.h"
#include "channels/static_update.h"
#include "channels/subscribe_update.h"
#include "common/service_answer.h"
#include "platform/os/log.h"
#include "platform/os/text.h"
#include "platform/os/unicode.h"

namespace qel::channels {
namespace {

constexpr std::string_view kReader = "CStaticUpdate::UpdateStaticInfo";
constexpr size_t kMaxVersionLength = 1023;

std::optional<std::string> ReadNewerVersion(const CXmlElement& root, std::string_view current) {
    auto version = root.NarrowAttribute(u"version");
    if (!version || version->size() > kMaxVersionLength) return std::nullopt;
    if (ToLower(*version) > ToLower(current)) return version;
    Log("{} - Channel list is lastest. Ignored.", kReader);
    return std::nullopt;
}

ListResult ReadType(const CXmlElement& root) {
    if (root.AttributeIs(u"type", "full")) return ListResult::Full;
    if (root.AttributeIs(u"type", "increment")) return ListResult::Increment;
    if (root.AttributeValue(u"type")) Log("{} - type isn't correct.", kReader);
    return ListResult::Refused;
}

}  // namespace

// One walk over an answer. It remembers what the answer named, so that the rest can be swept away at the end. Its
// booleans say whether an element was accepted.
class CStaticUpdate::ListPass {
public:
    ListPass(CStaticUpdate& store, ListResult type, const ListContext& context)
        : m_store(store), m_isFull(type == ListResult::Full), m_context(context) {}

    bool Apply(const CXmlElement& root, std::string& country) {
        if (root.ChildCount() == 0) return true;
        bool accepted = true;
        for (const CXmlElement& element : root.Children()) accepted &= ParseElement(element, country);
        if (m_isFull) SweepChannels();
        SweepGroups();
        return accepted;
    }

private:
    using IdSet = std::unordered_set<uint32_t>;

    bool ParseElement(const CXmlElement& element, std::string& country) {
        if (IsChannelElement(element)) return m_isFull ? ParseChannel(element) : ParseChannelChange(element);
        if (element.Name() == u"G") {
            return m_isFull ? ParseGroupItem(element, kRootGroup) : ParseGroupChange(element, kRootGroup);
        }
        if (element.Name() != u"LOCALE") return true;
        const auto listed = ReadCountry(element);
        country = listed.value_or(country);
        return listed.has_value();
    }

    bool ParseChannel(const CXmlElement& element) {
        const auto key = ReadChannelKey(element);
        if (!key || m_seenChannels.contains(key->Id()) || !AddOrChangeChannel(element, *key)) return false;
        m_seenChannels.insert(key->Id());
        return true;
    }

    bool ParseChannelChange(const CXmlElement& element) {
        const auto key = ReadChannelKey(element);
        if (!key) return false;
        if (!element.AttributeIs(u"I", "D")) return AddOrChangeChannel(element, *key);
        if (!m_store.m_channels.contains(key->Id())) return false;
        m_store.DeleteChannel(key->Id());
        return true;
    }

    bool AddOrChangeChannel(const CXmlElement& element, const ChannelKey& key) {
        auto channel = ReadChannel(element, key);
        if (!channel) return false;
        channel->locked = channel->subscription && !(m_context.signedIn && m_context.subscriptions.Contains(key.Id()));
        if (m_store.m_channels.contains(key.Id())) {
            m_store.ChangeChannel(*channel, key.address);
            return true;
        }
        if (const auto live = m_context.live.GetLiveInfo(key.Id())) {
            channel->quality = live->quality;
            channel->status = live->status;
        } else if (m_isFull) {
            ReadLastLiveState(element, *channel);
        }
        m_store.AddChannel(std::move(*channel), key.address);
        return true;
    }

    // What is refused inside a group is skipped, and doesn't count against the answer.
    bool ParseGroupItem(const CXmlElement& element, uint32_t parent) {
        const auto info = PlaceGroup(element, parent);
        if (!info) return false;
        const std::vector<uint32_t> held = m_store.FindGroup(info->id)->channels.ToVector();
        IdSet restated;
        for (const CXmlElement& child : element.Children()) {
            if (const auto channel = ReadMember(child)) {
                m_store.JoinGroup(*channel, info->id);
                restated.insert(*channel);
            } else {
                ParseGroupItem(child, info->id);
            }
        }
        for (const uint32_t channel : held) {
            if (!restated.contains(channel)) m_store.LeaveGroup(channel, info->id);
        }
        return true;
    }

    bool ParseGroupChange(const CXmlElement& element, uint32_t parent) {
        const auto info = PlaceGroup(element, parent);
        if (!info) return false;
        for (const CXmlElement& child : element.Children()) {
            if (const auto channel = ReadMember(child)) {
                if (child.AttributeIs(u"I", "A")) m_store.JoinGroup(*channel, info->id);
                if (child.AttributeIs(u"I", "D")) m_store.LeaveGroup(*channel, info->id);
            } else {
                ParseGroupChange(child, info->id);
            }
        }
        return true;
    }

    // The channel of a GC element, if the store has it.
    std::optional<uint32_t> ReadMember(const CXmlElement& element) const {
        if (element.Name() != u"GC") return std::nullopt;
        const auto id = uint32_t(element.IntValue());
        return m_store.m_channels.contains(id) ? std::optional(id) : std::nullopt;
    }

    // Puts the group of a G element under `parent`, unless the tree would then be no tree, or too deep for its cache to
    // be read back.
    std::optional<GroupInfo> PlaceGroup(const CXmlElement& element, uint32_t parent) {
        auto info = ReadGroup(element);
        if (!info || m_store.IsWithin(parent, info->id) || !m_store.FitsUnder(info->id, parent)) return std::nullopt;
        const ChannelGroup* stored = m_store.FindGroup(info->id);
        if (stored == nullptr) {
            m_store.AddGroup(*info, parent);
        } else if (m_isFull) {
            m_store.MoveGroup(info->id, parent);
            if (stored->info.name != info->name) m_store.RenameGroup(*info);
        } else {
            if (!EqualsNoCase(WideToNarrow(stored->info.name), WideToNarrow(info->name))) m_store.RenameGroup(*info);
            m_store.MoveGroup(info->id, parent);
        }
        m_seenGroups.insert(info->id);
        return info;
    }

    void SweepChannels() {
        for (const uint32_t id : m_store.ChannelIds()) {
            if (!m_seenChannels.contains(id)) m_store.DeleteChannel(id);
        }
    }

    // A deletion takes the group's descendants along, so the next group is looked up afresh.
    void SweepGroups() {
        const auto& groups = m_store.m_groups;
        for (auto next = groups.upper_bound(kRootGroup); next != groups.end();) {
            const uint32_t id = next->first;
            if (!m_seenGroups.contains(id)) m_store.DeleteGroup(id);
            next = groups.upper_bound(id);
        }
    }

    CStaticUpdate& m_store;
    const bool m_isFull;
    const ListContext& m_context;
    IdSet m_seenChannels;
    IdSet m_seenGroups;
};

ListResult CStaticUpdate::UpdateStaticInfo(const CXmlDocument& answer, ListState& state, const ListContext& context) {
    const CXmlElement* root = answer.GetRoot();
    if (root == nullptr || !CheckRootName(*root, kListRoot, kReader) || !CheckResult(*root, kReader)) {
        return ListResult::Refused;
    }
    const auto version = ReadNewerVersion(*root, state.version);
    if (!version || !CheckDocver(*root, kListDocver, kReader)) return ListResult::Refused;

    const ListResult type = ReadType(*root);
    if (type == ListResult::Refused || !ListPass(*this, type, context).Apply(*root, state.country)) {
        return ListResult::Refused;
    }
    state.version = *version;
    return type;
}

}  // namespace qel::channels
