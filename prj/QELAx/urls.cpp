/*
 * Formats the query strings and ids with which the control addresses the local server and the
 * remote services. TargetingQuery is shared by the three ad and playlist URLs and ViewingId by the
 * two ids, so a change to either helper reaches all of its users. Text from the audience and the
 * stream is query-encoded on its way in, while a track id is enciphered to hex and needs no
 * encoding.
 */
#include "prj/QELAx/urls.h"

#include <fmt/core.h>

#include "common/cipher.h"
#include "localserver/query.h"
#include "platform/os/hex.h"
#include "platform/os/local_time.h"
#include "platform/os/text.h"
#include "platform/os/unicode.h"

namespace qel::control {
namespace {

using localserver::EncodeQueryValue;

constexpr int kApplicationType = 2;  // a player in a web page
constexpr uint32_t kAnonymousUser = 0;
constexpr uint16_t kDefaultPlayerPort = 8901;
constexpr size_t kMaxLanguageBytes = 32;

std::string TargetingQuery(const Audience& audience) {
    std::string groups;
    // Ids print as signed numbers, each with its semicolon: {7, 0xFFFFFFFF} gives "7;-1;", and no
    // groups leave gid empty.
    for (const uint32_t group : audience.groups) groups += fmt::format("{};", int32_t(group));
    std::u16string_view wideLanguage = audience.language;
    std::string language;
    Utf16ToUtf8(wideLanguage, language, kMaxLanguageBytes);
    return fmt::format("cid={}&gid={}&lang={}&at={}", audience.channel, groups, EncodeQueryValue(language),
                       kApplicationType);
}

std::string ViewingId(const CPeerIdStore::Id& peer, int32_t channel) {
    return fmt::format("1/{}/{:x}/{}/{}", BytesToLowerHex(peer), kAnonymousUser, channel, kBuildNumber);
}

}  // namespace

std::optional<LocalStream> LocalStream::Parse(std::string_view text) {
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    // The port may be left out: "8901/a/b" gives 8901 and "a/b", and "/a" gives the default port
    // and "a". Only the first slash splits, and the path loses it.
    return LocalStream{slash == 0 ? kDefaultPlayerPort : uint16_t(LeadingInt(text)),
                       std::string(text.substr(slash + 1))};
}

std::string LocalStream::DirectUrl() const {
    return fmt::format("http://127.0.0.1:{}", port);
}

std::string StartAdUrl(uint16_t serverPort, const Audience& audience, bool withAds) {
    // {:d} prints the flag as 0 or 1 rather than as false or true.
    return fmt::format("http://127.0.0.1:{}/getstartco?af={:d}&{}", serverPort, withAds, TargetingQuery(audience));
}

// The page must already hold a query, because everything here is appended with '&'.
std::string StartAdPageUrl(std::string_view page, const Audience& audience) {
    return fmt::format("{}&loc={}&rpt={}&{}", page, EncodeQueryValue(audience.trackingPage),
                       EncodeQueryValue(audience.contentId), TargetingQuery(audience));
}

std::string MainPlaylistUrl(uint16_t serverPort, const LocalStream& stream, const Audience& audience, bool withAds) {
    return fmt::format("http://127.0.0.1:{}/main.asx?url={}&af={:d}&port={}&{}&rpt={}&loc={}", serverPort,
                       EncodeQueryValue(stream.path), withAds, stream.port, TargetingQuery(audience),
                       EncodeQueryValue(audience.contentId), EncodeQueryValue(audience.trackingPage));
}

std::string BuildContentId(const CPeerIdStore::Id& peer, int32_t channel) {
    return fmt::format("{}/{}", ViewingId(peer, channel), kApplicationType);
}

// The stream service reads the month as counted from 0.
std::string BuildTrackId(const CPeerIdStore::Id& peer, int32_t channel, std::chrono::seconds now) {
    const std::tm local = LocalTime(now);
    const std::chrono::minutes zone = StandardZoneOffset(now);
    // March 5, 14:07 at UTC+8 ends in "02-05 14:07 +8/1/1". The division keeps whole hours, so an
    // offset of 330 minutes prints as +5.
    return fmt::format("{}/{:02}-{:02} {:02}:{:02} {}{}/1/1", ViewingId(peer, channel), local.tm_mon, local.tm_mday,
                       local.tm_hour, local.tm_min, zone < 0min ? '-' : '+', abs(zone) / 1h);
}

std::string BuildTrackUrl(const ServiceAddressInfo& server, int32_t channel, TrackMode mode, std::string_view trackId,
                          const CipherKey& key) {
    const std::string content = EncipherToHex(key, trackId);
    if (content.empty()) return {};
    // Nothing is put between path and channel, so a path "/t/" and channel 5 give
    // "/t/5.asx?content=..." for a playlist and "/t/?c=5&content=..." otherwise.
    return mode == TrackMode::Playlist
               ? fmt::format("http://{}{}{}.asx?content={}", server.host, server.path, channel, content)
               : fmt::format("http://{}{}?c={}&content={}", server.host, server.path, channel, content);
}

std::string MessagePageUrl(const ServiceAddressInfo& server, int32_t channel) {
    return fmt::format("http://{}{}/channel?c={}", server.host, server.path, channel);
}

}  // namespace qel::control
