// The message codec: a message goes on the wire as it is, or stamped, checksummed and enciphered under a key. These are
// pure functions.
#pragma once

#include "platform/os/bytes.h"
#include "platform/os/deployment.h"

namespace qel::engine {

// Every message begins with its own length as a big-endian u16, one more byte and its type.
inline constexpr size_t kMinMessageSize = 4;
inline constexpr size_t kMaxMessageSize = 10'224;
inline constexpr size_t kMaxEncodedSize = kMaxMessageSize + 1;

inline constexpr int kErrCodecMode = -31;
inline constexpr int kErrCodecNoKey = -32;
inline constexpr int kErrCodecSize = -33;

enum class CodecMode { Plain = 0, WholeEnciphered = 1, HeadEnciphered = 2 };

struct Encoding {
    CodecMode mode = CodecMode::Plain;
    const CipherKey* key = nullptr;
    uint32_t networkTime = 0;  // its low 16 bits stamp an enciphered message
};

// Gives the length of the wire form, or one of the codes above. `wire` views the message itself when that goes plain,
// else `storage`. A message too short to have a first block can't be HeadEnciphered: kErrCodecSize.
int EncodeMessage(ByteView message, const Encoding& encoding, Bytes& storage, ByteView& wire);

struct Decoded {
    size_t consumed = 0;  // bytes of the input
    CodecMode mode = CodecMode::Plain;
};

// Puts the message at the start of `input` into `message`. None when no whole, valid message is there.
std::optional<Decoded> DecodeMessage(ByteView input, const CipherKey* key, Bytes& message);

// The length field of the plain message that `input` starts with; none when it is enciphered or has hardly begun.
std::optional<size_t> PlainMessageLength(ByteView input);

uint16_t Crc16X25(ByteView bytes);

}  // namespace qel::engine
