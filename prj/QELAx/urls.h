// The URLs that tie the control to the local media server and to the operator's services, and the ids in them.
#pragma once

#include <set>

#include "common/peer_id_store.h"
#include "common/service_address.h"

namespace qel::control {

inline constexpr int32_t kBuildNumber = 970;

// Who watches what: the local media server chooses ads by it, and reports them with it.
struct Audience {
    int32_t channel = 0;
    std::set<uint32_t> groups;
    std::u16string language;
    std::string contentId;
    std::string trackingPage;  // host and path
};

// Where the engine serves the stream.
struct LocalStream {
    uint16_t port = 0;
    std::string path;

    // From the engine's "8901/path"; none without the slash.
    static std::optional<LocalStream> Parse(std::string_view text);
    std::string DirectUrl() const;
};

std::string StartAdUrl(uint16_t serverPort, const Audience& audience, bool withAds);
std::string StartAdPageUrl(std::string_view page, const Audience& audience);
std::string MainPlaylistUrl(uint16_t serverPort, const LocalStream& stream, const Audience& audience, bool withAds);

std::string BuildContentId(const CPeerIdStore::Id& peer, int32_t channel);
std::string BuildTrackId(const CPeerIdStore::Id& peer, int32_t channel, std::chrono::seconds now);

enum class TrackMode { StopNotice = 0, Playlist = 1 };

// These services' URLs name no port. The first is empty when the track id can't be enciphered.
std::string BuildTrackUrl(const ServiceAddressInfo& server, int32_t channel, TrackMode mode, std::string_view trackId,
                          const CipherKey& key);
std::string MessagePageUrl(const ServiceAddressInfo& server, int32_t channel);

}  // namespace qel::control
