#include "ads/downloads/time_text.h"

#include <array>
#include <ctime>

#include "platform/os/text.h"
#include "platform/os/unicode.h"

namespace qel::ads {
namespace {

constexpr size_t kTimeTextLength = 19;
constexpr int kFirstCalendarYear = 1900;

}  // namespace

std::string FormatTimeString(int64_t seconds) {
    const std::time_t time = seconds;
    std::tm calendar{};
    if (seconds < 0 || ::gmtime_r(&time, &calendar) == nullptr) return {};
    std::array<char, kTimeTextLength + 1> text{};
    return {text.data(), std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &calendar)};
}

std::optional<int64_t> ParseUtcTimeString(std::u16string_view text) {
    if (text.size() != kTimeTextLength) return std::nullopt;
    const auto nextField = [&](size_t digits) {
        const int value = LeadingInt(WideToNarrow(text.substr(0, digits)));
        text.remove_prefix(std::min(digits + 1, text.size()));
        return value;
    };
    std::tm calendar{};
    calendar.tm_year = nextField(4) - kFirstCalendarYear;
    calendar.tm_mon = nextField(2) - 1;
    calendar.tm_mday = nextField(2);
    calendar.tm_hour = nextField(2);
    calendar.tm_min = nextField(2);
    calendar.tm_sec = nextField(2);
    return ::timegm(&calendar);
}

}  // namespace qel::ads
