// One request and its reply over TCP, as the time and the address service are asked. It runs on the caller's thread.
#pragma once

#include <functional>
#include <optional>

#include "platform/os/bytes.h"
#include "platform/os/clock.h"

namespace qel::engine {

// How long a service is waited for, at each step.
inline constexpr int kServiceAttempts = 200;
inline constexpr Milliseconds kServicePause = 20ms;

// None when the host doesn't resolve, the service doesn't answer or the wait is stopped. The request is built anew for
// each attempt to send it, since it may carry the time.
std::optional<Bytes> AskService(std::string_view host, const std::function<Bytes()>& buildRequest, Clock& pace,
                                std::stop_token stop);

}  // namespace qel::engine
