// The table of response slots.
#include <fmt/core.h>

#include "localserver/stream_server.h"

namespace qel::localserver {
namespace {

// Index 5 with generation 3 makes the handle 0x00050003.
constexpr int kIndexShift = 16;

void Append(Bytes& buffer, ByteView bytes) {
    buffer.insert(buffer.end(), bytes.begin(), bytes.end());
}

// An empty one ends the message.
void AppendChunk(Bytes& buffer, ByteView bytes) {
    // The size is in hex and leaves out both line ends: 26 bytes are announced as 1A.
    Append(buffer, AsBytes(fmt::format("{:X}\r\n", bytes.size())));
    Append(buffer, bytes);
    Append(buffer, AsBytes("\r\n"));
}

}  // namespace

// m_lock is declared before m_slot and so is initialised first, which means the answer and
// generation are read under the lock.
CStreamServer::LockedSlot::LockedSlot(StreamSlot& slot, uint16_t generation)
    : m_lock(slot.mutex), m_slot(slot.answer && slot.generation == generation ? &slot : nullptr) {}

CStreamServer::LockedSlot CStreamServer::LookupSlot(SlotHandle handle) {
    const uint32_t index = uint32_t(handle) >> kIndexShift;
    return index < kSlotCount ? LockedSlot(m_slots[index], uint16_t(handle)) : LockedSlot();
}

SlotHandle CStreamServer::AllocateSlot() {
    for (size_t step = 0; step < kSlotCount; ++step) {
        // The search starts behind the slot given out last, so a freed slot tends to rest before
        // reuse. m_nextSlot can be 128, which the remainder turns into 0.
        const size_t index = (m_nextSlot + step) % kSlotCount;
        StreamSlot& slot = m_slots[index];
        const std::scoped_lock lock(slot.mutex);
        if (slot.answer) continue;

        // After 65535 the counter wraps to 0 and is moved on to 1. With generation 0, slot 0 would
        // give a handle equal to None.
        if (++slot.generation == 0) slot.generation = 1;
        slot.answer = Answer{};
        m_nextSlot = index + 1;
        return SlotHandle(index << kIndexShift | slot.generation);
    }
    return SlotHandle::None;
}

int CStreamServer::ReleaseSlot(SlotHandle handle) {
    LockedSlot slot = LookupSlot(handle);
    if (!slot) return -1;
    // Must come before Free(), since the starved mark is part of the answer. A producer that tries
    // again after the release is refused and so learns that its client has gone.
    WakeProducer(slot);
    slot.Free();
    return 0;
}

// The callback runs with the slot's lock held, so it must not call back into the same slot on this
// thread.
void CStreamServer::WakeProducer(const LockedSlot& slot) {
    if (std::exchange(slot->starved, false)) m_onRoom();
}

int CStreamServer::SetSlotInfo(SlotHandle handle, SlotInfo info) {
    const LockedSlot slot = LookupSlot(handle);
    if (!slot.IsWritable()) return -1;
    slot->info = std::move(info);
    return 0;
}

WriteResult CStreamServer::WriteSlot(SlotHandle handle, ByteView bytes) {
    const LockedSlot slot = LookupSlot(handle);
    if (!slot.IsWritable()) return WriteResult::Refused;
    // With 2097000 bytes buffered, 122 more just fit and 123 don't. The 30 spare bytes cover a
    // chunk's framing, at most 10, and the 5 of the last chunk, which FinishSlot() adds without a
    // check.
    if (slot->buffer.size() + bytes.size() + kSlotFramingRoom > kSlotCapacity) {
        slot->starved = true;
        return WriteResult::NoRoom;
    }
    if (!slot->info.chunked) {
        Append(slot->buffer, bytes);
    } else if (!bytes.empty()) {
        AppendChunk(slot->buffer, bytes);
    }
    return WriteResult::Written;
}

int CStreamServer::FinishSlot(SlotHandle handle) {
    const LockedSlot slot = LookupSlot(handle);
    if (!slot.IsWritable()) return -1;
    if (slot->info.chunked) AppendChunk(slot->buffer, {});
    slot->finished = true;
    return 0;
}

int CStreamServer::AbortSlot(SlotHandle handle) {
    const LockedSlot slot = LookupSlot(handle);
    if (!slot.IsWritable()) return -1;
    slot->finished = true;
    return 0;
}

}  // namespace qel::localserver
