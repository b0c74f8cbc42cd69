/*
 * Reads a process's processor time from its clock, and its memory and open descriptors from /proc;
 * what can't be read counts as 0.
 */
#include "tools/bench/usage.h"

#include "platform/os/text.h"

namespace qel::bench {
namespace {

std::chrono::nanoseconds ProcessorTime(pid_t process) {
    clockid_t clock{};
    timespec time{};
    if (::clock_getcpuclockid(process, &clock) != 0 || ::clock_gettime(clock, &time) != 0) return {};
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

double ResidentMiB(const Path& folder) {
    constexpr std::string_view kField = "VmRSS:";
    constexpr double kKiBPerMiB = 1024;
    const std::string status = ReadFile(folder / "status").value_or("");
    const size_t field = status.find(kField);
    // A line with 20480 kB gives 20 MiB. A process that has ended has no such file, or no such
    // field until it is waited for.
    return field == std::string::npos ? 0 : LeadingInt(status.substr(field + kField.size())) / kKiBPerMiB;
}

ptrdiff_t Descriptors(const Path& folder) {
    std::error_code ignored;
    // With an error code, a folder that can't be opened gives the end iterator, and so a distance
    // of 0.
    return std::distance(std::filesystem::directory_iterator(folder / "fd", ignored), {});
}

}  // namespace

Usage UsageOf(const Process& process) {
    const Path folder = Path("/proc") / std::to_string(process.Id());
    return {ProcessorTime(process.Id()), ResidentMiB(folder), Descriptors(folder)};
}

double LoadAverage() {
    double load = 0;
    ::getloadavg(&load, 1);
    return load;
}

}  // namespace qel::bench
