#include "engine/framing/asf.h"

namespace qel::engine::asf {
namespace {

using namespace std::string_view_literals;

constexpr auto kFilePropertiesId = "\xA1\xDC\xAB\x8C\x47\xA9"sv;  // the front of the object's GUID
constexpr size_t kPacketSizeOffset = 92;

constexpr auto kPacketMark = "\x82\0\0"sv;  // two bytes of error correction data, both zero
constexpr size_t kPropertyFlagsOffset = 4;
constexpr std::byte kLowestPropertyFlags{0x55};
constexpr std::byte kHighestPropertyFlags{0x5E};
constexpr size_t kShortestPacket = 9;
constexpr size_t kShortestStart = 17;
constexpr int kCandidatesToFollow = 3;

constexpr uint8_t kErrorCorrectionPresent = 0x80;
constexpr uint8_t kErrorCorrectionLengthMask = 0x0F;
constexpr uint8_t kMultiplePayloads = 0x01;
constexpr uint8_t kPayloadCountMask = 0x3F;
constexpr uint8_t kKeyFrame = 0x80;

// Two bits of a flags byte give the width of a field.
enum class Width { Absent, Byte, Word, DoubleWord };

struct WidthBits {
    int shift;
    Width In(uint8_t flags) const { return Width((flags >> shift) & 3); }
};

// In the length type flags:
constexpr WidthBits kSequence{1};
constexpr WidthBits kPaddingLength{3};
constexpr WidthBits kPacketLength{5};
// In the property flags:
constexpr WidthBits kReplicatedLength{0};
constexpr WidthBits kObjectOffset{2};
constexpr WidthBits kObjectNumber{4};
constexpr WidthBits kStreamNumber{6};
// In the payload flags:
constexpr WidthBits kPayloadLength{6};

uint32_t ReadField(ByteReader& in, Width width) {
    switch (width) {
        case Width::Byte: return in.U8();
        case Width::Word: return in.U16();
        case Width::DoubleWord: return in.U32();
        case Width::Absent: break;
    }
    return 0;
}

struct PacketHead {
    uint8_t lengthTypeFlags = 0;
    uint8_t propertyFlags = 0;
    std::optional<uint32_t> packetLength;
    uint32_t sendTime = 0;
};

// Reads up to and including the send time.
PacketHead ReadPacketHead(ByteReader& in) {
    PacketHead head{.lengthTypeFlags = in.U8()};
    if ((head.lengthTypeFlags & kErrorCorrectionPresent) != 0) {
        in.Skip(head.lengthTypeFlags & kErrorCorrectionLengthMask);
        head.lengthTypeFlags = in.U8();
    }
    head.propertyFlags = in.U8();
    if (const Width width = kPacketLength.In(head.lengthTypeFlags); width != Width::Absent) {
        head.packetLength = ReadField(in, width);
    }
    ReadField(in, kSequence.In(head.lengthTypeFlags));
    ReadField(in, kPaddingLength.In(head.lengthTypeFlags));
    head.sendTime = in.U32();
    return head;
}

PacketKind SearchPayloads(ByteReader& in, const PacketHead& head) {
    const uint8_t payloadFlags = (head.lengthTypeFlags & kMultiplePayloads) != 0 ? in.U8() : 1;
    const int count = payloadFlags & kPayloadCountMask;
    if (in.Remaining() == 0) return PacketKind::Overrun;

    for (int index = 0; index < count; ++index) {
        if (in.Remaining() == 0) return PacketKind::PayloadsMissing;
        if (kStreamNumber.In(head.propertyFlags) == Width::Absent) return PacketKind::NoStreamNumber;
        const uint32_t stream = ReadField(in, kStreamNumber.In(head.propertyFlags));
        ReadField(in, kObjectNumber.In(head.propertyFlags));
        const uint32_t objectOffset = ReadField(in, kObjectOffset.In(head.propertyFlags));
        if (!in.Ok()) return PacketKind::Overrun;
        if ((stream & kKeyFrame) != 0 && objectOffset == 0) return PacketKind::KeyFrameStart;

        in.Skip(ReadField(in, kReplicatedLength.In(head.propertyFlags)));
        if (count > 1 && kPayloadLength.In(payloadFlags) == Width::Absent) return PacketKind::NoPayloadLengths;
        in.Skip(ReadField(in, kPayloadLength.In(payloadFlags)));
        if (!in.Ok()) return PacketKind::Overrun;
    }
    return PacketKind::Ordinary;
}

bool LooksLikePacket(ByteView bytes) {
    return HasPacketMark(bytes) && bytes.size() > kPropertyFlagsOffset &&
           bytes[kPropertyFlagsOffset] >= kLowestPropertyFlags && bytes[kPropertyFlagsOffset] <= kHighestPropertyFlags;
}

std::optional<size_t> FindMark(ByteView bytes, size_t from) {
    const size_t position = AsText(bytes).find(kPacketMark, from);
    return position == std::string_view::npos ? std::nullopt : std::optional(position);
}

struct KeyFrameSearch {
    enum class Outcome { Found, OutOfBytes, WrongTrack };

