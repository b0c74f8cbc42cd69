#include "platform/os/signals.h"

#include <csignal>

#include "platform/os/socket.h"

namespace qel {
namespace {

const Wakeup& QuitWakeup() {
    static const Wakeup wakeup;
    return wakeup;
}

}  // namespace

void CatchQuitSignals() {
    QuitWakeup();  // made now, because a handler can't
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, [](int) { QuitWakeup().Signal(); });
    std::signal(SIGPIPE, SIG_IGN);
}

bool WaitForQuit(Milliseconds limit) {
    pollfd entry{.fd = QuitWakeup().Handle(), .events = POLLIN};
    return Poll({&entry, 1}, limit) > 0;
}

}  // namespace qel
