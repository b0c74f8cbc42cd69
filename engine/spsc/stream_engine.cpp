#include "engine/spsc/stream_engine.h"

#include <atomic>

#include "engine/nat/upnp.h"
#include "engine/spsc/status_poll.h"
#include "engine/spsc/stream_loop.h"
#include "platform/os/adapters.h"
#include "platform/os/log.h"

namespace qel::engine {
namespace {

constexpr uint16_t kFirstEnginePort = 3900;
constexpr uint32_t kEnginePorts = 10'000;
constexpr int kEnginePortTries = 20;
constexpr int kInitTries = 3;

constexpr std::array<uint16_t, 8> kPlayerPorts{8901, 8903, 8905, 8907, 28901, 28903, 28905, 28907};
constexpr uint16_t kLastResortPlayerPort = 8900;

StartResult CheckConnection() {
    const Connectivity connectivity = QueryConnectivity();
    if (connectivity == Connectivity::Unknown) return StartResult::ConnectivityUnknown;
    return connectivity == Connectivity::Offline ? StartResult::Offline : StartResult::Ready;
}

// The last play's connections may still linger on its port, which doesn't make it taken.
uint16_t PickHttpPort() {
    for (const uint16_t port : kPlayerPorts) {
        Socket probe = Socket::Tcp();
        if (probe.ReuseAddress() && probe.Bind({kAnyAddress, port})) return port;
    }
    return kLastResortPlayerPort;
}

}  // namespace

struct CStreamEngine::State {
    State(Deployment::Engine deployment, Clock& machineClock)
        : settings(std::move(deployment)), clock(machineClock), networkClock(clock), timeSync(networkClock, settings) {
        FillRandom(engine.peerId);
        engine.consolePhrase = settings.consolePhrase;
    }

    StartResult BindLocalSockets();
    bool spsc_init();
    void UpnpThread(uint16_t port, std::stop_token stop) {
        upnpMapped = MapEnginePort(settings.ssdpAddress, port, stop);
    }
    void StreamThread(const spengine& own, const std::string& url, std::stop_token stop) {
        spsc_play(own, url, report, stop);
    }
    void MonitorThread(uint32_t number, std::string localUrl, std::stop_token stop);

    const Deployment::Engine settings;
    Clock& clock;
    sptime networkClock;
    TimeSync timeSync;

    // The calling thread's.
    spengine engine{.clock = networkClock};
    std::string streamUrl;
    bool upnpWanted = false;
    bool started = false;
    uint32_t play = 0;
    Socket tcpReservation;
    Socket udpReservation;

    // Shared with the threads.
    std::atomic<HWND> window{};
    std::atomic<bool> upnpMapped = false;
    std::atomic<bool> monitorRunning = false;
    SlotReport report;

