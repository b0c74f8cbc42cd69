// The product's names, as they appear in folders, registry keys and requests.
#pragma once

#include <string_view>

namespace qel {

inline constexpr std::string_view kMakerName = "Qel Networks";
inline constexpr std::string_view kAppName = "QELPlayer";
inline constexpr std::string_view kAppVersion = "2.3.5.3";
inline constexpr std::string_view kAppRegistryKey = R"(Software\Qel Networks\QELPlayer)";

}  // namespace qel
