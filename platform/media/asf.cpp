/*
 * Reads the header object and the data packets of an ASF stream. ParseHeader() walks the objects
 * nested in the header and takes facts from the file and stream properties. ParsePacket() decodes
 * a packet's fields, whose widths vary with its flags, and leaves each payload to ReadPayload().
 * Fields are read in stream order without a check on each; Ok() is asked afterwards, and a failure
 * gives nullopt.
 */
#include "platform/media/asf.h"

namespace qel::media::asf {
namespace {

constexpr size_t kHeaderCountsSize = 6;        // the number of objects and two reserved bytes
constexpr size_t kPrerollOffset = 56;          // in the body of the file properties
constexpr size_t kStreamNumberDistance = 32;   // from the end of a stream's type to its number
constexpr uint8_t kHasErrorCorrection = 0x80;  // in the first byte of a packet
constexpr uint8_t kErrorCorrectionSizeMask = 0x0F;
constexpr uint8_t kMultiplePayloads = 0x01;  // in the length type flags
constexpr uint8_t kPayloadCountMask = 0x3F;
constexpr uint32_t kCompressedPayload = 1;  // as the size of the replicated data

// Where the two bits lie that give a field's width.
enum class WidthBits {
    Sequence = 1,  // in the length type flags
    Padding = 3,
    PacketLength = 5,
    ReplicatedSize = 0,  // in the property flags
    ObjectOffset = 2,
    ObjectNumber = 4,
    PayloadSize = 6,  // in the payload flags
};

// The two bits choose between no field, one, two or four bytes. For Padding, flags of 0x08 shifted
// by 3 give 1, so one byte is read. An absent field counts as 0.
uint32_t ReadField(ByteReader& in, uint8_t flags, WidthBits bits) {
    switch ((flags >> int(bits)) & 3) {
        case 1: return in.U8();
        case 2: return in.U16();
        case 3: return in.U32();
        default: return 0;
    }
}

void ReadFileProperties(ByteReader& in, Header& header) {
    in.Skip(kPrerollOffset);
    header.preroll = Milliseconds(uint32_t(in.U64()));
    in.U32();  // flags
    header.packetSize = in.U32();
}

void ReadStreamProperties(ByteReader& in, Header& header) {
    const bool carriesCommands = AsText(in.Take(kGuidSize)) == kCommandMedia;
    in.Skip(kStreamNumberDistance);
    // The number is in the low seven bits: 0x8003 gives stream 3.
    const uint8_t stream = in.U16() & kStreamNumberMask;
    header.highestStream = std::max(header.highestStream, stream);
    if (carriesCommands) header.commandStream = stream;
}

// Without payload flags the payload is the packet's only one, and takes the rest.
Payload ReadPayload(ByteReader& in, uint8_t propertyFlags, std::optional<uint8_t> payloadFlags) {
    Payload payload{.stream = uint8_t(in.U8() & kStreamNumberMask)};
    // The value isn't needed, but reading it moves on to the offset.
    ReadField(in, propertyFlags, WidthBits::ObjectNumber);
    const uint32_t offset = ReadField(in, propertyFlags, WidthBits::ObjectOffset);
    const uint32_t replicatedSize = ReadField(in, propertyFlags, WidthBits::ReplicatedSize);
    ByteReader replicated(in.Take(replicatedSize), std::endian::little);
    payload.data = payloadFlags ? in.Take(ReadField(in, *payloadFlags, WidthBits::PayloadSize)) : in.Rest();

    const uint32_t objectSize = replicated.U32();
    // A compressed payload has a single byte of replicated data, so no time fits there, and the
    // offset field holds the time instead. Reading the object size has then already failed, so
    // such a payload never counts as a whole object.
    payload.presentationTime = Milliseconds(replicatedSize == kCompressedPayload ? offset : replicated.U32());
    // An object of 100 bytes is whole with offset 0 and 100 bytes of data. With 60 it is a
    // fragment.
    payload.isWholeObject = replicated.Ok() && offset == 0 && objectSize <= payload.data.size();
    return payload;
}

}  // namespace

std::optional<uint64_t> HeaderObjectSize(ByteView start) {
    ByteReader in(start, std::endian::little);
    const bool isHeader = AsText(in.Take(kGuidSize)) == kHeaderObject;
    const uint64_t size = in.U64();
    if (!isHeader || size < kObjectHeadSize + kHeaderCountsSize) return std::nullopt;
    return size;
}

std::optional<Header> ParseHeader(ByteView bytes) {
    const auto size = HeaderObjectSize(bytes);
    if (!size || *size > bytes.size()) return std::nullopt;
    // The nested objects start at byte 30, after the head of 24 bytes and the counts of 6.
    ByteReader objects(bytes.first(*size).subspan(kObjectHeadSize + kHeaderCountsSize), std::endian::little);
    Header header;
    while (objects.Remaining() > 0) {
        const std::string_view kind = AsText(objects.Take(kGuidSize));
        // An object's size includes its own head, which is taken off here. Objects of other kinds
        // are passed over by the same step.
        ByteReader body(objects.Take(objects.U64() - kObjectHeadSize), std::endian::little);
        if (kind == kFilePropertiesObject) ReadFileProperties(body, header);
        if (kind == kStreamPropertiesObject) ReadStreamProperties(body, header);
        if (!body.Ok()) return std::nullopt;
    }
    // The packet size is still 0 when no file properties were found.
    if (!objects.Ok() || header.packetSize == 0) return std::nullopt;
    return header;
}

std::optional<Packet> ParsePacket(ByteView bytes) {
    ByteReader in(bytes, std::endian::little);
    uint8_t lengthFlags = in.U8();
    if (lengthFlags & kHasErrorCorrection) {
        // The low four bits count the bytes to skip: after 0x82 two are passed over, and the next
        // byte holds the real length flags.
        in.Skip(lengthFlags & kErrorCorrectionSizeMask);
        lengthFlags = in.U8();
    }
    const uint8_t propertyFlags = in.U8();
    ReadField(in, lengthFlags, WidthBits::PacketLength);
    ReadField(in, lengthFlags, WidthBits::Sequence);
    const uint32_t padding = ReadField(in, lengthFlags, WidthBits::Padding);
    Packet packet{.sendTime = Milliseconds(in.U32())};
    in.U16();  // duration

    // Padding lies at the packet's end and must go first, as a single payload takes all that is
    // left. With 100 bytes remaining and 20 of padding, the payloads share 80.
    ByteReader body(in.Take(in.Remaining() - padding), std::endian::little);
    const auto payloadFlags = (lengthFlags & kMultiplePayloads) ? std::optional(body.U8()) : std::nullopt;
    // The low six bits are the count and the top two the width of the size fields: 0x83 means
    // three payloads with two-byte sizes.
    for (int left = payloadFlags ? *payloadFlags & kPayloadCountMask : 1; left > 0; --left) {
        packet.payloads.push_back(ReadPayload(body, propertyFlags, payloadFlags));
    }
    if (!in.Ok() || !body.Ok()) return std::nullopt;
    return packet;
}

}  // namespace qel::media::asf
