// As much of the ASF container as script commands need: the facts of the header and the payloads of a data packet.
// Pure functions.
#pragma once

#include <optional>

#include "platform/os/bytes.h"
#include "platform/os/clock.h"

namespace qel::media::asf {

// GUIDs, in the byte order of the stream.
inline constexpr size_t kGuidSize = 16;
inline constexpr std::string_view kHeaderObject{"\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C",
                                                kGuidSize};
inline constexpr std::string_view kFilePropertiesObject{
    "\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65", kGuidSize};
inline constexpr std::string_view kStreamPropertiesObject{
    "\x91\x07\xDC\xB7\xB7\xA9\xCF\x11\x8E\xE6\x00\xC0\x0C\x20\x53\x65", kGuidSize};
inline constexpr std::string_view kCommandMedia{"\xC0\xCF\xDA\x59\xE6\x59\xD0\x11\xA3\xAC\x00\xA0\xC9\x03\x48\xF6",
                                                kGuidSize};

inline constexpr size_t kObjectHeadSize = 24;      // GUID and size
inline constexpr size_t kDataObjectHeadSize = 50;  // stands between the header object and the first packet
inline constexpr uint8_t kStreamNumberMask = 0x7F;
inline constexpr uint8_t kReplicatedDataSize = 8;  // the media object's size and its presentation time

struct Header {
    uint32_t packetSize = 0;
    Milliseconds preroll{};  // by which presentation times are ahead of send times
    uint8_t highestStream = 0;
    std::optional<uint8_t> commandStream;
};

struct Payload {
    uint8_t stream = 0;
    Milliseconds presentationTime{};
    bool isWholeObject = false;
    ByteView data;
};

struct Packet {
    Milliseconds sendTime{};
    std::vector<Payload> payloads;
};

// The size of the header object that `start` is the beginning of. It takes kObjectHeadSize bytes to tell.
std::optional<uint64_t> HeaderObjectSize(ByteView start);

// `bytes` begin with the whole header object.
std::optional<Header> ParseHeader(ByteView bytes);

// The payloads point into `bytes`.
std::optional<Packet> ParsePacket(ByteView bytes);

}  // namespace qel::media::asf
