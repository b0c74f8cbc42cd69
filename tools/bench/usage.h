// What a process costs the machine, as the kernel tells it. Any thread may ask.
#pragma once

#include "platform/os/process.h"

namespace qel::bench {

// Those of a process that has ended are 0.
struct Usage {
    std::chrono::duration<double> processorTime{};  // of all its threads, the kernel's work for them included
    double residentMiB = 0;                         // shared libraries included
    ptrdiff_t descriptors = 0;
};

Usage UsageOf(const Process& process);

// Over the last minute, of the whole machine.
double LoadAverage();

}  // namespace qel::bench
