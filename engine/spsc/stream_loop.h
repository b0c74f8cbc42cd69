// The stream loop: one slot, from the broker's name to the leave. Everything here runs on the stream thread, and the
// front hears of it through the slot's report.
#pragma once

#include "engine/sply/player_port.h"
#include "engine/spsc/broker_call.h"
#include "engine/spsc/slot_report.h"
#include "engine/spsc/spengine.h"

namespace qel::engine {

enum class RunResult {
    Stopped = 0,
    BrokerUnresolved = -1,
    NoEnginePort = -2,
    NoPlayerPort = -4,
    BrokerTcpFailed = -5,
    BrokerUdpFailed = -6,
    SocketWaitFailed = -12,
    RingBehind = -13,
    ReopenTcpFailed = -15,
    ReopenUdpFailed = -16,
    NoPeers = -17,
    Starving = -18,
    Quit = -20,
    Refused = -21,
};

// None: the run goes on.
using RunEnd = std::optional<RunResult>;

// One stream slot. It stays where it is while it runs, since its console and its sockets point into it.
struct spdata {
    spdata(const spengine& owner, SlotReport& slotReport) : engine(owner), report(slotReport) {}

    const spengine& engine;
    SlotReport& report;
    Swarm swarm;
    BrokerLink broker;
    std::optional<BrokerCall> sio_broker;
    std::unique_ptr<PlayerPort> playerPort;

    // Network times.
    uint32_t started = 0;
    uint32_t brokerClosed = 0;
    uint32_t lastHealth = 0;
    uint32_t lastWithPeers = 0;
    uint32_t lastWithBlocks = 0;
};

// A run is a start, rounds, and the clean-up, which reports the end and tells the broker.
RunEnd StartRun(spdata& slot, std::string_view brokerHost, uint16_t brokerPort, uint32_t streamId);
RunEnd RunRound(spdata& slot);
void spsc_cleanup(spdata& slot, RunResult result);

// Runs the URL's streams one after the other, until `stop`. Only the first is reported.
void spsc_play(const spengine& engine, std::string_view url, SlotReport& report, std::stop_token stop);

}  // namespace qel::engine
