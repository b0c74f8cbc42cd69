// Ids in the order of their arrival, each once. Neither adding nor removing walks the others.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace qel::channels {

class IdSequence {
public:
    // False when the id is there already.
    bool Add(uint32_t id);
    void Remove(uint32_t id);

    bool IsEmpty() const { return m_ids.empty(); }
    // Of a sequence that isn't empty.
    uint32_t Last() const { return m_ids.rbegin()->second; }
    // A copy, so the caller may change the sequence while it walks the ids.
    std::vector<uint32_t> ToVector() const;

private:
    using Arrival = uint64_t;

    std::map<Arrival, uint32_t> m_ids;
    std::map<uint32_t, Arrival> m_arrivals;
    Arrival m_nextArrival = 0;
};

}  // namespace qel::channels
