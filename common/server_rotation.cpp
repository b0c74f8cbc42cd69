#include "common/server_rotation.h"

namespace qel {
namespace {

constexpr size_t kDefault = 0;
constexpr size_t kPrimary = 1;
constexpr size_t kSecondaries = 2;

}  // namespace

std::optional<size_t> ServerRotation::Next(size_t serverCount) {
    if (serverCount == 0 || m_current == kDefault) return std::nullopt;
    const std::optional<size_t> next = Successor(serverCount);
    if (next) m_current = next;
    return next;
}

std::optional<size_t> ServerRotation::Successor(size_t serverCount) {
    if (!m_current) return serverCount > kPrimary ? kPrimary : kDefault;
    if (m_current == kPrimary) {
        if (serverCount <= kSecondaries) return kDefault;
        return m_firstSecondaryTried = kSecondaries + m_random() % (serverCount - kSecondaries);
    }
    // The list may have shrunk since the cycle began, and without the secondary that it began with it would never end.
    if (m_firstSecondaryTried >= serverCount) return std::nullopt;
    const size_t next = *m_current + 1 < serverCount ? *m_current + 1 : kSecondaries;
    return next == m_firstSecondaryTried ? kDefault : next;
}

}  // namespace qel
