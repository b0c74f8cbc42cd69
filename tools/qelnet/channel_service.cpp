/*
 * Answers a player's questions about channels from the fixed line-up, less the channels deleted
 * since the start. The constructor hooks two pages into the web server: one takes XML requests and
 * picks the answer by the request's opening element, the other returns a binary list of what is on
 * air. Answers that depend on changeable state are built for each request under one mutex, which
 * DeleteChannel and SetPeerServices take too, so a change shows from the next answer on.
 */
#include "tools/qelnet/channel_service.h"

#include <fmt/chrono.h>

#include "common/xml.h"
#include "platform/os/bytes.h"
#include "tools/qelnet/lineup.h"

namespace qel::qelnet {
namespace {

constexpr uint32_t kLiveAnswerType = 2;
constexpr uint32_t kLiveHeaderSize = 8;
// A live record's quality and status.
constexpr uint8_t kFullQuality = 100;
constexpr uint8_t kNoQuality = 0;
constexpr uint8_t kOnAir = 1;
constexpr uint8_t kOffAir = 0;

// A stream channel is listed under its plain id, a peer-to-peer one under its swarm id: channel
// 103 gets CHID 103, while channel 101 gets FCHID 413696, which is 101 << 12.
std::string ChannelElement(const Channel& channel) {
    return fmt::format(R"(<{0} {1}="{2}" AF="{3}"><N>{4}</N><NUM>{5}</NUM><T>{6}</T><PL>en</PL></{0}>)",
                       channel.isStream ? "CHS" : "CH", channel.isStream ? "CHID" : "FCHID",
                       channel.isStream ? channel.id : StreamIdOf(channel.id), channel.adFlag, XmlEscape(channel.name),
                       channel.number, channel.needsSubscription ? "S" : "F");
}

// Groups name their members by plain id, even where ChannelElement wrote the swarm id. A deleted
// channel drops out of its groups, but the groups themselves stay, even when empty. News is nested
// in the free group, so the main channel appears twice.
std::string GroupElements(const std::set<uint32_t>& channels) {
    const auto member = [&](uint32_t id) { return channels.contains(id) ? fmt::format("<GC>{}</GC>", id) : ""; };
    const auto group = [](uint32_t id, std::string_view name, const std::string& content) {
        return fmt::format(R"(<G ID="{}" N="{}">{}</G>)", id, XmlEscape(name), content);
    };
    const std::string news = group(kNewsGroup, "News & Talk", member(kMainChannel) + member(kStreamChannel));
    return group(kFreeGroup, "Free", member(kMainChannel) + member(kAdFreeChannel) + member(kOffAirChannel) + news) +
           group(kPremiumGroup, "Premium", member(kLockedChannel));
}

// Whoever signs in is a subscriber.
std::string Subscriptions() {
    // Doesn't look at m_channels, so the locked channel stays subscribed even after its deletion.
    return fmt::format(R"(<X_GET_SUBSCRIBED_CHANNELS_RESPONSE result="success" docver="2.0"><CH FCHID="{}"/>)"
                       R"(</X_GET_SUBSCRIBED_CHANNELS_RESPONSE>)",
                       StreamIdOf(kLockedChannel));
}

}  // namespace

ChannelService::ChannelService(WebServer& web, const Options& options)
    : m_lastChange(SystemClock().WallSeconds()), m_brokers{{options.address, options.brokerPort}} {
    for (const Channel& channel : kLineup) m_channels.insert(channel.id);
    web.Add(kChannelListPath, [this](const WebRequest& request) { return AnswerXml(request.Field("xmltext")); });
    web.Add(kLiveListPath, [this](const WebRequest& /*request*/) {
        // Counted before LiveList takes the lock, so the count tells of requests that have come
        // in, not of answers sent.
        ++m_liveRequestCount;
        return WebAnswer{LiveList(), "application/octet-stream"};
    });
}

void ChannelService::DeleteChannel(uint32_t id) {
    const std::scoped_lock lock(m_mutex);
    m_channels.erase(id);
    // Versions have whole seconds, so two deletions within one second need the + 1s: with clock
    // and last change both at 1000, the first gives 1001 and the second 1002.
    m_lastChange = std::max(SystemClock().WallSeconds(), m_lastChange + 1s);  // a player takes only a later version
}

void ChannelService::SetPeerServices(std::vector<Endpoint> brokers) {
    const std::scoped_lock lock(m_mutex);
    m_brokers = std::move(brokers);
}

WebAnswer ChannelService::AnswerXml(std::string_view request) const {
    // The space that ends each prefix makes the element's name match whole; a longer name with the
    // same start falls through to status 400.
    if (request.starts_with("<X_GET_CHANNEL_LIST ")) return {ChannelList()};
    if (request.starts_with("<X_GET_SUBSCRIBED_CHANNELS ")) return {Subscriptions()};
    if (request.starts_with("<X_GET_PEER_LIST ")) return {PeerServices()};
    return {.status = 400};
}

std::string ChannelService::ChannelList() const {
    // Held over the version, the channels and the groups, so that a deletion can't pair an old
    // version with a new list.
    const std::scoped_lock lock(m_mutex);
    std::string list =
        fmt::format(R"(<X_GET_CHANNEL_LIST_RESPONSE result="success" docver="3.0" type="full" version="{:%F %T}">)",
                    fmt::gmtime(m_lastChange.count()));
    for (const Channel& channel : kLineup) {
        if (m_channels.contains(channel.id)) list += ChannelElement(channel);
    }
    return list + GroupElements(m_channels) + "</X_GET_CHANNEL_LIST_RESPONSE>";
}

// A type byte and the answer's length in 24 bits, four unused bytes, then a record a channel.
std::string ChannelService::LiveList() const {
    const std::scoped_lock lock(m_mutex);
    ByteWriter records;
    for (const Channel& channel : kLineup) {
        if (!m_channels.contains(channel.id)) continue;
        const bool onAir = channel.isOnAir;
        records.U32(StreamIdOf(channel.id)).U8(onAir ? kFullQuality : kNoQuality).U8(onAir ? kOnAir : kOffAir);
    }
    // The length counts the header too. Five channels of 6 bytes each make 30 + 8 = 38, so the
    // first word is 0x02000026.
    const auto length = uint32_t(kLiveHeaderSize + records.Size());
    return std::string(AsText(ByteWriter().U32(kLiveAnswerType << 24 | length).U32(0).Append(records.View()).View()));
}

std::string ChannelService::PeerServices() const {
    const std::scoped_lock lock(m_mutex);
    std::string list = R"(<X_GET_PEER_SERVICE_LIST_RESPONSE result="success">)";
    for (size_t i = 0; i < m_brokers.size(); ++i) {
        list += fmt::format(R"(<PEER_SERVICE peer_service_id="{}"><IP>{}</IP><PORT>{}</PORT></PEER_SERVICE>)", i + 1,
                            m_brokers[i].address.value, m_brokers[i].port);
    }
    return list + "</X_GET_PEER_SERVICE_LIST_RESPONSE>";
}

}  // namespace qel::qelnet
