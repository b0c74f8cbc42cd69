// The datagrams of the reliable-UDP transport, as pure functions. docs/transport.md draws them.
#pragma once

#include <variant>

#include "platform/os/address.h"
#include "platform/os/bytes.h"

namespace qel::engine::rudp {

inline constexpr size_t kMtu = 1300;
inline constexpr size_t kMaxCommands = 32;  // in a datagram that we send
inline constexpr size_t kPacketHeaderSize = 12;
inline constexpr size_t kCommandHeaderSize = 12;
inline constexpr size_t kFragmentHeaderSize = 32;
inline constexpr size_t kFragmentSize = kMtu - kPacketHeaderSize - kFragmentHeaderSize;

inline constexpr uint16_t kUnknownPeer = 0xFFFF;
inline constexpr uint8_t kControlChannel = 0xFF;
inline constexpr uint8_t kDataChannel = 1;
inline constexpr uint8_t kAcknowledgeFlag = 1;

// Nobody reads the MTU field. Only a connection through an introducer has it big-endian.
inline constexpr uint16_t kMtuSwapped = 0x1405;

struct PacketHeader {
    uint16_t peerId = kUnknownPeer;  // the receiver's record for the sender
    uint32_t sentTime = 0;
    uint32_t challenge = 0;
};

// What the commands that set a connection up begin with. Only the id is used; the others are passed on or echoed.
struct Greeting {
    uint16_t outgoingPeerId = 0;
    uint16_t mtu = kMtuSwapped;
    uint32_t windowSize = 0;
    uint32_t channelCount = 2;
    uint64_t reserved = 0;
    uint32_t throttleInterval = 5000;
    uint32_t throttleAcceleration = 2;
    uint32_t throttleDeceleration = 2;
};

struct Meeting {
    Greeting greeting;
    Endpoint introducer;
    Endpoint requester;  // filled in by the introducer
    Endpoint target;
};

struct Acknowledge {
    static constexpr uint8_t kNumber = 1;
    uint32_t sequence = 0;
    uint32_t sentTime = 0;
};

struct Connect : Greeting {
    static constexpr uint8_t kNumber = 2;
};

struct VerifyConnect {
    static constexpr uint8_t kNumber = 3;
    Greeting greeting;
    Endpoint seenFrom;
};

struct Disconnect {
    static constexpr uint8_t kNumber = 4;
};

struct Ping {
    static constexpr uint8_t kNumber = 5;
};

struct SendReliable {
    static constexpr uint8_t kNumber = 6;
};

struct SendFragment {
    static constexpr uint8_t kNumber = 8;
    uint32_t startSequence = 0;
    uint32_t count = 0;
    uint32_t number = 0;
    uint32_t totalLength = 0;
    uint32_t offset = 0;
};

struct Introduction : Meeting {
    static constexpr uint8_t kNumber = 11;
};

struct RendezvousRequest : Meeting {
    static constexpr uint8_t kNumber = 12;
};

struct UnknownCommand {
    static constexpr uint8_t kNumber = 0;
};

struct Command {
    using Body = std::variant<UnknownCommand, Acknowledge, Connect, VerifyConnect, Disconnect, Ping, SendReliable,
                              SendFragment, Introduction, RendezvousRequest>;

    Body body;
    uint8_t channel = kControlChannel;
    uint8_t flags = kAcknowledgeFlag;
    uint32_t sequence = 0;
    ByteView data;  // of SendReliable and SendFragment; not owned

    template <typename T>
    bool Is() const {
        return std::holds_alternative<T>(body);
    }
    bool WantsAcknowledge() const { return (flags & kAcknowledgeFlag) != 0; }
};

// Hands out the commands of a received datagram one by one.
class DatagramReader {
public:
    explicit DatagramReader(ByteView datagram);

    const PacketHeader& Header() const { return m_header; }
    // None at the end, and from the first damaged command header on. A command shorter than its fields is skipped.
    std::optional<Command> Next();

private:
    ByteReader m_in;
    PacketHeader m_header;
    uint8_t m_commandsLeft = 0;
};

// Builds one datagram after the other in the same memory.
class DatagramWriter {
public:
    void Start(const PacketHeader& header);
    // False when the command doesn't fit any more.
    bool Add(const Command& command);

    bool IsEmpty() const { return m_commands == 0; }
    ByteView View() const { return m_out.View(); }

private:
    ByteWriter m_out;
    ByteWriter m_fields;
    uint8_t m_commands = 0;
};

}  // namespace qel::engine::rudp
