/*
 * Builds service answers from short arguments and turns what the stores do with them back into
 * short text. Catalogue::ApplyNext wraps content in a list with a rising version, parses it and
 * applies it; the resulting events reach EventLog, and Tree walks the stored groups. Tests can
 * thus compare one string instead of many fields, while Tree also checks the links between
 * channels and groups.
 */
#include "tests/channels/catalogue.h"

#include <fmt/core.h>

#include "platform/os/unicode.h"

namespace qel::channels {
namespace {

const std::map<uint32_t, std::string_view> kEventNames{
    {0x1420, "group-added"}, {0x1421, "group-deleted"}, {0x1422, "renamed"},      {0x1423, "attached"},
    {0x1424, "detached"},    {0x1430, "added"},         {0x1431, "deleted"},      {0x1432, "changed"},
    {0x1433, "joined"},      {0x1434, "left"},          {0x1440, "unlocked"},     {0x1441, "locked"},
    {0x1450, "live-added"},  {0x1451, "live-removed"},  {0x1452, "live-changed"}, {0x1461, "loaded"},
};

// An event that carries nothing has subject 0. The last cast throws if the value is none of the
// three types, so an unexpected payload can't pass unnoticed.
uint32_t SubjectOf(const std::any& l) {
    if (const auto* channel = std::any_cast<ChannelRef>(&l)) return (*channel)->id;
    if (const auto* group = std::any_cast<ChannelGroup>(&l)) return group->info.id;
    return l.has_value() ? std::any_cast<ChannelLiveInfo>(l).id : 0;
}

using Memberships = std::map<uint32_t, std::set<uint32_t>>;

// Writes the members first, then each subgroup in brackets by calling itself, with a space before
// every item. On the way it notes for each channel the groups that list it, which Tree then
// compares with the channel's own view.
std::string Contents(const CStaticUpdate& store, const ChannelGroup& group, Memberships& memberships) {
    std::string text;
    for (const uint32_t channel : group.channels.ToVector()) {
        text += fmt::format(" {}", channel);
        memberships[channel].insert(group.info.id);
    }
    for (const uint32_t id : group.children.ToVector()) {
        const ChannelGroup& child = *store.FindGroup(id);
        EXPECT_EQ(child.parent, group.info.id);
        text += fmt::format(" ({} {}{})", id, WideToNarrow(child.info.name), Contents(store, child, memberships));
    }
    return text;
}

}  // namespace

int EventLog::OnEvent(uint32_t code, int32_t w, const std::any& l) {
    // Events may come from another thread than the one that calls Take.
    const std::scoped_lock lock(m_mutex);
    // A code without a name makes at() throw. The subject follows only where it differs from w:
    // channel 1 joining group 10 gives "joined 10/1", while "added 1" needs no second number.
    m_text += fmt::format("{}{} {}", m_text.empty() ? "" : ", ", kEventNames.at(code), w);
    if (SubjectOf(l) != uint32_t(w)) m_text += fmt::format("/{}", SubjectOf(l));
    return 0;
}

std::string EventLog::Take() {
    const std::scoped_lock lock(m_mutex);
    return std::exchange(m_text, {});
}

std::string Ch(uint32_t id, std::string_view more) {
    // The channel's id is FCHID divided by 4096, so Ch(2) sends 8192. The extra elements stand
    // before N and NUM, so that a NUM among them comes first.
    return fmt::format(R"(<CH FCHID="{}">{}<N>Channel</N><NUM>{}</NUM></CH>)", id * 4096, more, id);
}

std::string ListAnswer(std::string_view type, std::string_view version, std::string_view content) {
    return fmt::format(R"(<X_GET_CHANNEL_LIST_RESPONSE result="success" docver="3.0" type="{}" version="{}">{})"
                       R"(</X_GET_CHANNEL_LIST_RESPONSE>)",
                       type, version, content);
}

std::string SubscriptionsAnswer(std::initializer_list<uint32_t> ids) {
    std::string answer = R"(<X_GET_SUBSCRIBED_CHANNELS_RESPONSE result="success" docver="2.0">)";
    // The 7 sits in the low bits that aren't part of the id: 8199 still means channel 2.
    for (const uint32_t id : ids) answer += fmt::format(R"(<CH FCHID="{}"/>)", id * 4096 + 7);
    return answer + "</X_GET_SUBSCRIBED_CHANNELS_RESPONSE>";
}

std::string PeerServicesAnswer(std::string_view content) {
    return fmt::format(R"(<X_GET_PEER_SERVICE_LIST_RESPONSE result="success">{}</X_GET_PEER_SERVICE_LIST_RESPONSE>)",
                       content);
}

std::string PeerService(uint32_t ip, uint32_t port) {
    return fmt::format(R"(<PEER_SERVICE peer_service_id="1"><IP>{}</IP><PORT>{}</PORT></PEER_SERVICE>)", ip, port);
}

std::string AsUtf16Le(std::u16string_view text) {
    std::string bytes;
    // The low byte goes first and no byte order mark is added: U+1F600 becomes 3D D8 00 DE.
    for (const char16_t unit : text) bytes += {char(unit & 0xFF), char(unit >> 8)};
    return bytes;
}

CXmlDocument Parsed(std::string_view text) {
    CXmlDocument document;
    EXPECT_EQ(document.LoadBuffer(text), CXmlDocument::Result::Loaded) << text;
    return document;
}

ListResult Catalogue::Apply(const CXmlDocument& list) {
    return store.UpdateStaticInfo(list, state, {signedIn, live, subscriptions});
}

ListResult Catalogue::ApplyNext(std::string_view type, std::string_view content) {
    // The first list has version 3001, and each later one counts up even if the one before was
    // refused.
    return Apply(Parsed(ListAnswer(type, std::to_string(++lastVersion), content)));
}

std::string Catalogue::Tree() const {
    Memberships memberships;
    // This has to run before the loop, which compares against the memberships it collects. A
    // channel in no group gets an empty set there.
    const std::string groups = Contents(store, *store.FindGroup(kRootGroup), memberships);
    std::string text;
    for (uint32_t id = 1; id < 10; ++id) {
        if (store.GetChannel(id)) text += fmt::format(" {}", id);
        EXPECT_EQ(store.GetChannelGroups(id), memberships[id]) << "channel " << id;
    }
    text += groups;
    // Every item brought its own leading space, and the first is cut off. An empty text has none,
    // and substr(1) would throw.
    return text.empty() ? text : text.substr(1);
}

}  // namespace qel::channels
