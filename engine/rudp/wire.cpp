#include "engine/rudp/wire.h"

#include "platform/os/endpoint_bytes.h"

namespace qel::engine::rudp {
namespace {

constexpr size_t kFlagsAndCountOffset = 2;

Greeting ReadGreeting(ByteReader& in) {
    return {in.U16(), in.U16(), in.U32(), in.U32(), in.U64(), in.U32(), in.U32(), in.U32()};
}

Meeting ReadMeeting(ByteReader& in) {
    return {ReadGreeting(in), ReadEndpoint(in), ReadEndpoint(in), ReadEndpoint(in)};
}

Command::Body ReadBody(uint8_t number, ByteReader& in) {
    switch (number) {
        case Acknowledge::kNumber: return Acknowledge{in.U32(), in.U32()};
        case Connect::kNumber: return Connect{ReadGreeting(in)};
        case VerifyConnect::kNumber: return VerifyConnect{ReadGreeting(in), ReadEndpoint(in)};
        case Disconnect::kNumber: return Disconnect{};
        case Ping::kNumber: return Ping{};
        case SendReliable::kNumber: return SendReliable{};
        case SendFragment::kNumber: return SendFragment{in.U32(), in.U32(), in.U32(), in.U32(), in.U32()};
        case Introduction::kNumber: return Introduction{ReadMeeting(in)};
        case RendezvousRequest::kNumber: return RendezvousRequest{ReadMeeting(in)};
        default: return UnknownCommand{};
    }
}

// Writes the fields behind a command's header.
struct FieldWriter {
    void operator()(const Greeting& greeting) {
        out.U16(greeting.outgoingPeerId).U16(greeting.mtu).U32(greeting.windowSize).U32(greeting.channelCount);
        out.U64(greeting.reserved).U32(greeting.throttleInterval);
        out.U32(greeting.throttleAcceleration).U32(greeting.throttleDeceleration);
    }

    void operator()(const Meeting& meeting) {
        (*this)(meeting.greeting);
        for (const Endpoint endpoint : {meeting.introducer, meeting.requester, meeting.target})
            WriteEndpoint(out, endpoint);
    }

    void operator()(const VerifyConnect& verify) {
        (*this)(verify.greeting);
        WriteEndpoint(out, verify.seenFrom);
    }

    void operator()(const Acknowledge& acknowledge) { out.U32(acknowledge.sequence).U32(acknowledge.sentTime); }

    void operator()(const SendFragment& fragment) {
        out.U32(fragment.startSequence).U32(fragment.count).U32(fragment.number);
        out.U32(fragment.totalLength).U32(fragment.offset);
    }

    template <typename WithoutFields>
        requires std::is_empty_v<WithoutFields>
    void operator()(const WithoutFields& /*body*/) {}

    ByteWriter& out;
};

}  // namespace

DatagramReader::DatagramReader(ByteView datagram) : m_in(datagram) {
    m_header.peerId = m_in.U16();
    m_in.Skip(1);  // no flag is defined
    m_commandsLeft = m_in.U8();
    m_header.sentTime = m_in.U32();
    m_header.challenge = m_in.U32();
}

std::optional<Command> DatagramReader::Next() {
    while (m_commandsLeft > 0) {
        --m_commandsLeft;
        Command command;
        const uint8_t number = m_in.U8();
        command.channel = m_in.U8();
        command.flags = m_in.U8();
        m_in.Skip(1);
        const uint32_t length = m_in.U32();
        command.sequence = m_in.U32();
        if (!m_in.Ok() || length < kCommandHeaderSize || length - kCommandHeaderSize > m_in.Remaining()) break;

        ByteReader fields(m_in.Take(length - kCommandHeaderSize));
        command.body = ReadBody(number, fields);
        const bool carriesData = command.Is<SendReliable>() || command.Is<SendFragment>();
        if (carriesData) command.data = fields.Rest();
        if (fields.Ok() && !(carriesData && command.data.empty())) return command;
    }
    m_commandsLeft = 0;
    return std::nullopt;
}

void DatagramWriter::Start(const PacketHeader& header) {
    m_commands = 0;
    m_out.Clear();
    m_out.U16(header.peerId).U16(m_commands).U32(header.sentTime).U32(header.challenge);
}

bool DatagramWriter::Add(const Command& command) {
    m_fields.Clear();
    std::visit(FieldWriter{m_fields}, command.body);
    const size_t length = kCommandHeaderSize + m_fields.Size() + command.data.size();
    if (m_commands == kMaxCommands || m_out.Size() + length > kMtu) return false;

    m_out.U8(std::visit([](const auto& body) { return body.kNumber; }, command.body));
    m_out.U8(command.channel).U8(command.flags).U8(0).U32(uint32_t(length)).U32(command.sequence);
    m_out.Append(m_fields.View()).Append(command.data);
    m_out.PatchU16(kFlagsAndCountOffset, ++m_commands);
    return true;
}

}  // namespace qel::engine::rudp
