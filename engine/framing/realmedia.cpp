#include "engine/framing/realmedia.h"

namespace qel::engine::realmedia {
namespace {

using namespace std::string_view_literals;

constexpr auto kPropertiesChunk = "PROP"sv;
constexpr size_t kMaxPacketSizeOffset = 18;
constexpr auto kObjectVersion = "\0\0"sv;
constexpr uint16_t kLastStream = 1;

// Follows the headers from `position`, and tells `pass` of each packet that it steps over; `pass` may refuse it. A
// header that is cut off by the end of the bytes says nothing against those before it.
template <typename Pass>
bool FollowChain(ByteView bytes, size_t position, uint32_t maxPacketSize, Pass pass) {
    uint32_t lowest = 0;
    do {
        const auto header = ParsePacketHeader(bytes.subspan(position), maxPacketSize);
        if (!header || header->timestamp < lowest || !pass(position)) return false;
        lowest = header->timestamp;
        position += header->length;
    } while (position + kPacketHeaderSize <= bytes.size());
    return true;
}

}  // namespace

std::optional<size_t> FindMaxPacketSize(ByteView header) {
    const size_t chunk = AsText(header).find(kPropertiesChunk);
    if (chunk == std::string_view::npos || header.size() - chunk < kMaxPacketSizeOffset + sizeof(uint32_t)) {
        return std::nullopt;
    }
    return chunk + kMaxPacketSizeOffset;
}

std::optional<uint32_t> MaxPacketSize(ByteView header) {
    const auto field = FindMaxPacketSize(header);
    return field ? std::optional(ByteReader(header.subspan(*field)).U32()) : std::nullopt;
}

std::optional<PacketHeader> ParsePacketHeader(ByteView bytes, uint32_t maxPacketSize) {
    ByteReader in(bytes);
    const uint16_t version = in.U16();
    const uint16_t length = in.U16();
    const uint16_t stream = in.U16();
    const uint32_t timestamp = in.U32();
    const uint8_t group = in.U8();
    in.U8();  // the flags

    const uint64_t longest = uint64_t(maxPacketSize) + maxPacketSize / 4;
    if (!in.Ok() || version != 0 || stream > kLastStream || group != 0 || length == 0 || length > longest) {
        return std::nullopt;
    }
    return PacketHeader{length, timestamp};
}

bool BeginsWithPackets(ByteView bytes, uint32_t maxPacketSize) {
    return FollowChain(bytes, 0, maxPacketSize, [](size_t) { return true; });
}

std::optional<size_t> FindPacketStart(ByteView bytes, uint32_t maxPacketSize) {
    // A chain that runs into a broken one is broken too. Without this note, crafted bytes would take quadratic time.
    std::vector<bool> followed(bytes.size());
    const auto isNew = [&](size_t position) {
        if (followed[position]) return false;
        followed[position] = true;
        return true;
    };
    const std::string_view text = AsText(bytes);
    for (size_t at = text.find(kObjectVersion); at != std::string_view::npos; at = text.find(kObjectVersion, at + 1)) {
        if (FollowChain(bytes, at, maxPacketSize, isNew)) return at;
    }
    return std::nullopt;
}

}  // namespace qel::engine::realmedia
