// Chance as something that can be handed in: `RandomSource random = SystemRandom`.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace qel {

// Gives 32 random bits at each call.
using RandomSource = std::function<uint32_t()>;

// From the kernel, so fit for challenges and ids. Any thread may call these.
uint32_t SystemRandom();
void FillRandom(std::span<std::byte> bytes);

}  // namespace qel
