// The engine's front: the one object through which a stream is played and stopped. One thread calls it; what its own
// threads find is posted to a window as WM_STREAM_STATUS.
#pragma once

#include <memory>

#include "engine/spmsg/records.h"
#include "engine/spsc/stream_status.h"
#include "platform/os/deployment.h"

namespace qel::engine {

enum class StartResult {
    Ready = 0,
    ConnectivityUnknown = 3,
    Offline = 4,
    NoSocket = 5,
    NoEnginePort = 6,
    NoServices = 7,  // StatusCode::StartFailed tells which
};

class CStreamEngine {
public:
    explicit CStreamEngine(Deployment::Engine deployment, Clock& clock = SystemClock());
    ~CStreamEngine();

    // Before Start().
    void SetWindow(HWND window);
    void SetPeerId(const PeerId& id);  // without it the id is random
    void SetUpnpEnabled(bool wanted);
    void SetEnginePort(uint16_t port);  // without it, or with 0, a free one is drawn

    // Finds out how this machine is reached and sets the network clock. It blocks while the services are asked.
    StartResult Start();
    bool Shutdown();

    // For the next Play().
    void SetChannelUrl(std::string url);
    void SetUserValue(uint32_t low, uint32_t high);

    // Does nothing unless the engine is started and not streaming. False when the system gives no thread for the play,
    // which then leaves nothing running.
    bool Play();
    // Returns when the broker has been told. The play's StatusCode::Ended is posted by then.
    bool StopThreads();

    // True when the buffer holds anything.
    bool RefreshStatus();
    bool IsStarted() const;
    bool IsStreaming() const;
    // Counts the plays from 1. A status with another number, other than 0, is left over from an earlier play.
    uint32_t PlayNumber() const;

private:
    struct State;

    std::unique_ptr<State> m_state;
};

}  // namespace qel::engine
