// The local media server's answer about the start ad.
#pragma once

#include <chrono>
#include <string>
#include <variant>

namespace qel::control {

enum class PrerollResult {
    Shown = 0,
    NoTransferHandle = -1,
    RequestFailed = -2,
    EmptyAnswer = -3,
    NoPreload = -4,
    Malformed = -5,  // also without DUR or URL
};

struct Preload {
    std::chrono::seconds duration{};
    std::string page;

    bool operator==(const Preload&) const = default;
};

// The start ad, or why there is none.
using PreloadAnswer = std::variant<Preload, PrerollResult>;

PreloadAnswer ParsePreload(std::string_view answer);
PreloadAnswer RequestPreload(const std::string& url);

}  // namespace qel::control
