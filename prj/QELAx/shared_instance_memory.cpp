/*
 * Creates the named section and fills in its owner's record.
 */
#include "prj/QELAx/shared_instance_memory.h"

namespace qel::control {
namespace {

constexpr size_t kRecordSize = 288;
constexpr uint32_t kRecordVersion = 1;
constexpr uint32_t kStateOwned = 2;
constexpr size_t kUnusedTextSize = 260;

}  // namespace

CSharedInstanceMemory::CSharedInstanceMemory() : m_section(NamedSection::Create("QELPlayer MapFile", kRecordSize)) {}

void CSharedInstanceMemory::WriteOwner(HWND window, const CPeerIdStore::Id& peer, std::chrono::seconds now) {
    ByteWriter record(std::endian::little);
    // The other fields take 12 bytes before the peer id and 264 after it, which leaves the id 12
    // of the record's 288.
    record.U32(kRecordVersion).U32(kStateOwned).U32(uint32_t(window)).Append(peer);
    record.Zeros(kUnusedTextSize).U32(uint32_t(now.count()));
    std::ranges::copy(record.View(), m_section.View().begin());
}

}  // namespace qel::control
