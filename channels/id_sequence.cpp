#include "channels/id_sequence.h"

namespace qel::channels {

bool IdSequence::Add(uint32_t id) {
    if (!m_arrivals.try_emplace(id, m_nextArrival).second) return false;
    m_ids.emplace_hint(m_ids.end(), m_nextArrival++, id);
    return true;
}

void IdSequence::Remove(uint32_t id) {
    if (const auto arrival = m_arrivals.extract(id)) m_ids.erase(arrival.mapped());
}

std::vector<uint32_t> IdSequence::ToVector() const {
    std::vector<uint32_t> ids;
    ids.reserve(m_ids.size());
    for (const auto& entry : m_ids) ids.push_back(entry.second);
    return ids;
}

}  // namespace qel::channels
