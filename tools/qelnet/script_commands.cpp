#include "tools/qelnet/script_commands.h"

#include <utility>

#include "platform/media/asf.h"
#include "platform/os/unicode.h"

namespace qel::qelnet {
namespace {

namespace asf = media::asf;

constexpr std::string_view kNoErrorCorrection{"\x00\x57\xFB\x20\x55\x5B\xCF\x11\xA8\xFD\x00\x80\x5F\x5C\x44\x2B",
                                              asf::kGuidSize};
constexpr size_t kStreamPropertiesSize = 78;

constexpr uint8_t kErrorCorrectionFlags = 0x82;  // two bytes of it follow
constexpr uint8_t kLengthTypeFlags = 0x10;       // one payload, and a padding length of 16 bits
constexpr uint8_t kPropertyFlags = 0x5D;         // the offset into the media object has 32 bits, the other fields 8
constexpr size_t kPacketOverhead = 28;

Bytes CommandStreamProperties(uint8_t stream) {
    ByteWriter out(std::endian::little);
    out.Append(AsBytes(asf::kStreamPropertiesObject)).U64(kStreamPropertiesSize);
    out.Append(AsBytes(asf::kCommandMedia)).Append(AsBytes(kNoErrorCorrection));
    out.U64(0).U32(0).U32(0);  // no time offset, no type data, no error correction data
    return out.U16(stream).U32(0).Take();
}

Bytes CommandBytes(std::string_view type, std::string_view text) {
    ByteWriter out(std::endian::little);
    for (const std::string_view part : {type, text}) {
        for (const char16_t unit : NarrowToWide(part)) out.U16(unit);
        out.U16(0);
    }
    return out.Take();
}

}  // namespace

std::optional<Bytes> AddCommandStream(ByteView header) {
    const auto facts = asf::ParseHeader(header);
    if (!facts || facts->highestStream == asf::kStreamNumberMask) return std::nullopt;

    ByteReader in(header, std::endian::little);
    ByteWriter out(std::endian::little);
    out.Append(in.Take(asf::kGuidSize));
    const uint64_t size = in.U64();
    const uint32_t objectCount = in.U32();
    out.U64(size + kStreamPropertiesSize).U32(objectCount + 1).Append(in.Take(size - in.Position()));
    return out.Append(CommandStreamProperties(facts->highestStream + 1)).Append(in.Rest()).Take();
}

std::optional<Bytes> MakeEventPacket(ByteView header, ByteView previousPacket, std::string_view name, uint32_t count) {
    const auto facts = asf::ParseHeader(header);
    const auto previous = asf::ParsePacket(previousPacket);
    if (!facts || !facts->commandStream || !previous) return std::nullopt;
    const Bytes command = CommandBytes("EVENT", name);
    const int64_t padding = int64_t(facts->packetSize) - int64_t(kPacketOverhead + command.size());
    if (!std::in_range<uint16_t>(padding)) return std::nullopt;

    ByteWriter out(std::endian::little);
    out.U8(kErrorCorrectionFlags).U16(0).U8(kLengthTypeFlags).U8(kPropertyFlags).U16(padding);
    out.U32(previous->sendTime.count()).U16(0);
    // Not marked as a key frame: a viewer would take it for a place where the picture can start.
    out.U8(*facts->commandStream).U8(uint8_t(count + 1)).U32(0);
    out.U8(asf::kReplicatedDataSize).U32(command.size()).U32((previous->sendTime + facts->preroll).count());
    return out.Append(command).Zeros(padding).Take();
}

}  // namespace qel::qelnet
