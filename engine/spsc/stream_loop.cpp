#include "engine/spsc/stream_loop.h"

#include "engine/speer/scheduler.h"
#include "engine/speer/upkeep.h"
#include "engine/spsc/console.h"
#include "engine/spsc/stream_url.h"
#include "platform/os/log.h"

namespace qel::engine {
namespace {

using enum RunResult;
using Purpose = BrokerCall::Purpose;
using Outcome = BrokerCall::Outcome;

constexpr uint16_t kFirstRandomPort = 3902;
constexpr uint32_t kRandomPorts = 10'000;
constexpr std::array<uint16_t, 15> kFallbackPorts{3902,  3904,  3906,  29000, 29002, 29004, 29006, 29008,
                                                  39000, 39001, 39003, 39005, 39007, 39009, 49009};

constexpr Milliseconds kHealthPeriod = 100s;
constexpr Milliseconds kBrokerReopenDelay = 30s;
constexpr Milliseconds kLonelyReopenDelay = 4500ms;
constexpr Milliseconds kNoPeerLimit = 40s;
constexpr Milliseconds kStarvingLimit = 60s;
constexpr uint32_t kStarvingBlocks = 3;
constexpr Milliseconds kLeaveLimit = 1500ms;
constexpr uint32_t kNoDenyReason = 100;  // like 0

SioKind BrokerTransport(const spdata& slot) {
    return IsTcpOnly(slot.engine.address.linkType) ? SioKind::Tcp : SioKind::ReliableUdp;
}

// In place of the call that is under way, if any.
bool CallBroker(spdata& slot, Purpose purpose, SioKind transport) {
    slot.sio_broker.reset();
    slot.sio_broker = BrokerCall::Open(slot.swarm, slot.broker, purpose, transport);
    slot.brokerClosed = slot.swarm.now;
    return slot.sio_broker.has_value();
}

// The start.

std::optional<uint16_t> OpenPeerListeners(spdata& slot) {
    const spengine& engine = slot.engine;
    const Ipv4Address local = ResolveHost(engine.address.localAddress).value_or(kAnyAddress);
    const auto take = [&](uint16_t port) {
        return speer_listen_tcp(slot.swarm, {local, port}) && speer_listen_udp(slot.swarm, {local, port});
    };
    const uint16_t wanted =
        engine.enginePort != 0 ? engine.enginePort : kFirstRandomPort + engine.random() % kRandomPorts;
    if (take(wanted)) return wanted;
    for (const uint16_t port : kFallbackPorts) {
        if (take(port)) return port;
    }
    return std::nullopt;
}

void TakeIdentity(spdata& slot, uint16_t port) {
    const spengine& engine = slot.engine;
    peer_addr& self = slot.swarm.self;
    self = {.id = engine.peerId,
            .external = {engine.address.external, engine.externalPort != 0 ? engine.externalPort : port},
            .internal = {engine.address.internal, port},
            .linkType = uint16_t(engine.address.linkType)};
    slot.swarm.siteAddress = engine.address.external;
    slot.broker.userValue = engine.userValue;
    slot.broker.externalPortFixed = engine.externalPort != 0;
    Log("localaddr:\t{:x}:{}, externaladdr:{:x}:{}", self.internal.address.value, self.internal.port,
        self.external.address.value, self.external.port);
}

bool OpenPlayerPort(spdata& slot) {
    const auto serveConsole = [&slot](Socket& client) { return ServeConsole(client, slot.swarm, slot.engine); };
    slot.playerPort = sply_listen({kAnyAddress, slot.engine.playerPort}, {slot.engine.consolePhrase, serveConsole});
    return slot.playerPort != nullptr;
}

// The steps of a round.

// Also takes a player that is waiting, since only the wait tells that there is one.
bool WaitForSockets(spdata& slot) {
    std::array<pollfd, 2> entries{{{.fd = slot.playerPort->Handle(), .events = POLLIN},
                                   slot.sio_broker ? slot.sio_broker->PollEntry() : pollfd{.fd = -1}}};
    if (!spsc_select(slot.swarm, entries)) return false;
    if (entries.front().revents != 0) slot.playerPort->sply_hook_accept();
    slot.swarm.now = slot.engine.clock.sptime_now();
    return true;
}

RunEnd ServeBroker(spdata& slot) {
    if (!slot.sio_broker) return std::nullopt;
    const Outcome outcome = slot.sio_broker->Serve(slot.swarm, slot.broker, slot.swarm.now);
    if (outcome == Outcome::Waiting) return std::nullopt;

    slot.sio_broker.reset();
    slot.brokerClosed = slot.swarm.now;
    if (outcome == Outcome::Finished) return std::nullopt;
    Log("{}", outcome == Outcome::Quit ? "SO_QUIT" : "The broker refused the stream");
    return outcome == Outcome::Quit ? Quit : Refused;
}

void ReleaseIfOverdue(spdata& slot) {
    LiveStream& stream = slot.swarm.stream;
    const Milliseconds timeout(stream.settings.releasetimeout);
    if (!stream.released && Elapsed(slot.started, slot.swarm.now) > timeout) stream.SetPlayReady();
}

void RaisePeaks(PeakRates& peaks, const Rates& rates) {
    peaks.download = std::max(peaks.download, rates.download.peak);
    peaks.upload = std::max(peaks.upload, rates.upload.peak);
}

void PublishStatus(spdata& slot) {
    Swarm& swarm = slot.swarm;
    if (!swarm.stream.HasHeader()) return;
    slot.report.Publish({.uploadRate = swarm.rates.upload.current,
                         .downloadRate = swarm.rates.download.current,
                         .bytesUploaded = swarm.rates.upload.total,
                         .bytesDownloaded = swarm.rates.download.total,
                         .peers = uint32_t(swarm.peers.spq_count()),
                         .bufferFill = swarm.stream.ring.FillPercent(),
                         .streamType = swarm.stream.current.description.type,
                         .playReady = std::exchange(swarm.stream.playReady, false)});
}

void spsc_check_health(spdata& slot) {
    if (Elapsed(slot.lastHealth, slot.swarm.now) < kHealthPeriod) return;
    slot.lastHealth = slot.swarm.now;
    CallBroker(slot, Purpose::Health, BrokerTransport(slot));
}

// When the known peers have run out, the broker is asked for more: soon when the slot is all alone.
RunEnd KeepUpPeers(spdata& slot) {
    if (spsc_check_peers(slot.swarm) != UpkeepResult::NoKnownPeers) return std::nullopt;
    const bool alone = slot.swarm.peers.empty();
    if (Elapsed(slot.brokerClosed, slot.swarm.now) <= (alone ? kLonelyReopenDelay : kBrokerReopenDelay)) {
        return std::nullopt;
    }
    const bool overUdp = !alone && UdpWorks(slot.engine.address.linkType);
    if (CallBroker(slot, Purpose::Peers, overUdp ? SioKind::ReliableUdp : SioKind::Tcp)) return std::nullopt;
    return overUdp ? ReopenUdpFailed : ReopenTcpFailed;
}

RunEnd CheckStallLimits(spdata& slot) {
    const Swarm& swarm = slot.swarm;
    if (!swarm.peers.empty()) slot.lastWithPeers = swarm.now;
    if (swarm.stream.ring.Available() >= kStarvingBlocks) slot.lastWithBlocks = swarm.now;

    if (Elapsed(slot.lastWithPeers, swarm.now) > kNoPeerLimit) return NoPeers;
    if (Elapsed(slot.lastWithBlocks, swarm.now) > kStarvingLimit) return Starving;
    return std::nullopt;
}

// The end.

int32_t ErrorCode(RunResult result, uint32_t denyReason) {
    switch (result) {
        case BrokerUnresolved:
        case BrokerTcpFailed:
        case BrokerUdpFailed:
        case SocketWaitFailed: return kErrorNoBroker;
        case NoEnginePort:
        case NoPlayerPort:
        case RingBehind:
        case NoPeers:
        case Starving: return kErrorStalled;
        case Quit: return kErrorQuit;
        case Refused: return denyReason == 0 || denyReason == kNoDenyReason ? kErrorRefused : int32_t(denyReason);
        default: return 0;
    }
}

// It goes by the machine's ticks: the stop that waits for it must not depend on the network clock.
void Leave(spdata& slot) {
    const auto ticks = [] { return uint32_t(SystemClock().Ticks().count()); };
    const uint32_t began = ticks();
    auto call = BrokerCall::Open(slot.swarm, slot.broker, Purpose::Leave, BrokerTransport(slot));
    while (call && call->Serve(slot.swarm, slot.broker, ticks()) == Outcome::Waiting &&
           Elapsed(began, ticks()) < kLeaveLimit) {
        pollfd entry = call->PollEntry();
        Poll({&entry, 1}, Tuning::kSelectTimeout);
    }
}

void spsc_run(spdata& slot, const StreamUrl& url, uint32_t streamId, std::stop_token stop) {
    RunEnd end = StartRun(slot, url.brokerHost, url.brokerPort, streamId);
    while (!end && !stop.stop_requested()) end = RunRound(slot);
    spsc_cleanup(slot, end.value_or(Stopped));
}

}  // namespace

RunEnd StartRun(spdata& slot, std::string_view brokerHost, uint16_t brokerPort, uint32_t streamId) {
    const auto brokerAddress = ResolveHost(brokerHost);
    if (!brokerAddress) {
        Log("Error broker hostname resolve");
        return BrokerUnresolved;
    }
    slot.broker.address.external = {*brokerAddress, brokerPort != 0 ? brokerPort : kDefaultBrokerPort};

    Swarm& swarm = slot.swarm;
    swarm.streamId = streamId;
    swarm.tuning = slot.engine.tuning;
    swarm.random = slot.engine.random;
    swarm.stream.settings = ReadStartSettings();

    // After the lookup, which may have taken long enough to pass for a jump of the clock.
    slot.engine.clock.sptime_reset();
    swarm.now = slot.engine.clock.sptime_now();
    slot.started = slot.lastHealth = slot.lastWithPeers = slot.lastWithBlocks = swarm.now;

    const auto port = OpenPeerListeners(slot);
    if (!port) return NoEnginePort;
    TakeIdentity(slot, *port);
    if (!OpenPlayerPort(slot)) return NoPlayerPort;

    const SioKind transport = BrokerTransport(slot);
    if (CallBroker(slot, Purpose::Peers, transport)) return std::nullopt;
    return transport == SioKind::Tcp ? BrokerTcpFailed : BrokerUdpFailed;
}

RunEnd RunRound(spdata& slot) {
    Swarm& swarm = slot.swarm;
    if (!WaitForSockets(slot)) return SocketWaitFailed;
    PumpPeers(swarm);
    if (const RunEnd end = ServeBroker(slot)) return end;
    ServePeers(swarm);
    AcceptPeers(swarm);
    slot.playerPort->sply_run(swarm.stream);
    if (!spbuf_update(swarm.stream, swarm.now)) return RingBehind;
    spbuf_SCHEDULE(swarm);
    RaisePeaks(*slot.engine.peaks, swarm.rates);
    ReleaseIfOverdue(slot);
    PublishStatus(slot);
    spsc_check_health(slot);
    if (const RunEnd end = KeepUpPeers(slot)) return end;
    return CheckStallLimits(slot);
}

void spsc_cleanup(spdata& slot, RunResult result) {
    Log("retv = {}", int(result));
    slot.report.End(ErrorCode(result, slot.broker.denyReason));
    slot.sio_broker.reset();
    slot.playerPort.reset();

    Swarm& swarm = slot.swarm;
    swarm.tcpListener.reset();
    swarm.udpListener.reset();
    swarm.peers.spq_init();
    if (result != BrokerUnresolved) Leave(slot);
    sio_destroy_host(swarm.udpHost);
    Log("\tspsc_cleanup");
}

void spsc_play(const spengine& engine, std::string_view url, SlotReport& report, std::stop_token stop) {
    const StreamUrl parsed = parse_play_url(url);
    if (parsed.streamIds.empty()) return report.End(0);

    SlotReport unread;
    for (size_t i = 0; i < parsed.streamIds.size() && !stop.stop_requested(); ++i) {
        spdata slot(engine, i == 0 ? report : unread);
        spsc_run(slot, parsed, parsed.streamIds[i], stop);
    }
}

}  // namespace qel::engine
