#include "engine/speer/scheduler.h"
#include "engine/speer/upkeep.h"
#include "tests/engine/speer/scripted_sio.h"
#include "tests/support/support.h"

namespace qel::engine {
namespace {

using enum MessageType;
using namespace test;

peer_addr Address(uint8_t number) {
    return {.id = {std::byte{number}}, .external = {{0x0A000000U + number}, 4000}};
}

std::vector<Bytes> Sent(const Wire& wire, MessageType type) {
    std::vector<Bytes> found = wire.sent;
    std::erase_if(found, [type](const Bytes& message) { return PeerMessageType(message) != type; });
    return found;
}

BlockMap Map(std::initializer_list<uint32_t> blocks, uint32_t first = 1000) {
    BlockMap map(first, 112);
    for (const uint32_t block : blocks) map.Set(block);
    return map;
}

class Peers : public testing::Test {
protected:
    explicit Peers(const StreamDescription& description = kDescription, uint32_t ringTime = kRingSetUpTime) {
        swarm.now = ringTime;
        SetUpRing(swarm.stream, {description, {}}, swarm.now);
    }

    void Tell(Wire& wire, Bytes message) {
        wire.incoming.push_back(std::move(message));
        ServePeers(swarm);
    }

    Wire& Accept(uint8_t number, uint32_t streamId = 7) {
        Wire& wire = wires.emplace_back();
        speer_conn_new(swarm, std::make_unique<ScriptedSio>(wire), ConnectionKind::Accepted);
        Tell(wire, BuildGreeting(MSG_CONNECT, {streamId, Address(number)}));
        return wire;
    }

    // Gives a connection that has sent its MSG_CONNECT.
    Wire& Call(uint8_t number) {
        Wire& wire = wires.emplace_back();
        speer_conn_new(swarm, std::make_unique<ScriptedSio>(wire), ConnectionKind::Outgoing, Address(number));
        ServePeers(swarm);
        EXPECT_EQ(Sent(wire, MSG_CONNECT).size(), 1U);
        return wire;
    }

    Wire& Holder(uint8_t number, uint32_t rate, std::initializer_list<uint32_t> blocks) {
        Wire& wire = Accept(number);
        Tell(wire, BuildAvailability(Map(blocks)));
        FindPeer(swarm, Address(number).id)->rates.download.smoothed = rate;
        return wire;
    }

    static Bytes Request(std::initializer_list<uint32_t> blocks) { return BuildBlockRequest({Map(blocks), 1000}); }

