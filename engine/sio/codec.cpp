/*
 * Turns a message into its wire form and back. A plain message passes through unchanged; an
 * enciphered one becomes a marker byte, which names the mode, followed by the body. EncodeMessage
 * stamps the body, then checksums it, then enciphers it. Decipher goes the other way: it opens the
 * first block to learn the length, then opens the body, and compares the checksum before it hands
 * anything out.
 */
#include "engine/sio/codec.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace qel::engine {
namespace {

constexpr size_t kBlockSize = 16;
constexpr size_t kShortestInput = 3;
// Enciphered input starts with 0x43 or 0x44, while the longest plain message, of 10,224 bytes
// (0x27F0), starts with 0x27.
constexpr uint8_t kMarkerBase = 0x42;  // plus the mode; no plain message is long enough to start with such a byte
// Offsets count from the start of the message, behind the marker. The fields end before byte 8, so
// the first block holds them in both modes.
constexpr size_t kTypeOffset = 3;
constexpr size_t kCrcOffset = 4;
constexpr size_t kStampOffset = 6;
constexpr uint8_t kLowestEncipheredType = 2;

// Each entry is its index taken through eight steps of the polynomial, so that Crc16X25 can go
// byte by byte: index 1 becomes 0x8408 after one step and 0x1189 after eight.
constexpr auto kCrcTable = [] {
    constexpr uint16_t kReflectedPolynomial = 0x8408;
    std::array<uint16_t, 256> table{};
    for (size_t index = 0; index < table.size(); ++index) {
        auto value = uint16_t(index);
        for (int bit = 0; bit < 8; ++bit) value = (value >> 1) ^ ((value & 1) != 0 ? kReflectedPolynomial : 0);
        table[index] = value;
    }
    return table;
}();

constexpr size_t Padded(size_t size) {
    return (size + kBlockSize - 1) / kBlockSize * kBlockSize;
}

enum class Direction { Decipher = 0, Encipher = 1 };

// AES-256-CBC with a zero initialisation vector, in place, over whole blocks.
void RunCipher(std::span<std::byte> blocks, const CipherKey& key, Direction direction) {
    const std::unique_ptr<EVP_CIPHER_CTX, DeleteWith<EVP_CIPHER_CTX_free>> context(EVP_CIPHER_CTX_new());
    const std::array<unsigned char, kBlockSize> zeros{};
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    auto* data = reinterpret_cast<unsigned char*>(blocks.data());
    int written = 0;
    // With OpenSSL's padding off, whole blocks come out of the one update call at the size they
    // went in, and no final call is needed.
    if (!context ||
        EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, keyBytes, zeros.data(), int(direction)) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
        EVP_CipherUpdate(context.get(), data, &written, data, int(blocks.size())) != 1) {
        throw std::runtime_error("AES-256-CBC is not available");
    }
}

void Put16(std::span<std::byte> bytes, size_t offset, uint16_t value, std::endian order) {
    std::ranges::copy(ByteWriter(order).U16(value).View(), bytes.subspan(offset).begin());
}

// Computes the checksum of a message of `length` bytes, padded to a block at least, and stores it in its field.
void Seal(std::span<std::byte> padded, size_t length, CodecMode mode) {
    Put16(padded, kCrcOffset, 0, std::endian::little);
    // The checksum field counts as zero in its own sum. Padding stays out: a WholeEnciphered
    // message of 20 bytes is summed over 20, not 32. For HeadEnciphered the sum covers the block
    // that gets enciphered.
    const uint16_t crc = Crc16X25(padded.first(mode == CodecMode::WholeEnciphered ? length : kBlockSize));
    Put16(padded, kCrcOffset, crc, std::endian::little);
}

// Seals the buffer anew and compares. After a mismatch the received checksum is gone from the
// buffer, so the caller has to drop it.
bool IsSealed(std::span<std::byte> padded, size_t length, CodecMode mode) {
    const auto storedCrc = [&] { return ByteReader(padded.subspan(kCrcOffset)).U16(); };
    const uint16_t received = storedCrc();
    Seal(padded, length, mode);
    return storedCrc() == received;
}

