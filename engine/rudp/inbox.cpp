#include "engine/rudp/inbox.h"

namespace qel::engine::rudp {
namespace {

// About what an entry costs besides its bytes, so that a flood of tiny messages is bounded too.
constexpr size_t kEntryOverhead = 128;

}  // namespace

bool Inbox::Admit(uint32_t sequence, size_t size) {
    // The message that all others wait for always gets in, or a full inbox could never drain.
    if (m_held + size + kEntryOverhead > kCapacity && sequence != m_delivered + 1) return false;
    m_held += size + kEntryOverhead;
    return true;
}

bool Inbox::AddMessage(uint32_t sequence, ByteView data) {
    if (sequence <= m_delivered || m_entries.contains(sequence)) return true;
    if (!Admit(sequence, data.size())) return false;
    m_entries.emplace(sequence, Entry{.message = ToBytes(data)});
    return true;
}

bool Inbox::AddFragment(const SendFragment& fragment, ByteView data) {
    if (fragment.totalLength > kMaxEncodedSize || fragment.count > kMaxFragments) return false;
    if (fragment.offset + data.size() > fragment.totalLength || fragment.number >= fragment.count ||
        fragment.startSequence <= m_delivered) {
        return true;
    }
    if (!m_entries.contains(fragment.startSequence)) {
        if (!Admit(fragment.startSequence, fragment.totalLength)) return false;
        m_entries.emplace(fragment.startSequence,
                          Entry{.message = Bytes(fragment.totalLength), .fragmentCount = fragment.count});
    }

    Entry& entry = m_entries.at(fragment.startSequence);
    const bool belongs = entry.fragmentCount == fragment.count && entry.message.size() == fragment.totalLength;
    if (belongs && !entry.arrived[fragment.number]) {
        entry.arrived.set(fragment.number);
        std::ranges::copy(data, entry.message.begin() + fragment.offset);
    }
    return true;
}

Inbox::Entry Inbox::TakeFirst() {
    Entry entry = std::move(m_entries.extract(m_entries.begin()).mapped());
    m_held -= entry.message.size() + kEntryOverhead;
    return entry;
}

bool Inbox::HasMessage() {
    while (!m_entries.empty() && m_entries.begin()->first <= m_delivered) TakeFirst();
    if (m_entries.empty()) return false;
    const auto& [sequence, entry] = *m_entries.begin();
    return sequence == m_delivered + 1 && entry.arrived.count() == entry.fragmentCount;
}

std::optional<Bytes> Inbox::TakeMessage() {
    if (!HasMessage()) return std::nullopt;
    Entry entry = TakeFirst();
    m_delivered += std::max(entry.fragmentCount, 1U);
    return std::move(entry.message);
}

void Inbox::Clear() {
    m_entries.clear();
    m_held = 0;
}

}  // namespace qel::engine::rudp
