#include "platform/os/worker.h"

#include <pthread.h>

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

std::stop_token Worker::CurrentStopToken() {
    return currentStopToken;
}

}  // namespace qel
