/*
 * Runs a body on a named thread and keeps its stop token in a thread-local, where code deep inside
 * the body can find it.
 */
#include "platform/os/worker.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <system_error>

#include "platform/os/log.h"

namespace qel {
namespace {

thread_local std::stop_token currentStopToken;

}  // namespace

void Worker::Start(std::string name, Body body) {
    Stop();
    m_thread = std::jthread([name = std::move(name), body = std::move(body)](std::stop_token stop) {
        ::pthread_setname_np(::pthread_self(), name.c_str());
        currentStopToken = stop;
        body(stop);
    });
}

bool Worker::TryStart(std::string name, Body body) {
    try {
        // The name is copied, as the error message below still needs it.
        Start(name, std::move(body));
        return true;
    } catch (const std::system_error& error) {
        LogError("No thread for {}: {}", name, error.what());
        return false;
    }
}

std::stop_token Worker::CurrentStopToken() {
    return currentStopToken;
}

void LowerThreadPriority() {
    constexpr int kStep = 5;
    // Linux applies PRIO_PROCESS to a single thread when given its id; a higher nice value means
    // less priority.
    const auto thread = id_t(::gettid());
    ::setpriority(PRIO_PROCESS, thread, ::getpriority(PRIO_PROCESS, thread) + kStep);
}

}  // namespace qel
