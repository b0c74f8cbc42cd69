// Times as the services and DownDatabase.Xml write them: "2008-03-01 17:05:09", in UTC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qel::ads {

// Empty for a time that has no such form: before 1970 or after 9999.
std::string FormatTimeString(int64_t seconds);

// Seconds since 1970; none unless the text has 19 characters. The separators aren't checked, and a field that is out of
// range carries over.
std::optional<int64_t> ParseUtcTimeString(std::u16string_view text);

}  // namespace qel::ads
