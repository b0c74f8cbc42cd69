// Raw bytes, and the one reader and the one writer that every binary format goes through.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qel {

using Bytes = std::vector<std::byte>;
using ByteView = std::span<const std::byte>;

inline ByteView AsBytes(std::string_view text) {
    return std::as_bytes(std::span(text));
}

inline std::string_view AsText(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline Bytes ToBytes(ByteView bytes) {
    return {bytes.begin(), bytes.end()};
}

// Reads fields front to back. A read beyond the end gives zeros and fails the reader for good, so a parser reads all
// its fields and asks Ok() once.
class ByteReader {
public:
    explicit ByteReader(ByteView bytes, std::endian order = std::endian::big) : m_bytes(bytes), m_order(order) {}

    uint8_t U8() { return Number<uint8_t>(); }
    uint16_t U16() { return Number<uint16_t>(); }
    uint32_t U32() { return Number<uint32_t>(); }
    uint64_t U64() { return Number<uint64_t>(); }

    ByteView Take(size_t count) {
        if (!m_ok || count > Remaining()) {
            m_ok = false;
            return {};
        }
        m_position += count;
        return m_bytes.subspan(m_position - count, count);
    }

    template <size_t Size>
    std::array<std::byte, Size> Array() {
        std::array<std::byte, Size> result{};
        std::ranges::copy(Take(Size), result.begin());
        return result;
    }

    ByteView Rest() { return Take(Remaining()); }
    void Skip(size_t count) { Take(count); }

    bool Ok() const { return m_ok; }
    size_t Position() const { return m_position; }
    size_t Remaining() const { return m_ok ? m_bytes.size() - m_position : 0; }

private:
    template <typename T>
    T Number() {
        auto bytes = Array<sizeof(T)>();
        if (m_order != std::endian::native) std::ranges::reverse(bytes);
        return std::bit_cast<T>(bytes);
    }

    ByteView m_bytes;
    std::endian m_order;
    size_t m_position = 0;
    bool m_ok = true;
};

// Appends fields: `ByteWriter().U16(length).U8(type).Append(body).Take()`.
class ByteWriter {
public:
    explicit ByteWriter(std::endian order = std::endian::big) : m_order(order) {}

    ByteWriter& U8(uint8_t value) { return Append(Encode(value)); }
    ByteWriter& U16(uint16_t value) { return Append(Encode(value)); }
    ByteWriter& U32(uint32_t value) { return Append(Encode(value)); }
    ByteWriter& U64(uint64_t value) { return Append(Encode(value)); }

    ByteWriter& Append(ByteView bytes) {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }

    ByteWriter& Zeros(size_t count) {
        m_bytes.resize(m_bytes.size() + count);
        return *this;
    }

    // Fills in a field that was written earlier, such as a length that is known only at the end.
    void PatchU16(size_t position, uint16_t value) { std::ranges::copy(Encode(value), m_bytes.data() + position); }

    void Reserve(size_t size) { m_bytes.reserve(size); }
    void Clear() { m_bytes.clear(); }
    size_t Size() const { return m_bytes.size(); }
    ByteView View() const { return m_bytes; }
    Bytes Take() { return std::move(m_bytes); }

private:
    template <typename T>
    std::array<std::byte, sizeof(T)> Encode(T value) const {
        auto bytes = std::bit_cast<std::array<std::byte, sizeof(T)>>(value);
        if (m_order != std::endian::native) std::ranges::reverse(bytes);
        return bytes;
    }

    Bytes m_bytes;
    std::endian m_order;
};

}  // namespace qel