    Worker upnpThread;
    Worker streamThread;
    Worker monitorThread;
};

// Holds the engine port on the loopback interface for as long as the engine lives.
StartResult CStreamEngine::State::BindLocalSockets() {
    const bool drawn = engine.enginePort == 0;
    for (int tries = drawn ? kEnginePortTries : 1; tries > 0; --tries) {
        tcpReservation = Socket::Tcp();
        udpReservation = Socket::Udp();
        if (!tcpReservation || !udpReservation) return StartResult::NoSocket;

        const uint16_t port = drawn ? kFirstEnginePort + engine.random() % kEnginePorts : engine.enginePort;
        if (tcpReservation.Bind({kLoopbackAddress, port}) && udpReservation.Bind({kLoopbackAddress, port})) {
            engine.enginePort = port;
            return StartResult::Ready;
        }
    }
    return StartResult::NoEnginePort;
}

bool CStreamEngine::State::spsc_init() {
    engine.address = {};
    if (rovovorad_init(engine.address, timeSync, {.settings = settings, .pace = clock}) == 0) return true;
    Log("Service not available, must quit");
    return false;
}

void CStreamEngine::State::MonitorThread(uint32_t number, std::string localUrl, std::stop_token stop) {
    const auto post = [this, number](StatusCode code, StreamStatus::Argument argument) {
        PostStreamStatus(window, {.code = code, .argument = std::move(argument), .play = number});
    };
    StatusPoll poll(report, std::move(localUrl), post);
    while (!stop.stop_requested() && !report.spsc_get_status().ended) {
        poll.PollStatus(clock.Ticks());
        SystemClock().Sleep(StatusPoll::kPeriod, stop);
    }
    monitorRunning = false;
    const uint32_t flags = stop.stop_requested() ? 0 : StreamEndInfo::kEndedByItself;
    post(StatusCode::Ended, StreamEndInfo{.flags = flags, .error = report.Error()});
}

CStreamEngine::CStreamEngine(Deployment::Engine deployment, Clock& clock)
    : m_state(std::make_unique<State>(std::move(deployment), clock)) {}

CStreamEngine::~CStreamEngine() {
    Shutdown();
}

void CStreamEngine::SetWindow(HWND window) {
    m_state->window = window;
}

void CStreamEngine::SetPeerId(const PeerId& id) {
    m_state->engine.peerId = id;
}

void CStreamEngine::SetUpnpEnabled(bool wanted) {
    m_state->upnpWanted = wanted;
}

void CStreamEngine::SetEnginePort(uint16_t port) {
    if (port != 0) m_state->engine.enginePort = port;
}

void CStreamEngine::SetChannelUrl(std::string url) {
    m_state->streamUrl = std::move(url);
}

void CStreamEngine::SetUserValue(uint32_t low, uint32_t high) {
    m_state->engine.userValue = uint64_t(high) << 32 | low;
}

StartResult CStreamEngine::Start() {
    State& state = *m_state;
    PostStreamStatus(state.window, {.code = StatusCode::Starting});

    if (const StartResult online = CheckConnection(); online != StartResult::Ready) return online;
    if (const StartResult bound = state.BindLocalSockets(); bound != StartResult::Ready) return bound;

    // Without its thread the port stays unmapped, as when no gateway answers.
    if (state.upnpWanted && !state.upnpMapped) {
        (void)state.upnpThread.TryStart("qel-upnp",
                                        std::bind_front(&State::UpnpThread, &state, state.engine.enginePort));
    }

    for (int tries = 0; tries < kInitTries && !state.started; ++tries) state.started = state.spsc_init();
    const AddressInfo& address = state.engine.address;
    if (!state.started) {
        PostStreamStatus(state.window, {.code = StatusCode::StartFailed, .argument = address.error});
        return StartResult::NoServices;
    }
    PostStreamStatus(state.window, {.code = StatusCode::EngineReady, .argument = int32_t(address.linkType)});
    return StartResult::Ready;
}

bool CStreamEngine::Shutdown() {
    State& state = *m_state;
    state.upnpThread.RequestStop();
    state.timeSync.sptime_stop_resync();
    StopThreads();
    state.upnpThread.Stop();
    state.tcpReservation = {};
    state.udpReservation = {};
    state.started = false;
    return true;
}

bool CStreamEngine::Play() {
    State& state = *m_state;
    if (!state.started || state.monitorRunning) return true;
    StopThreads();  // a stream that ended by itself may still be leaving

    state.report.Reset();
    state.engine.playerPort = PickHttpPort();
    state.engine.externalPort = state.upnpMapped ? state.engine.enginePort : 0;
    state.monitorRunning = true;
    if (!state.streamThread.TryStart("qel-stream",
                                     std::bind_front(&State::StreamThread, &state, state.engine, state.streamUrl))) {
        state.monitorRunning = false;
        return false;
    }
    // Before the monitor, whose first status may come at once.
    PostStreamStatus(state.window, {.code = StatusCode::Connecting, .play = ++state.play});
    const std::string localUrl = fmt::format("{}{}", state.engine.playerPort, kPlayPath);
    if (!state.monitorThread.TryStart("qel-monitor",
                                      std::bind_front(&State::MonitorThread, &state, state.play, localUrl))) {
        state.monitorRunning = false;
        state.streamThread.Stop();
        return false;
    }
    return true;
}

bool CStreamEngine::StopThreads() {
    m_state->monitorThread.Stop();
    m_state->streamThread.Stop();
    return true;
}

bool CStreamEngine::RefreshStatus() {
    return m_state->report.spsc_get_status().bufferFill > 0;
}

bool CStreamEngine::IsStarted() const {
    return m_state->started;
}

bool CStreamEngine::IsStreaming() const {
    return m_state->started && m_state->monitorRunning;
}

uint32_t CStreamEngine::PlayNumber() const {
    return m_state->play;
}

}  // namespace qel::engine
