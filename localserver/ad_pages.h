// How an ad file is presented, by its extension in any case. Pure functions.
#pragma once

#include <string>
#include <string_view>

namespace qel::localserver {

inline constexpr std::string_view kHtmlType = "text/html";
inline constexpr std::string_view kAsfType = "video/x-ms-asf";

// What the extensions of the ads that are pages themselves begin with.
inline constexpr std::string_view kHtmlExtensionStart = "HTM";

bool IsHtmlAd(std::string_view extension);

// Whatever is neither an image nor Flash counts as video.
std::string_view ContentTypeOfAd(std::string_view extension);

// The page that shows the file behind `link` in the cover window.
std::string BuildAdPage(std::string_view extension, std::string_view link, std::string_view flashCodebase);

}  // namespace qel::localserver
