// The embedded web server kit. It listens on 127.0.0.1 only, serves one request a connection and knows nothing but its
// registered paths. It has no thread: everything happens inside shttpd_poll(), and a context belongs to one thread at
// a time.
#pragma once

#include <functional>
#include <memory>
#include <span>

#include "platform/httpd/request.h"
#include "platform/os/clock.h"
#include "platform/os/owners.h"

namespace qel::httpd {

inline constexpr size_t kMaxConnections = 256;
// Room for one call of a callback. It is large so that a callback that pauses at each call still carries video.
inline constexpr size_t kOutputBufferSize = 512 * 1024;
// From the connection to the request's last byte.
inline constexpr auto kRequestTimeLimit = 10s;
// Without a byte of the answer leaving. A media player stops reading for as long as its own buffer lasts.
inline constexpr auto kIdleTimeLimit = 120s;

// What a callback gets: one record for all calls of one request.
struct CallbackArgs {
    const Request& request;
    uint32_t state = 0;     // the callback's own, kept between calls
    uint32_t userWord = 0;  // likewise

    std::span<std::byte> output;
    size_t outputSize = 0;  // how much this call put there; exactly that is sent, so it includes the headers

    bool complete = false;          // set by the callback: the answer ends with this call's output
    bool connectionFailed = false;  // set by the kit for one last call, when the connection ends before that
};

// Called first when the request's head has come, and then again and again until it sets `complete`: while the body is
// arriving, for each new part of it; afterwards whenever its last output has been sent.
using Callback = std::function<void(CallbackArgs&)>;

class Context;

// Closes every connection and releases the context.
void shttpd_fini(Context* context);

using ContextHandle = std::unique_ptr<Context, DeleteWith<shttpd_fini>>;

ContextHandle shttpd_init(const Clock& clock = SystemClock());

// For the requests whose path is exactly this one.
void shttpd_register_url(Context& context, std::string path, Callback callback);

// 0, or -1 when the port can't be listened on.
int shttpd_listen(Context& context, uint16_t port);

// Waits at most `limit` for activity, serves it and calls the callbacks.
void shttpd_poll(Context& context, Milliseconds limit, std::stop_token stop = {});

}  // namespace qel::httpd
