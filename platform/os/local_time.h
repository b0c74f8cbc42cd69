// A moment as this machine's time zone shows it. Any thread may call these.
#pragma once

#include <chrono>
#include <ctime>

namespace qel {

std::tm LocalTime(std::chrono::seconds since1970);

// How far the zone lies east of UTC at that moment, without daylight saving.
std::chrono::minutes StandardZoneOffset(std::chrono::seconds since1970);

}  // namespace qel