CodecMode ModeOf(ByteView input) {
    const auto mode = CodecMode(ByteReader(input).U8() - kMarkerBase);
    return mode == CodecMode::WholeEnciphered || mode == CodecMode::HeadEnciphered ? mode : CodecMode::Plain;
}

std::optional<Decoded> Decipher(ByteView body, CodecMode mode, const CipherKey& key, Bytes& message) {
    if (body.size() < kBlockSize) return std::nullopt;
    auto head = ByteReader(body).Array<kBlockSize>();
    RunCipher(head, key, Direction::Decipher);

    const bool whole = mode == CodecMode::WholeEnciphered;
    const size_t length = ByteReader(head).U16();
    const size_t bodySize = whole ? Padded(length) : length;
    // None stands both for a damaged head and for a body that hasn't arrived in full. The
    // kBlockSize test matters for HeadEnciphered, where a length of 4 to 15 isn't rounded up.
    if (length < kMinMessageSize || bodySize < kBlockSize || bodySize > body.size()) return std::nullopt;
    if (uint8_t(head[kTypeOffset]) < kLowestEncipheredType) return std::nullopt;

    Bytes plain = ToBytes(body.first(bodySize));
    RunCipher(std::span(plain).first(whole ? bodySize : kBlockSize), key, Direction::Decipher);
    if (!IsSealed(plain, length, mode)) return std::nullopt;
    plain.resize(length);
    message = std::move(plain);
    return Decoded{.consumed = 1 + bodySize, .mode = mode};
}

}  // namespace

uint16_t Crc16X25(ByteView bytes) {
    uint16_t crc = 0xFFFF;
    for (const std::byte byte : bytes) crc = (crc >> 8) ^ kCrcTable[uint8_t(crc) ^ uint8_t(byte)];
    return ~crc;
}

int EncodeMessage(ByteView message, const Encoding& encoding, Bytes& storage, ByteView& wire) {
    const CodecMode mode = encoding.mode;
    if (mode < CodecMode::Plain || mode > CodecMode::HeadEnciphered) return kErrCodecMode;
    if (mode != CodecMode::Plain && encoding.key == nullptr) return kErrCodecNoKey;
    if (message.size() > kMaxMessageSize) return kErrCodecSize;
    if (mode == CodecMode::Plain) {
        wire = message;
        return int(wire.size());
    }

    const bool whole = mode == CodecMode::WholeEnciphered;
    const size_t bodySize = whole ? Padded(message.size()) : message.size();
    // Refuses an empty message in WholeEnciphered mode, and one below 16 bytes in HeadEnciphered
    // mode, which adds no padding.
    if (bodySize < kBlockSize) return kErrCodecSize;
    storage = ByteWriter().U8(kMarkerBase + uint8_t(mode)).Append(message).Zeros(bodySize - message.size()).Take();
    const auto body = std::span(storage).subspan(1);
    // Stamp and checksum overwrite bytes 4 to 7 of the copy in `storage`. The stamp has to be
    // there before the sum is taken, and both before the cipher runs.
    Put16(body, kStampOffset, uint16_t(encoding.networkTime), std::endian::big);
    Seal(body, message.size(), mode);
    RunCipher(body.first(whole ? bodySize : kBlockSize), *encoding.key, Direction::Encipher);
    wire = storage;
    return int(wire.size());
}

// The field comes back unchecked: it may be below kMinMessageSize or beyond the bytes at hand,
// which the callers test themselves.
std::optional<size_t> PlainMessageLength(ByteView input) {
    if (input.size() < kShortestInput || ModeOf(input) != CodecMode::Plain) return std::nullopt;
    return ByteReader(input).U16();
}

std::optional<Decoded> DecodeMessage(ByteView input, const CipherKey* key, Bytes& message) {
    if (const CodecMode mode = ModeOf(input); mode != CodecMode::Plain) {
        return key != nullptr ? Decipher(input.subspan(1), mode, *key, message) : std::nullopt;
    }
    const size_t length = PlainMessageLength(input).value_or(0);
    if (length < kMinMessageSize || length > input.size()) return std::nullopt;
    message.assign(input.data(), input.data() + length);
    return Decoded{.consumed = length};
}

}  // namespace qel::engine