    std::deque<Wire> wires;
    Swarm swarm{.now = kRingSetUpTime, .streamId = 7};
};

TEST_F(Peers, AreTakenOnceEachForTheRightStreamWhileThereIsRoom) {
    swarm.tuning = {.limitA = 1, .limitB = 1};
    EXPECT_EQ(Sent(Accept(1, 8), MSG_DENY).size(), 1U);
    const Wire& older = Accept(1);
    const Wire& newer = Accept(1);
    ServePeers(swarm);
    EXPECT_TRUE(older.closed && !newer.closed);

    EXPECT_FALSE(Accept(2).closed);
    const Wire& surplus = Accept(3);
    EXPECT_TRUE(surplus.closed);
    EXPECT_EQ(ParsePeerList(surplus.sent.at(0))->peers, (std::vector{Address(1), Address(2)}));
}

TEST_F(Peers, ThatWereCalledStayOnlyWhenTheyAcceptButMayNameOthers) {
    const std::pair<Bytes, bool> answers[] = {{BuildAccept(7, Address(1).id), true},
                                              {BuildAccept(0, Address(2).id), true},
                                              {BuildAccept(8, Address(3).id), false},
                                              {BuildDeny(kDenyWrongStream), false},
                                              {BuildAvailability(Map({})), false},
                                              {BuildPeerList({8, {Address(20)}}), false},
                                              {BuildPeerList({7, {Address(21), Address(21), swarm.self}}), false}};
    uint8_t number = 0;
    for (const auto& [answer, stays] : answers) {
        Wire& wire = Call(++number);
        Tell(wire, answer);
        EXPECT_EQ(wire.closed, !stays) << int(number);
    }
    ASSERT_EQ(swarm.known.spq_count(), 1U);
    EXPECT_EQ(swarm.known.begin()->address, Address(21));
    EXPECT_EQ(swarm.known.begin()->informer, Address(number).external);
}

TEST_F(Peers, HaveNineSecondsToSendAUsableFirstHeader) {
    swarm.stream = {};
    Wire& unusable = Accept(1);
    Tell(unusable, BuildStreamHeader(MSG_PUT_RESOURCE_HEADE, {.blockTime = 0, .ringSize = 112}, {}));
    EXPECT_TRUE(unusable.closed && !swarm.stream.HasHeader());

    const Wire& mute = Accept(2);
    swarm.now += 9000;
    ServePeers(swarm);
    EXPECT_EQ(Sent(mute, MSG_HELLO).size(), 1U);
    EXPECT_FALSE(mute.closed);
    ++swarm.now;
    ServePeers(swarm);
    EXPECT_TRUE(mute.closed);
}

TEST_F(Peers, AreToldOfOurBlocksWhenThereIsEnoughNewsOrTheRingHasMovedOn) {
    const Wire& wire = Holder(1, 1000, {1050});
    const auto toldAfter = [&](std::initializer_list<uint32_t> blocks, uint32_t advance) {
        const size_t before = Sent(wire, MSG_EXCHANGE_BLOCK_INFO).size();
        for (const uint32_t block : blocks) PublishBlock(swarm, block, {});
        swarm.stream.ring.Advance(advance);
        ServePeers(swarm);
        return Sent(wire, MSG_EXCHANGE_BLOCK_INFO).size() > before;
    };
    EXPECT_FALSE(toldAfter({1050, 1051, 1052, 1053, 1054}, 0));  // the first is no news to it
    EXPECT_TRUE(toldAfter({1055}, 0));
    EXPECT_FALSE(toldAfter({1056}, 4));
    EXPECT_TRUE(toldAfter({}, 1));
    EXPECT_FALSE(toldAfter({}, 15));
    EXPECT_TRUE(toldAfter({}, 1));
}

TEST_F(Peers, ThatTakeNothingHaveFiftyMessagesQueuedAndNoMore) {
    Wire& wire = Accept(1);
    wire.writable = false;
    for (int i = 0; i < 60; ++i) Tell(wire, BuildBareRequest(MSG_HEALTH_REQUEST));
    wire.writable = true;
    for (int i = 0; i < 3; ++i) PumpPeers(swarm);
    EXPECT_EQ(Sent(wire, MSG_HEALTH).size(), 50U);
}

TEST_F(Peers, GetNoMessageWithinABlockAndNoMoreOfOneThatHasLeftTheRing) {
    PublishBlock(swarm, 1005, Bytes(100'000));
    Wire& wire = Holder(1, 0, {});
    Tell(wire, Request({1005}));
    wire.sent.clear();
    Tell(wire, BuildBareRequest(MSG_HEALTH_REQUEST));
    EXPECT_FALSE(wire.sent.empty());
    EXPECT_EQ(Sent(wire, PUT_BLOCK_DATA_FURTHER), wire.sent);

    wire.sent.clear();
    swarm.stream.ring.Advance(6);
    for (int i = 0; i < 2; ++i) PumpPeers(swarm);
    ASSERT_EQ(wire.sent.size(), 2U);
    EXPECT_EQ(PeerMessageType(wire.sent[0]), MSG_HEALTH);
    EXPECT_EQ(wire.sent[1], Hex("000d 01 3d 000003ed ffffffff 00"));
}

TEST_F(Peers, AreDroppedAndDeniedForABadMessage) {
    const Bytes bad[] = {Hex("0008 01 29 000003e8"),
                         Hex("0004 01 3c"),
                         Hex("0004 01 2b"),
                         BuildAvailability(Map({}, 1112)),
                         BuildStreamHeader(MSG_NEW_RESOURCE_HEADE, {.blockTime = 0, .ringSize = 112}, {}),
                         BuildStreamHeader(MSG_NEW_RESOURCE_HEADE, {.blockTime = 100, .ringSize = 1}, {}),
                         BuildBlockChunk({.block = 1001, .blockSize = (1 << 20) + 1}),
                         BuildBlockChunk({.block = 1001, .blockSize = 1, .data = Hex("aabb")})};
    uint8_t number = 0;
    for (const Bytes& message : bad) {
        Wire& wire = Accept(++number);
        Tell(wire, message);
        EXPECT_TRUE(wire.closed && swarm.denied.Contains(Address(number).id)) << int(number);
    }
    EXPECT_EQ(swarm.stream.ring.Available(), 0U);
}

TEST_F(Peers, GetABoundedTurnHoweverMuchTheySend) {
    Wire& wire = Accept(1);
    wire.incoming.assign(1000, Hex("0004 01 63"));
    ServePeers(swarm);
    EXPECT_GT(wire.incoming.size(), 900U);
}

TEST_F(Peers, AreSentABlockInChunksAndToldWhatIsNotThere) {
    PublishBlock(swarm, 1005, Bytes(3000));
    Wire& wire = Holder(1, 0, {});
    wire.sent.clear();
    Tell(wire, Request({1004, 1005}));
    for (int i = 0; i < 3; ++i) PumpPeers(swarm);

    std::vector<size_t> sizes;
    for (const Bytes& message : wire.sent) sizes.push_back(message.size());
    EXPECT_EQ(sizes, (std::vector<size_t>{13, 1440, 1440, 157}));
    EXPECT_EQ(wire.sent.at(0), Hex("000d 01 3d 000003ec ffffffff 00"));
    EXPECT_EQ(ParseBlockChunk(wire.sent.at(3))->offset, 2855U);
}

TEST_F(Peers, AreSentTheRestOfARequestWhenAnAnswerFindsTheirQueueFull) {
    PublishBlock(swarm, 1005, Bytes(3000));
    Wire& wire = Holder(1, 0, {});
    wire.writable = false;
    for (int i = 0; i < 60; ++i) Tell(wire, BuildBareRequest(MSG_HEALTH_REQUEST));
    Tell(wire, Request({1004, 1005}));
    wire.writable = true;
    for (int i = 0; i < 6; ++i) PumpPeers(swarm);

    std::vector<size_t> sizes;
    for (const MessageType type : {PUT_BLOCK_DATA, PUT_BLOCK_DATA_FURTHER}) {
        for (const Bytes& message : Sent(wire, type)) sizes.push_back(message.size());
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{1440, 1440, 157}));  // the answer about 1004 was lost, but not 1005
}

TEST_F(Peers, AreAskedForTheRarestBlockFirstAndTheFastestIsAsked) {
    const Wire& slow = Holder(1, 100'000, {1020, 1021});
    const Wire& fast = Holder(2, 500'000, {1020, 1021, 1025});
    spbuf_SCHEDULE(swarm);
    EXPECT_EQ(Sent(fast, GET_BLOCK_DATA), std::vector<Bytes>{Request({1025})});
    EXPECT_EQ(Sent(slow, GET_BLOCK_DATA), std::vector<Bytes>{Request({1020})});
    spbuf_SCHEDULE(swarm);
    EXPECT_EQ(Sent(fast, GET_BLOCK_DATA).back(), Request({1021}));
}

TEST_F(Peers, AreNotAskedForWhatWouldComeTooLate) {
    const Wire& wire = Holder(1, 12'500, {1000, 1020});
    spbuf_SCHEDULE(swarm);
    EXPECT_TRUE(Sent(wire, GET_BLOCK_DATA).empty());
}

TEST_F(Peers, OfUnknownSpeedAreProbedFromTheFarEndAndWhatTheyOweIsAskedAgainWhenTheyGo) {
    Wire& first = Holder(1, 0, {1010, 1090});
    spbuf_SCHEDULE(swarm);
    EXPECT_EQ(Sent(first, GET_BLOCK_DATA), std::vector<Bytes>{Request({1090})});
    EXPECT_FALSE(swarm.stream.ring.Wants(1090));
    speer_conn_free(swarm, swarm.peers.begin());
    EXPECT_TRUE(swarm.stream.ring.Wants(1090));
}

TEST_F(Peers, OfUnknownSpeedAreProbedOnlyOnceABlockHasNoOtherHolder) {
    Holder(1, 2000, {1020});
    Wire& untried = Holder(2, 0, {1020});
    spbuf_SCHEDULE(swarm);
    EXPECT_TRUE(Sent(untried, GET_BLOCK_DATA).empty());
    Tell(untried, BuildAvailability(Map({1020, 1021})));
    spbuf_SCHEDULE(swarm);
    EXPECT_EQ(Sent(untried, GET_BLOCK_DATA), std::vector<Bytes>{Request({1021})});
}

TEST_F(Peers, CannotHoldUpABlockThatTheyWereNotAskedFor) {
    Tell(Accept(1), BuildBlockChunk({.block = 1050, .blockSize = 9, .data = Hex("ff")}));
    EXPECT_TRUE(swarm.stream.ring.Wants(1050));
    Tell(Accept(2), BuildBlockChunk({.block = 1050, .blockSize = 1, .data = Hex("aa")}));
    EXPECT_EQ(ToBytes(swarm.stream.ring.Payload(1050)), Hex("aa"));
}

TEST_F(Peers, AreDroppedWhenSilentOrWhenSlowestOfMany) {
    swarm.tuning.limitB = 2;
    const Wire& slowest = Holder(1, 10, {});
    const Wire& silent = Holder(2, 20, {});
    Wire& talking = Holder(3, 30, {});
    swarm.now += 20'000;
    spsc_check_peers(swarm);
    EXPECT_TRUE(slowest.closed && !silent.closed && swarm.denied.Contains(Address(1).id));

    Tell(talking, BuildAvailability(Map({})));
    swarm.now += 10'001;
    EXPECT_EQ(spsc_check_peers(swarm), UpkeepResult::NoKnownPeers);
    EXPECT_TRUE(silent.closed && !talking.closed && !swarm.denied.Contains(Address(2).id));
}

// How many scheduler ticks a block on its way is asked of no peer. Two peers hold the block, both at the rate of the
// case; the first is asked, and may then answer. A third keeps the scheduler probing every round.
struct Countdown {
    const char* what;
    uint32_t rate;
    std::optional<BlockChunk> answer;
    int ticks;
};

void PrintTo(const Countdown& countdown, std::ostream* out) {
    *out << countdown.what;
}

constexpr uint32_t kWanted = 1050;
const Bytes kPart(1000);

const Countdown kCountdowns[] = {
    {"a delivery in 1.25 s", 10'000, {}, 10},
    {"a delivery in 2.5 s", 5'000, {}, 18},
    {"a delivery in 9.6 s, which is capped", 1'300, {}, 63},
    {"a probe of a peer of unknown speed", 0, {}, 20},
    {"its first chunk came", 10'000, BlockChunk{.block = kWanted, .blockSize = 12'500, .data = kPart}, 62},
    {"a later chunk came without the first", 10'000, BlockChunk{.block = kWanted, .offset = 1000, .data = kPart}, 10},
    {"the peer hasn't got it", 10'000, BlockChunk{.block = kWanted, .blockSize = BlockChunk::kNotAvailable}, 0},
};

// Blocks of a second leave the scheduler time to wait for a slow peer.
class Countdowns : public Peers, public testing::WithParamInterface<Countdown> {
protected:
    Countdowns() : Peers({1, 100'000, 12'500, 1000, 0, 112, 1000}, 1'000'000) {}

    // The requests of one scheduling round, `later` after the last. The peers keep up their rates meanwhile.
    size_t RequestsAfter(Milliseconds later) {
        swarm.now += uint32_t(later.count());
        for (speer_conn& peer : swarm.peers) {
            RateMeter& download = peer.rates.download;
            download.total += download.smoothed * later.count() / 1000;
        }
        const size_t before = Requests();
        spbuf_SCHEDULE(swarm);
        return Requests() - before;
    }

    size_t Requests() const {
        size_t count = 0;
        for (const Wire& wire : wires) count += Sent(wire, GET_BLOCK_DATA).size();
        return count;
    }
};

TEST_P(Countdowns, KeepABlockFromEveryPeerUntilTheyRunOut) {
    const auto& [what, rate, answer, ticks] = GetParam();
    Wire& asked = Holder(1, rate, {kWanted});
    Holder(2, rate, {kWanted});
    Holder(3, 0, {1100});  // of unknown speed, and owing as many probes as it may
    FindPeer(swarm, Address(3).id)->requests.outstanding = {1101, 1102, 1103, 1104, 1105};
    ASSERT_EQ(RequestsAfter(0ms), 1U);
    ASSERT_EQ(Sent(asked, GET_BLOCK_DATA), std::vector<Bytes>{Request({kWanted})});
    if (answer) Tell(asked, BuildBlockChunk(*answer));

    EXPECT_EQ(RequestsAfter(0ms), ticks == 0 ? 1U : 0U);  // no tick: only a countdown that was cleared has run out
    for (int tick = 1; tick <= ticks; ++tick) {
        ASSERT_EQ(RequestsAfter(Tuning::kRequestTick + 1ms), tick == ticks ? 1U : 0U) << "tick " << tick;
    }
}
INSTANTIATE_TEST_SUITE_P(Of, Countdowns, testing::ValuesIn(kCountdowns));

TEST(Rates, StayRightAtHighSpeed) {
    Rates rates;
    UpdateSlotRates(rates, 0);
    rates.download.total = 90'000'000;
    UpdateSlotRates(rates, 1500);
    EXPECT_EQ(rates.download.current, 60'000'000U);
    EXPECT_EQ(rates.download.smoothed, 2'000'000U);
}

}  // namespace
}  // namespace qel::engine
