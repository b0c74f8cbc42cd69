// What a process holds that a leak would leave behind, counted from /proc. The wake-up descriptors (eventfds: one for
// each main-loop context, which the toolkit's libraries make for their own threads too) are counted apart, since the
// toolkit keeps a few of them for a while, and a leak of anything else should not hide in their slack.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace qel::test {

struct Holdings {
    // An allowance for what a test doesn't count.
    static constexpr ptrdiff_t kAny = PTRDIFF_MAX / 2;

    ptrdiff_t threads = 0;
    ptrdiff_t children = 0;  // child processes
    ptrdiff_t wakeups = 0;
    ptrdiff_t otherDescriptors = 0;

    // Each count is at most that of `before` plus that of `allowance`.
    bool IsWithin(const Holdings& before, const Holdings& allowance) const;
};

// A process that has ended holds nothing, so a test of another process checks that it still runs.
Holdings HoldingsOf(pid_t process = ::getpid());

// "threads 3 -> 4, children 2 -> 2, ...", for a failure message.
std::string DescribeChange(const Holdings& before, const Holdings& now);

}  // namespace qel::test
