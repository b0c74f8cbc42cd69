/*
 * Cuts ffmpeg's output, which arrives in pieces of any size, into a stream header and timed
 * packets. Append keeps unread bytes and hands them to the reader for the format, first for the
 * header and then for packets. Each reader returns the bytes it used, or 0 when it needs more.
 * Packets wait in m_packets until TakePacket releases them.
 */
#include "tools/qelnet/packet_splitter.h"

#include <stdexcept>

#include "engine/framing/asf.h"
#include "engine/framing/realmedia.h"
#include "platform/media/asf.h"

namespace qel::qelnet {
namespace {

namespace asf = engine::asf;
namespace realmedia = engine::realmedia;

constexpr std::string_view kDataChunk = "DATA";
constexpr size_t kDataChunkHeadSize = 18;
// On a pipe ffmpeg can't go back to note the longest packet, and an endless stream has none but the format's.
constexpr uint32_t kLongestRealMediaPacket = 0xFFFF;
// ffmpeg's RealMedia sound and picture are out of step by less than this.
constexpr uint32_t kReorderMilliseconds = 1000;

template <typename T>
T Require(std::optional<T> value) {
    // For what no further bytes can mend, unlike a return of 0, which only waits for more.
    if (!value) throw std::runtime_error("ffmpeg's output can't be understood");
    return *value;
}

}  // namespace

void PacketSplitter::Append(ByteView bytes) {
    m_unread.insert(m_unread.end(), bytes.begin(), bytes.end());
    ByteView rest = m_unread;
    while (const size_t used = ReadNext(rest)) rest = rest.subspan(used);
    // Erased once, after the loop, because `rest` points into m_unread; what remains is the start
    // of an unfinished piece.
    m_unread.erase(m_unread.begin(), m_unread.end() - std::ssize(rest));
}

std::optional<Packet> PacketSplitter::TakePacket() {
    const uint32_t heldBack = m_format == StreamFormat::RealMedia ? kReorderMilliseconds : 0;
    // The queue is sorted by time, so back minus front is its span. A RealMedia packet at 5000 is
    // held until one at 6000 or later is queued; an ASF packet goes at once.
    if (m_packets.empty() || m_packets.back().time - m_packets.front().time < heldBack) return std::nullopt;
    Packet packet = std::move(m_packets.front());
    m_packets.pop_front();
    return packet;
}

size_t PacketSplitter::ReadNext(ByteView bytes) {
    if (m_format == StreamFormat::Asf) return m_header.empty() ? ReadAsfHeader(bytes) : ReadAsfPacket(bytes);
    return m_header.empty() ? ReadRealMediaHeader(bytes) : ReadRealMediaPacket(bytes);
}

size_t PacketSplitter::ReadAsfHeader(ByteView bytes) {
    if (bytes.size() < media::asf::kObjectHeadSize) return 0;
    const uint64_t size = Require(media::asf::HeaderObjectSize(bytes)) + media::asf::kDataObjectHeadSize;
    if (size <= bytes.size()) m_header = ToBytes(bytes.first(size));
    // Still empty, and so 0, while the header is incomplete.
    return m_header.size();
}

size_t PacketSplitter::ReadAsfPacket(ByteView bytes) {
    // Each ASF packet is taken to have the full size that the header gives.
    const size_t size = Require(asf::MaxPacketSize(m_header));
    if (bytes.size() < size) return 0;
    m_packets.push_back({Require(asf::SendTime(bytes)), ToBytes(bytes.first(size))});
    return size;
}

size_t PacketSplitter::ReadRealMediaHeader(ByteView bytes) {
    const size_t data = AsText(bytes).find(kDataChunk);
    if (data == std::string_view::npos || bytes.size() - data < kDataChunkHeadSize) return 0;
    m_header = ToBytes(bytes.first(data + kDataChunkHeadSize));
    // Overwrites the header's longest packet size in place, so the header's length stays the same.
    std::ranges::copy(ByteWriter().U32(kLongestRealMediaPacket).View(),
                      m_header.data() + Require(realmedia::FindMaxPacketSize(m_header)));
    return m_header.size();
}

size_t PacketSplitter::ReadRealMediaPacket(ByteView bytes) {
    if (bytes.size() < realmedia::kPacketHeaderSize) return 0;
    const auto [length, time] = Require(realmedia::ParsePacketHeader(bytes, kLongestRealMediaPacket));
    if (bytes.size() < length) return 0;
    // Files the packet by time: 1300 goes between 1200 and 1500. upper_bound puts equal times
    // behind those already there, which keeps their order of arrival.
    const auto place = std::ranges::upper_bound(m_packets, time, {}, &Packet::time);
    m_packets.insert(place, {time, ToBytes(bytes.first(length))});
    return length;
}

}  // namespace qel::qelnet
