#include "engine/sptime/service_messages.h"

#include "platform/os/endpoint_bytes.h"

namespace qel::engine {
namespace {

constexpr uint16_t kMessageSize = 24;
constexpr size_t kHeaderSize = 12;
constexpr size_t kClientIdSize = 8;
constexpr uint8_t kHeaderVersion = 1;

ByteWriter StartMessage(std::string_view clientId, ServiceType type) {
    clientId = clientId.substr(0, kClientIdSize);
    ByteWriter out;
    out.U16(kMessageSize).Append(AsBytes(clientId)).Zeros(kClientIdSize - clientId.size());
    out.U8(kHeaderVersion).U8(uint8_t(type));
    return out;
}

}  // namespace

Bytes BuildTimeMessage(std::string_view clientId, const TimeMessage& message) {
    ByteWriter out = StartMessage(clientId, ServiceType::Time);
    return out.U32(message.requestSent).U32(message.requestArrived).U32(message.replySent).Take();
}

Bytes BuildAddressMessage(std::string_view clientId, const AddressMessage& message) {
    ByteWriter out = StartMessage(clientId, ServiceType::Address);
    WriteEndpoint(out, message.external);
    WriteEndpoint(out, message.internal);
    return out.Take();
}

std::optional<ServiceHeader> ParseServiceHeader(ByteView message) {
    ByteReader in(message);
    in.Skip(sizeof kMessageSize);
    const std::string_view clientId = AsText(in.Take(kClientIdSize));
    in.Skip(sizeof kHeaderVersion);
    const auto type = ServiceType(in.U8());
    if (!in.Ok()) return std::nullopt;
    return ServiceHeader{std::string(clientId), type};
}

std::optional<TimeMessage> ParseTimeMessage(ByteView message) {
    const auto header = ParseServiceHeader(message);
    ByteReader in(message);
    in.Skip(kHeaderSize);
    const TimeMessage times{in.U32(), in.U32(), in.U32()};
    if (!in.Ok() || header->type != ServiceType::Time) return std::nullopt;
    return times;
}

std::optional<AddressMessage> ParseAddressMessage(ByteView message) {
    ByteReader in(message);
    in.Skip(kHeaderSize);
    const AddressMessage addresses{.external = ReadEndpoint(in), .internal = ReadEndpoint(in)};
    if (!in.Ok()) return std::nullopt;
    return addresses;
}

}  // namespace qel::engine