    bool Accepts(const PacketInfo& packet) const {
        return packet.kind == PacketKind::KeyFrameStart && packet.sendTime >= lowestSendTime;
    }

    // Takes packet after packet, and leaves `position` at the one that ended the walk.
    Outcome Follow(size_t& position) const {
        for (; bytes.size() - position >= packetSize; position += packetSize) {
            const PacketInfo packet = ParsePacket(bytes.subspan(position, packetSize));
            if (Accepts(packet)) return Outcome::Found;
            if (packet.kind != PacketKind::Ordinary && packet.kind != PacketKind::OtherLength) {
                return Outcome::WrongTrack;
            }
        }
        return Outcome::OutOfBytes;
    }

    // A mark with another one exactly a packet later is hardly chance.
    std::optional<size_t> FindBetweenMarks() const {
        for (auto mark = FindMark(bytes, 0); mark && bytes.size() - *mark >= packetSize;
             mark = FindMark(bytes, *mark + 1)) {
            const ByteView rest = bytes.subspan(*mark);
            if (HasPacketMark(rest.subspan(packetSize)) && Accepts(ParsePacket(rest.first(packetSize)))) return mark;
        }
        return std::nullopt;
    }

    ByteView bytes;
    size_t packetSize;
    uint32_t lowestSendTime;
};

}  // namespace

std::optional<size_t> MaxPacketSize(ByteView header) {
    const size_t object = AsText(header).find(kFilePropertiesId);
    if (object == std::string_view::npos) return std::nullopt;
    ByteReader in(header, std::endian::little);
    in.Skip(object + kPacketSizeOffset);
    const size_t size = in.U32();
    return size >= kShortestPacket ? std::optional(size) : std::nullopt;
}

bool HasPacketMark(ByteView bytes) {
    return AsText(bytes).starts_with(kPacketMark);
}

std::optional<size_t> FindPacketStart(ByteView bytes) {
    for (auto mark = FindMark(bytes, 0); mark && bytes.size() - *mark >= kShortestStart;
         mark = FindMark(bytes, *mark + 1)) {
        if (LooksLikePacket(bytes.subspan(*mark))) return mark;
    }
    return std::nullopt;
}

std::optional<uint32_t> SendTime(ByteView packet) {
    ByteReader in(packet, std::endian::little);
    const PacketHead head = ReadPacketHead(in);
    return in.Ok() && LooksLikePacket(packet) ? std::optional(head.sendTime) : std::nullopt;
}

PacketInfo ParsePacket(ByteView packet) {
    if (packet.size() < kShortestPacket) return {PacketKind::Ordinary};
    ByteReader in(packet, std::endian::little);
    const PacketHead head = ReadPacketHead(in);
    if (!in.Ok()) return {PacketKind::Overrun};
    if (head.packetLength && *head.packetLength != packet.size()) return {PacketKind::OtherLength};
    in.U16();  // the duration
    return {SearchPayloads(in, head), head.sendTime};
}

std::optional<size_t> FindKeyFramePacket(ByteView bytes, size_t packetSize, uint32_t lowestSendTime) {
    if (packetSize == 0) return std::nullopt;
    const KeyFrameSearch search{bytes, packetSize, lowestSendTime};
    auto candidate = FindMark(bytes, 0);
    for (int tried = 0; candidate && tried < kCandidatesToFollow; ++tried) {
        size_t position = *candidate;
        const KeyFrameSearch::Outcome outcome = search.Follow(position);
        if (outcome == KeyFrameSearch::Outcome::Found) return position;
        if (outcome == KeyFrameSearch::Outcome::OutOfBytes) return std::nullopt;
        candidate = FindMark(bytes, *candidate + 1);
    }
    return search.FindBetweenMarks();
}

}  // namespace qel::engine::asf
