#include "platform/os/local_time.h"

namespace qel {

std::tm LocalTime(std::chrono::seconds since1970) {
    const std::time_t moment = since1970.count();
    std::tm fields{};
    ::tzset();
    ::localtime_r(&moment, &fields);
    return fields;
}

// The same calendar fields are read once as UTC and once as the zone's standard time.
std::chrono::minutes StandardZoneOffset(std::chrono::seconds since1970) {
    std::tm asStandard = LocalTime(since1970);
    asStandard.tm_isdst = 0;
    std::tm asUtc = asStandard;
    return std::chrono::duration_cast<std::chrono::minutes>(
        std::chrono::seconds(::timegm(&asUtc) - std::mktime(&asStandard)));
}

}  // namespace qel
