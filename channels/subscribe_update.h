// The channels to which the signed-in user is subscribed; it keeps the store's locks in step. It belongs to the worker.
#pragma once

#include <set>

#include "common/xml.h"

namespace qel::channels {

class CStaticUpdate;

class CSubscribeUpdate {
public:
    bool Contains(uint32_t id) const { return m_ids.contains(id); }

    // The answer names all of the user's channels. False, with nothing changed, when it is refused.
    bool UpdateSubscribeInfo(const CXmlDocument& answer, CStaticUpdate& store);
    // Locks every subscription channel again.
    void Clear(CStaticUpdate& store);

private:
    std::set<uint32_t> m_ids;
};

}  // namespace qel::channels
