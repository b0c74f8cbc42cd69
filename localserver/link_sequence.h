// The numbers that tie an ad report to the link that led to it, so that each link is reported once. Any thread may
// call it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace qel::localserver {

inline constexpr uint32_t kLinkNumberCount = 1024;

class LinkSequence {
public:
    // The number of a new link. The numbers go round, and one that comes again may be reported again.
    uint32_t Take() {
        const uint32_t number = m_taken++ % kLinkNumberCount;
        m_reported[number] = false;
        return number;
    }

    // True for the first caller since the number was taken.
    bool ClaimReport(uint32_t number) { return !m_reported.at(number).exchange(true); }

private:
    std::atomic<uint32_t> m_taken = 0;
    std::array<std::atomic<bool>, kLinkNumberCount> m_reported{};
};

}  // namespace qel::localserver
