// The section by which one control of a user keeps all later ones idle. That it exists is the signal; nothing reads
// its record.
#pragma once

#include "common/peer_id_store.h"
#include "platform/os/named_objects.h"
#include "platform/os/window.h"

namespace qel::control {

class CSharedInstanceMemory {
public:
    CSharedInstanceMemory();

    bool IsOpen() const { return bool(m_section); }
    // False when another control holds it.
    bool Created() const { return m_section.Created(); }
    void WriteOwner(HWND window, const CPeerIdStore::Id& peer, std::chrono::seconds now);

private:
    NamedSection m_section;
};

}  // namespace qel::control
