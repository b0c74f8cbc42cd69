/*
 * Collects the chunks of several blocks side by side, in whatever order their bytes come, until a
 * block is complete. Add checks a chunk against its block before it changes anything. Begin makes
 * room for a new block by dropping the oldest unfinished ones, and a finished block is forgotten
 * as soon as its payload is moved out.
 */
#include "engine/spbuf/block_assembler.h"

namespace qel::engine {
namespace {

constexpr uint64_t kMebibyte = 1 << 20;
constexpr size_t kMaxPartials = 8;  // an honest sender finishes one block before it begins the next

}  // namespace

uint32_t MaxBlockSize(const StreamDescription& description) {
    // A block size of 100,000 gives 400,000, which is raised to 1 MiB; 2 MiB gives 8 MiB; anything
    // above 4 MiB stays at 16 MiB. Multiplying in 64 bits keeps a large size from wrapping.
    return uint32_t(std::clamp(4 * uint64_t(description.blockSize), kMebibyte, 16 * kMebibyte));
}

BlockAssembler::Result BlockAssembler::Add(const BlockChunk& chunk, uint32_t limit) {
    Partial* partial = Find(chunk.block);
    if (partial == nullptr && !chunk.blockSize) return {.begun = false};

    const size_t size = partial != nullptr ? partial->payload.size() : *chunk.blockSize;
    if (size > limit || chunk.blockSize.value_or(size) != size || chunk.offset + chunk.data.size() > size) {
        return {.sound = false};
    }
    if (partial == nullptr) partial = &Begin(chunk.block, uint32_t(size), limit);

    std::ranges::copy(chunk.data, partial->payload.begin() + chunk.offset);
    const auto first = partial->arrived.begin() + chunk.offset;
    const auto last = first + ptrdiff_t(chunk.data.size());
    // Only bytes not seen before count, so repeated or overlapping chunks do no harm: after bytes
    // 0 to 99, a chunk of 50 to 149 lowers `missing` by 50.
    partial->missing -= std::count(first, last, false);
    std::fill(first, last, true);
    if (partial->missing > 0) return {};

    Result result{.whole = std::move(partial->payload)};
    Forget(chunk.block);
    return result;
}

void BlockAssembler::Forget(uint32_t block) {
    std::erase_if(m_partials, [block](const Partial& partial) { return partial.block == block; });
}

BlockAssembler::Partial* BlockAssembler::Find(uint32_t block) {
    const auto found = std::ranges::find(m_partials, block, &Partial::block);
    return found != m_partials.end() ? &*found : nullptr;
}

BlockAssembler::Partial& BlockAssembler::Begin(uint32_t block, uint32_t size, uint32_t limit) {
    size_t total = size;
    for (const Partial& partial : m_partials) total += partial.payload.size();
    // Add has made sure that `size` is within `limit`, so the loop ends at the latest when no
    // partial is left, and front() has an element.
    while (total > limit || m_partials.size() >= kMaxPartials) {
        total -= m_partials.front().payload.size();
        m_partials.erase(m_partials.begin());
    }
    return m_partials.emplace_back(
        Partial{.block = block, .payload = Bytes(size), .arrived = std::vector<bool>(size), .missing = size});
}

}  // namespace qel::engine
