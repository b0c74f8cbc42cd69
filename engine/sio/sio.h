// The engine's socket object: a connection or a listener that carries whole messages, over TCP or reliable UDP. Nothing
// blocks but Wait and SleepMicro. An object belongs to one thread at a time, and destroying it closes it.
#pragma once

#include <memory>

#include "engine/sio/codec.h"
#include "platform/os/address.h"
#include "platform/os/clock.h"

namespace qel::engine {

inline constexpr int kSioFailed = -1;
inline constexpr int kErrIncomplete = -12;  // no whole message yet: ask again later
inline constexpr int kErrClosed = -13;
inline constexpr int kErrReceive = -14;

// The IP protocol numbers.
enum class SioKind { Tcp = 6, ReliableUdp = 17 };

// What a receiver needs for enciphered messages, and learns about each.
struct Decoding {
    const CipherKey* key = nullptr;
    CodecMode* modeFound = nullptr;
};

class sio {
public:
    sio() = default;
    sio(const sio&) = delete;
    sio& operator=(const sio&) = delete;
    virtual ~sio() = default;

    // Comes before everything else.
    virtual bool Create() = 0;

    // These give 0 or kSioFailed. A connection that is under way counts as made; IsConnected tells how it goes on.
    virtual int Bind(Endpoint local) = 0;
    virtual int Listen(int backlog) = 0;
    virtual int Connect(Endpoint remote) = 0;
    virtual int ConnectVia(Endpoint target, Endpoint introducer) = 0;
    virtual int Shutdown(int how) = 0;
    virtual int Close() = 0;

    // Null when nobody waits. The caller's address is the new object's GetPeerName.
    virtual std::unique_ptr<sio> Accept() = 0;

    virtual std::optional<Endpoint> GetPeerName() const = 0;
    virtual std::optional<Endpoint> GetSockName() const = 0;
    // Our address as the other side sees it.
    virtual std::optional<Endpoint> GetMappedName() const = 0;

    // These give 1 for yes, 0 for not yet, or kSioFailed.
    virtual int IsConnected() = 0;
    virtual int IsWritable() = 0;
    virtual int IsReadable() = 0;

    // Above 0: the whole message is taken. Otherwise none of it is: 0 or kSioFailed (try again later), kErrClosed or a
    // code of the codec.
    virtual int Send(ByteView message, const Encoding& encoding = {}) = 0;
    virtual int SendWhenWritable(ByteView message, const Encoding& encoding = {}) = 0;
    // Sends the pieces as one message.
    int SendGather(std::initializer_list<ByteView> pieces, const Encoding& encoding = {});

    // Above 0: the length of `message`, which is as it was sent (its length field big-endian) and at least
    // kMinMessageSize long. 0, kErrClosed and kErrReceive end the connection; any other code means "nothing yet".
    virtual int Receive(Bytes& message, const Decoding& decoding = {}) = 0;

    virtual SioKind GetKind() const = 0;
    // A word for the console.
    virtual uint32_t GetLinkState() const = 0;
    // The handle to poll for reading.
    virtual int GetSocket() const = 0;

    // Lets the time pass, while the transport goes on working.
    virtual void Wait(Milliseconds duration, std::stop_token stop = {}) = 0;
    // Whole milliseconds, and one at least.
    void SleepMicro(std::chrono::microseconds duration, std::stop_token stop = {});

    // The largest block chunk to put in one message.
    virtual int PayloadSize() const = 0;
    // The bytes that may be handed over now; it may be negative.
    virtual int SendRoom() const = 0;

protected:
    // What sleeps are measured by.
    virtual Clock& SleepClock() const { return SystemClock(); }
};

// Whether a result of Receive ends the connection.
constexpr bool EndsConnection(int received) {
    return received == 0 || received == kErrClosed || received == kErrReceive;
}

}  // namespace qel::engine
