#include "tests/support/holdings.h"

#include <fmt/core.h>

#include <filesystem>

#include "platform/os/files.h"
#include "platform/os/text.h"

namespace qel::test {
namespace {

constexpr std::string_view kWakeupLink = "anon_inode:[eventfd]";

// Entries may go while the folder is being read.
template <typename Action>
void ForEachEntry(const Path& folder, Action action) {
    std::error_code gone;
    for (std::filesystem::directory_iterator entry(folder, gone), end; !gone && entry != end; entry.increment(gone)) {
        action(entry->path());
    }
}

}  // namespace

bool Holdings::IsWithin(const Holdings& before, const Holdings& allowance) const {
    return threads <= before.threads + allowance.threads && children <= before.children + allowance.children &&
           wakeups <= before.wakeups + allowance.wakeups &&
           otherDescriptors <= before.otherDescriptors + allowance.otherDescriptors;
}

Holdings HoldingsOf(pid_t process) {
    const Path folder = Path("/proc") / std::to_string(process);
    Holdings held;
    ForEachEntry(folder / "task", [&](const Path& thread) {
        ++held.threads;
        held.children += ptrdiff_t(Split(Trim(ReadFile(thread / "children").value_or("")), ' ').size());
    });
    ForEachEntry(folder / "fd", [&](const Path& descriptor) {
        std::error_code closedMeanwhile;
        ++(std::filesystem::read_symlink(descriptor, closedMeanwhile) == kWakeupLink ? held.wakeups
                                                                                     : held.otherDescriptors);
    });
    return held;
}

std::string DescribeChange(const Holdings& before, const Holdings& now) {
    return fmt::format("threads {} -> {}, children {} -> {}, wake-ups {} -> {}, other descriptors {} -> {}",
                       before.threads, now.threads, before.children, now.children, before.wakeups, now.wakeups,
                       before.otherDescriptors, now.otherDescriptors);
}

}  // namespace qel::test
