/*
 * Answers viewers' messages from a roster of the streams and their viewers. Start() opens the
 * sockets and hands a Switchboard to the worker thread, with Answer() as the handler for TCP and
 * UDP alike. The roster, the refusal and the counts are shared with the callers of the other
 * methods, so m_mutex guards them.
 */
#include "tools/qelnet/broker.h"

#include "engine/sio/link_type.h"
#include "tools/qelnet/switchboard.h"

namespace qel::qelnet {

using engine::MessageType;

namespace {

// It also answers a health report and a leave, for which any message but a quit will do.
Bytes Acknowledgement() {
    return engine::BuildBrokerDeny(engine::kRegistrationTaken);
}

}  // namespace

Broker::Broker(const Options& options) : m_local{options.address, options.brokerPort}, m_tcpOnly(options.tcpOnly) {}

void Broker::Start() {
    Stop();
    const auto switchboard =
        std::make_shared<Switchboard>([this](ByteView request, Endpoint /*caller*/) { return Answer(request); });
    // Listening starts here and not on the worker, so a taken port throws to the caller of
    // Start().
    switchboard->ListenTcp(m_local);
    if (!m_tcpOnly) switchboard->ListenUdp(m_local);
    m_worker.Start("qelnet-broker", [switchboard](std::stop_token stop) { switchboard->Run(stop); });
}

void Broker::AddSource(uint32_t streamId, const engine::peer_addr& source) {
    const std::scoped_lock lock(m_mutex);
    m_roster.AddSource(streamId, source);
}

void Broker::Admit() {
    const std::scoped_lock lock(m_mutex);
    m_refusal.reset();
}

void Broker::Deny(uint32_t reason) {
    const std::scoped_lock lock(m_mutex);
    // Deny() and Quit() fill the same slot, so the later call wins until Admit() empties it.
    m_refusal = engine::BuildBrokerDeny(reason);
}

void Broker::Quit() {
    const std::scoped_lock lock(m_mutex);
    m_refusal = engine::BuildQuit();
}

std::vector<engine::peer_addr> Broker::Viewers(uint32_t streamId) {
    const std::scoped_lock lock(m_mutex);
    return m_roster.HasStream(streamId) ? m_roster.Viewers(streamId) : std::vector<engine::peer_addr>();
}

int Broker::Count(MessageType type) {
    const std::scoped_lock lock(m_mutex);
    return m_counts[type];
}

std::vector<Bytes> Broker::Answer(ByteView request) {
    const auto header = engine::ParseBrokerHeader(request);
    const auto streamId = engine::ParseBrokerStreamId(request);
    if (!header || !streamId) return {};

    const std::scoped_lock lock(m_mutex);
    // Counted ahead of the checks below, so refused messages and those for unknown streams count
    // as well; unreadable ones don't.
    ++m_counts[header->type];
    if (!m_roster.HasStream(*streamId)) return {engine::BuildBrokerDeny(engine::kDenyNoSuchChannel)};
    // A leave comes before the refusal, so a viewer is taken off the roster even while others are
    // turned away.
    if (header->type == MessageType::MSG_LEAVE) {
        m_roster.Remove(*streamId, header->sender);
        return {Acknowledgement()};
    }
    if (m_refusal) return {*m_refusal};

    m_roster.HeardFrom(*streamId, header->sender);
    switch (header->type) {
        case MessageType::MSG_REGISTER: return Register(request);
        case MessageType::MSG_HEALTH: return {Acknowledgement()};
        case MessageType::MSG_GET_PEERSLIST:
            return {engine::BuildBrokerPeerList(m_roster.PeersFor(*streamId, header->sender))};
        default: return {};
    }
}

// Answer() holds m_mutex during this call, so it must not be locked again here.
std::vector<Bytes> Broker::Register(ByteView request) {
    auto registration = engine::ParseRegister(request);
    if (!registration) return {};
    engine::peer_addr& viewer = registration->peer;
    // Its router lets in what comes from this port, since the viewer has called it.
    const bool isTranslated = viewer.external != viewer.internal;
    viewer.relay = isTranslated && engine::UdpWorks(engine::LinkType(viewer.linkType)) ? m_local : Endpoint();
    m_roster.Register(registration->streamId, viewer);
    return {Acknowledgement(), engine::BuildBrokerPeerList(m_roster.PeersFor(registration->streamId, viewer.id))};
}

}  // namespace qel::qelnet
