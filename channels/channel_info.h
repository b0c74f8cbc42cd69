// What the catalogue knows of one channel. A published record never changes: the store replaces it with a new one, so
// any thread may keep and read a ChannelRef for as long as it likes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qel::channels {

enum class ChannelKind : uint16_t {
    PeerToPeer = 0,  // the engine fetches it from a swarm
    Stream = 1,      // the media player takes it from the stream service
};

// The fields in which two records differ.
using ChangeMask = int32_t;

namespace changed {
inline constexpr ChangeMask kNumber = 2;
inline constexpr ChangeMask kName = 4;
inline constexpr ChangeMask kDescription = 8;
inline constexpr ChangeMask kLocked = 16;
inline constexpr ChangeMask kSubscription = 32;
inline constexpr ChangeMask kQuality = 64;  // in live events only
inline constexpr ChangeMask kB = 128;
inline constexpr ChangeMask kAdFlag = 256;
inline constexpr ChangeMask kStatus = 512;  // in live events only
inline constexpr ChangeMask kC = 1024;
inline constexpr ChangeMask kKind = 2048;
inline constexpr ChangeMask kLanguage = 4096;
}  // namespace changed

inline constexpr uint32_t kStatusOffAir = 0;
inline constexpr uint32_t kStatusOnAir = 1;

// The bits of a channel's ad flag.
inline constexpr int32_t kAdFlagStartAd = 1;
inline constexpr int32_t kAdFlagAdBreaks = 2;

struct ChannelInfo {
    uint32_t id = 0;
    uint32_t number = 0;  // what a viewer knows the channel by; two channels may share one
    std::u16string name;
    std::u16string description;
    bool locked = false;        // the user may not watch it
    bool subscription = false;  // it is for subscribers only
    uint16_t quality = 0;
    uint16_t b = 0;  // the list's B and C are kept, and mean nothing to the player
    int32_t adFlag = kAdFlagStartAd;
    uint32_t status = kStatusOnAir;
    std::u16string c;
    ChannelKind kind = ChannelKind::PeerToPeer;
    std::u16string language = u"en";

    // Both leave out quality and status, which belong to the live state and not to the list.
    static ChangeMask Diff(const ChannelInfo& before, const ChannelInfo& after);
    static void Apply(ChannelInfo& target, const ChannelInfo& source, ChangeMask mask);

    bool operator==(const ChannelInfo&) const = default;
};

using ChannelRef = std::shared_ptr<const ChannelInfo>;

struct ChannelLiveInfo {
    uint32_t id = 0;
    uint8_t quality = 0;
    uint8_t status = 0;

    bool operator==(const ChannelLiveInfo&) const = default;
};

// What a swarm knows a channel by. The service writes it as one number, the FCHID: the channel id followed by three
// hexadecimal digits.
struct ChannelStreamAddress {
    static constexpr int kChannelShift = 12;

    uint64_t fchid = 0;

    uint32_t ChannelId() const { return uint32_t(fchid >> kChannelShift); }
    // The channel id and the three digits, as in "1234.1.0.3".
    std::string ToString() const;
};

}  // namespace qel::channels
