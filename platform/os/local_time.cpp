#include "platform/os/local_time.h"

namespace qel {

std::tm LocalTime(std::chrono::seconds since1970) {
    const std::time_t moment = since1970.count();
    std::tm fields{};
    ::localtime_r(&moment, &fields);
    return fields;
}

// The C library's own figure is a global that other threads rewrite, so this goes back to a month on standard time.
std::chrono::minutes StandardZoneOffset(std::chrono::seconds since1970) {
    std::tm fields = LocalTime(since1970);
    for (std::chrono::months back{1}; fields.tm_isdst > 0 && back < std::chrono::years(1); ++back) {
        fields = LocalTime(since1970 - back);
    }
    return std::chrono::duration_cast<std::chrono::minutes>(std::chrono::seconds(fields.tm_gmtoff));
}

}  // namespace qel
