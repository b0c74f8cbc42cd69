/*
 * Tests reliable streams over UDP down to the bytes on the wire. In most tests a bare loopback
 * socket plays the other side: it sends datagrams written in hex, has the host process them, and
 * compares what comes back. A manual clock makes timestamps and timeouts exact, and the host does
 * its work within calls on its streams, so a test advances the clock and then makes such a call.
 * The last test puts two real hosts on either side of a relay that loses, doubles and reorders
 * datagrams.
 */
#include <fmt/core.h>

#include <random>

#include "engine/rudp/host.h"
#include "engine/rudp/stream_sio.h"
#include "tests/support/support.h"

namespace qel::engine {
namespace {

using test::Hex;

constexpr Endpoint kHost{kLoopbackAddress, 0x1111};
constexpr Endpoint kOther{kLoopbackAddress, 0x2222};
// The 28 bytes that end the fixed part of a greeting. They count in its length: 12 for the command
// header, 4 for two short fields and these 28 make 0x2c.
const std::string kGreetingRest = " 00000000 00000002 00000000 00000000 00001388 00000002 00000002 ";

// A host with one record, and a bare socket that plays the other side. The clock starts at 0x000f4240.
class Rudp : public testing::Test {
protected:
    void SetUp() override {
        // The fixed challenge lets whole datagrams be written out in the tests. With a single
        // record, a later Connect that succeeds also proves that the record was freed.
        ASSERT_EQ(sio_create_host(m_holder, kHost, 1, m_clock, [] { return 0xC0FFEE42; }), 0);
        ASSERT_TRUE(m_sio.Create() && m_other.Bind(kOther));
    }

    // Waiting on the host's own socket first ensures that the datagram has arrived, so that a
    // service without any pause finds it.
    void Tell(const std::string& datagram) {
        m_other.SendTo(Hex(datagram), kHost);
        ASSERT_TRUE(m_holder.host->UdpSocket().Wait(test::kPatience, {}));
        m_sio.Wait(0ms);
    }
    // A datagram header takes 12 bytes: the receiver's record number, a zero, the count of
    // commands, the sender's time and the challenge. The time 7 is what acknowledgements of these
    // commands echo.
    void TellCommand(const std::string& command) { Tell("0000 00 01 00000007 c0ffee42" + command); }

    // Gives empty bytes if nothing comes within the limit. With 0ms it takes only what is already
    // there.
    Bytes Heard(Milliseconds limit = test::kPatience) {
        Bytes datagram(4096);
        Endpoint from;
        datagram.resize(m_other.WaitReadable(limit) ? m_other.ReceiveFrom(datagram, from).count : 0);
        return datagram;
    }

    void Connect() {
        ASSERT_EQ(m_sio.Connect(kOther), 0);
        EXPECT_EQ(Heard(),
                  Hex("ffff 00 01 000f4240 c0ffee42  02 ff 01 00 0000002c 00000001 0000 1405" + kGreetingRest));
        Tell(
            "0000 00 02 00000007 c0ffee42  01 ff 00 00 00000014 00000000 00000001 000f4240"
            "03 ff 01 00 00000032 00000001 0009 1405" +
            kGreetingRest + "01020304 0506");
        // An acknowledgement names the sequence number it answers, here 1, and then the time from
        // the header of that datagram, 7.
        EXPECT_EQ(Heard(), Hex("0009 00 01 000f4240 c0ffee42  01 ff 00 00 00000014 00000000 00000001 00000007"));
    }

    test::ManualClock m_clock;
    sio_udp_host m_holder;
    CRudpStreamSio m_sio{m_holder};
    Socket m_other = Socket::Udp();
    Bytes m_message;
};

TEST_F(Rudp, ConnectsSendsPingsAndDisconnects) {
    Connect();
    EXPECT_EQ(m_sio.GetMappedName(), Endpoint::Parse("1.2.3.4:1286"));
    EXPECT_EQ(m_sio.GetLinkState(), 0x0F0008);
    m_clock.Advance(5s);
    // This call also services the host, which sends the ping now due: 5 seconds make 0x000f4240
    // into 0x000f55c8.
    EXPECT_EQ(m_sio.IsWritable(), 1);
    EXPECT_EQ(Heard(), Hex("0009 00 01 000f55c8 c0ffee42  05 ff 01 00 0000000c 00000002"));

    const std::string header = "0009 00 01 000f55c8 c0ffee42";
    const std::string full(2 * 1256, '0');
    // One byte too many for one datagram. The first fragment has 32 + 1256 = 0x508 bytes and the
    // second 32 + 1 = 0x21, at offset 0x4e8. Both name the first sequence number, the count 2 and
    // the total 0x4e9.
    EXPECT_EQ(m_sio.Send(Bytes(1257)), 1257);
    EXPECT_EQ(Heard(),
              Hex(header + "08 01 01 00 00000508 00000001 00000001 00000002 00000000 000004e9 00000000" + full));
    EXPECT_EQ(Heard(), Hex(header + "08 01 01 00 00000021 00000002 00000001 00000002 00000001 000004e9 000004e8 00"));
    // A message of 1256 bytes still goes whole, with a header of only 12 bytes: 0x4f4 in total.
    EXPECT_EQ(m_sio.Send(Bytes(1256)), 1256);
    EXPECT_EQ(Heard(), Hex(header + "06 01 01 00 000004f4 00000003" + full));
    m_sio.Send(Bytes(1256));  // beyond the window, so it never leaves
    EXPECT_EQ(m_sio.IsWritable(), 0);
    m_sio.Close();
    // The disconnect doesn't wait behind the message that is held back. Its number is 3 because
    // channel ff counts on its own: connect 1, ping 2.
    EXPECT_EQ(Heard(), Hex(header + "04 ff 01 00 0000000c 00000003"));
}

TEST_F(Rudp, AsksAnIntroducerOnceAndIntroducesOthers) {
    const std::string meeting = "ff 00 00 0000003e 00000001 0000 0514" + kGreetingRest + "7f000001 2222";
    const std::string header = "ffff 00 01 000f4240 c0ffee42";
    ASSERT_EQ(m_sio.ConnectVia({{0x01020304}, 5}, kOther), 0);  // no route leads there, which must harm nobody else
    // Three addresses end this command: the introducer, the caller and the target. The caller
    // doesn't know its outside address and leaves it zero.
    EXPECT_EQ(Heard(), Hex(header + "0c" + meeting + "00000000 0000 01020304 0005"));
    // Now the host is the introducer. It fills in the caller from the sender's address and passes
    // the request to the target; the bare socket is both, so the two addresses are equal.
    Tell(header + "0c" + meeting + "00000000 0000 7f000001 2222");
    EXPECT_EQ(Heard(), Hex(header + "0b" + meeting + "7f000001 2222 7f000001 2222"));
}

TEST_F(Rudp, RepeatsWithDoublingPausesThenGivesUp) {
    m_sio.Connect(kOther);
    std::vector<int> sentAt;
    int elapsed = 0;
    // IsConnected services the host at each step of 10ms. The pauses of 500, 1000, 2000, 4000,
    // 8000 and 16,000 add up to the 31,500 checked below.
    for (; m_sio.IsConnected() == 0; elapsed += 10, m_clock.Advance(10ms)) {
    }
    // Six datagrams are waited for. After that an empty read ends the loop, so a seventh would
    // show up in the list.
    for (Bytes datagram; !(datagram = Heard(sentAt.size() < 6 ? test::kPatience : 0ms)).empty();) {
        // The low half of the first eight bytes is the time of sending.
        sentAt.push_back(int(uint32_t(ByteReader(datagram).U64()) - 0x000f4240));
    }
    EXPECT_EQ(sentAt, std::vector({0, 500, 1500, 3500, 7500, 15'500}));
    EXPECT_EQ(elapsed, 31'500);
}

TEST_F(Rudp, AForgedRoundTripCannotHoldTheRecordForHours) {
    Connect();
    m_sio.Send(Hex("0004 0102"));
    // 0x000f4240 less 0xfb000000 wraps to 84,886,080 ms. Taken as it is, that round trip would
    // stretch the pauses before the disconnect is given up.
    TellCommand("01 01 00 00 00000014 00000000 00000001 fb000000");  // claims to have left 23 hours ago
    ASSERT_EQ(m_sio.SendRoom(), 1300 + 2 * 1276);                    // it was taken, and the window has grown
    m_sio.Close();
    m_clock.Advance(1min);
    m_sio.Wait(0ms);
    // The only record must be free again a minute after Close, though the disconnect was never
    // acknowledged.
    EXPECT_EQ(m_sio.Connect(kOther), 0);
}

TEST_F(Rudp, AnswersARepeatedConnectOnceAndFollowsAChangedPort) {
    sio_destroy_host(m_holder);
    ASSERT_FALSE(m_sio.Create());  // lets go of the old host, and so of its port
    ASSERT_EQ(sio_create_host(m_holder, kHost, 4, m_clock), 0);
    m_sio.Create();
    const std::string connect = "02 ff 01 00 0000002c 00000001 0005 1405" + kGreetingRest;
    Tell("ffff 00 02 00000007 0badf00d  05 ff 01 00 0000000c 00000001" + connect);  // a stranger's ping ends it
    Tell("ffff 00 01 00000007 c0ffee42" + connect);
    Tell("ffff 00 01 00000007 c0ffee42" + connect);
    // The answer repeats the challenge of the connecting side, so this one belongs to the second
    // datagram and not to the stranger's.
    EXPECT_EQ(rudp::DatagramReader(Heard()).Header().challenge, 0xC0FFEE42);
    EXPECT_EQ(Heard(0ms), Bytes());

    m_other = Socket::Udp();
    ASSERT_TRUE(m_other.Bind({kLoopbackAddress, 0x3333}));
    // The sender is known by its record number and challenge, so it may arrive from a new port,
    // and the peer name follows: 0x3333 is 13107.
    TellCommand("01 ff 00 00 00000014 00000000 00000001 000f4240");
    const auto accepted = m_sio.Accept();
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->GetPeerName(), Endpoint::Parse("127.0.0.1:13107"));
}

// One step can find several events, and a service gives them one at a time. Each service still does its work first.
TEST_F(Rudp, ReceivesAndSendsBeforeItGivesAnEventLeftOverFromTheLastService) {
    // The fixture's single record is too few for three streams, so the host is made anew with
    // three.
    sio_destroy_host(m_holder);
    ASSERT_FALSE(m_sio.Create());
    ASSERT_EQ(sio_create_host(m_holder, kHost, 3, m_clock, [] { return 0xC0FFEE42; }), 0);
    ASSERT_TRUE(m_sio.Create());
    Connect();
    CRudpStreamSio unanswered[] = {CRudpStreamSio(m_holder), CRudpStreamSio(m_holder)};
    for (const uint16_t port : {0x4444, 0x5555}) {
        CRudpStreamSio& end = unanswered[port == 0x4444 ? 0 : 1];
        ASSERT_TRUE(end.Create());
        ASSERT_EQ(end.Connect({kLoopbackAddress, port}), 0);
    }
    m_clock.Advance(1min);
    m_sio.Wait(0ms);  // both connects give up in one step, and only one of them is told
    EXPECT_EQ(Heard(), Hex("0009 00 01 00102ca0 c0ffee42  05 ff 01 00 0000000c 00000002"));

    m_other.SendTo(Hex("0000 00 01 00000008 c0ffee42  05 ff 01 00 0000000c 00000002"), kHost);
    ASSERT_TRUE(m_holder.host->UdpSocket().Wait(test::kPatience, {}));
    // The event left over is ready at once, yet the ping must be acknowledged in this same call.
    // The read after it doesn't wait, so a later acknowledgement would be missed.
    m_sio.Wait(20ms);
    EXPECT_EQ(Heard(0ms), Hex("0009 00 01 00102ca0 c0ffee42  01 ff 00 00 00000014 00000000 00000002 00000008"));
}

TEST_F(Rudp, RefusesMessagesWhileTooMuchWaits) {
    Connect();
    int taken = 0;
    while (taken < 1000 && m_sio.Send(Bytes(1000)) > 0) ++taken;
    // The window of 1300 + 1276 bytes has room for two messages but not three. With 655,000 bytes
    // waiting one more is taken, and at 656,000 the next is refused.
    EXPECT_EQ(taken, 2 + 656);  // what the window lets out, and what first reaches 655,351 bytes
}

TEST(Congestion, FollowsTheRoundTripAndBacksOffAfterALoss) {
    rudp::Congestion path;
    const auto state = [&] { return std::pair(path.RetransmissionTimeout(), path.Window()); };
    path.OnAcknowledged(100ms);  // round trip 450, variance 87
    // The timeout is the round trip plus four times the variance: 450 + 4 * 87 = 798. The window
    // grows by 1276 from 1300.
    EXPECT_EQ(state(), std::pair(798ms, size_t{2576}));
    path.OnAcknowledged(850ms);  // round trip 500, variance 66 + 87
    // The old variance first loses a quarter, 87 - 21 = 66, and then gains (850 - 500) / 4 = 87.
    // That gives 500 + 4 * 153 = 1112.
    EXPECT_EQ(state(), std::pair(1112ms, size_t{3852}));

    path.OnTimeout();
    EXPECT_EQ(path.Window(), 1276U);
    path.OnAcknowledged(500ms);
    path.OnAcknowledged(500ms);  // at the threshold, so only half a segment more
    EXPECT_EQ(path.Window(), 2552U + 638);
}

TEST_F(Rudp, NeitherTakesNorAcknowledgesBadCommands) {
    Connect();
    TellCommand("08 01 01 00 00000021 00000001 00000001 00000002 00000000 7fffffff 00000000 00");  // too long
    TellCommand("08 01 01 00 00000021 00000001 00000001 7fffffff 00000000 00000100 00000000 00");  // too many
    TellCommand("08 01 01 00 00000010 00000001 00000001");                                         // fields missing
    TellCommand("06 01 01 00 00000011 00000001 0004 0102");                                        // cut off
    Tell("0000 00 01 00000007 c0ffee43  06 01 01 00 00000010 00000001 0004 0102");                 // a stranger
    Tell("0001 00 01 00000007 c0ffee42  06 01 01 00 00000010 00000001 0004 0102");                 // no such record
    TellCommand("06 01 01 00 00000010 00000001 0004 0102" + std::string(9000, '0'));               // oversized
    EXPECT_EQ(m_sio.IsReadable(), 0);
    TellCommand("63 01 01 00 0000000c 00000044");
    // Datagrams are heard in order, so this being the first proves that none of the commands above
    // was acknowledged.
    EXPECT_EQ(Heard(), Hex("0009 00 01 000f4240 c0ffee42  01 01 00 00 00000014 00000000 00000044 00000007"));
}

TEST_F(Rudp, AFullInboxAcknowledgesOnlyTheMessageItWaitsFor) {
    Connect();
    const auto isAcknowledged = [&](uint32_t sequence) {
        TellCommand(fmt::format("06 01 01 00 000003f4 {:08x} 03e8", sequence) + std::string(2 * 998, '0'));
        return !Heard(0ms).empty();
    };
    // Message 1 is held back, so the later ones can't be delivered and pile up in the inbox.
    uint32_t sequence = 2;
    while (sequence < 1000 && isAcknowledged(sequence)) ++sequence;
    // Here sequence is the first message refused, and 2 to sequence - 1 are held. Message 1 must
    // still be taken, or the stream could never move on.
    EXPECT_LT(sequence * 1000, rudp::Inbox::kCapacity);
    EXPECT_TRUE(isAcknowledged(1));
    for (uint32_t taken = 1; taken < sequence; ++taken) ASSERT_EQ(m_sio.Receive(m_message), 1000);
    // The refused message was not kept. On an open connection an empty inbox gives kSioFailed,
    // while a closed one gives 0.
    EXPECT_EQ(m_sio.Receive(m_message), kSioFailed);
}

TEST_F(Rudp, AClosedConnectionGivesItsLastMessageAndNeverTouchesTheNewcomer) {
    Connect();
    const std::string disconnect = "04 ff 01 00 0000000c 00000002";
    Tell("0000 00 03 00000007 c0ffee42  06 01 01 00 00000010 00000001 0004 0102" + disconnect + disconnect);
    EXPECT_EQ(m_sio.Receive(m_message), 4);
    EXPECT_EQ(m_sio.IsConnected(), kSioFailed);
    Heard();

    Tell("ffff 00 01 00000007 c0ffee42  0b ff 00 00 0000002c 00000001 0005 1405" + kGreetingRest);  // too short
    // The host has one record, so this newcomer gets the one the closed connection used: the
    // answer names 0000 again.
    Tell("ffff 00 01 00000007 c0ffee42  02 ff 01 00 0000002c 00000001 0005 1405" + kGreetingRest);
    EXPECT_EQ(Heard(), Hex("0005 00 02 000f4240 c0ffee42  01 ff 00 00 00000014 00000000 00000001 00000007"
                           "03 ff 01 00 00000032 00000001 0000 1405" +
                           kGreetingRest + "7f000001 2222"));
    TellCommand("01 ff 00 00 00000014 00000000 00000001 000f4240");
    TellCommand("08 01 01 00 00000024 00000001 00000001 00000001 00000000 00000004 00000000 0004 0103");
    const auto newcomer = m_sio.Accept();
    ASSERT_TRUE(newcomer);

    EXPECT_EQ(m_sio.IsReadable(), kSioFailed);
    EXPECT_EQ(m_sio.Receive(m_message), 0);
    EXPECT_EQ(m_sio.Send(m_message), kErrClosed);
    // The old stream must not send a disconnect through the record it once had, which the two
    // checks below would notice.
    m_sio.Close();
    EXPECT_EQ(newcomer->Receive(m_message), 4);
    EXPECT_EQ(newcomer->IsConnected(), 1);
}

TEST_F(Rudp, ClosingFreesARecordWhoseMessagesWereNeverRead) {
    Connect();
    // The disconnect arrives behind an unread message, which by itself would keep the record in
    // use for the reader.
    Tell("0000 00 02 00000007 c0ffee42  06 01 01 00 00000010 00000001 0004 0102  04 ff 01 00 0000000c 00000002");
    m_sio.Close();
    EXPECT_EQ(m_sio.Connect(kOther), 0);
}

// Size and content follow from the number alone, so the receiving side can build the same message
// to compare. The remainder is at most kMaxMessageSize - 4, and number 1 is made the largest on
// purpose.
Bytes NumberedMessage(uint32_t number) {
    const size_t size = number == 1 ? kMaxMessageSize : kMinMessageSize + number * 7919 % (kMaxMessageSize - 3);
    return ByteWriter().U16(uint16_t(size)).U16(uint16_t(number)).Append(Bytes(size - 4, std::byte(number))).Take();
}

TEST_F(Rudp, EveryMessageArrivesOnceAndInOrderThroughABadRelay) {
    constexpr uint32_t kMessages = 10'000;
    constexpr Endpoint kFar{kLoopbackAddress, 0x3333};
    sio_udp_host farHolder;
    ASSERT_EQ(sio_create_host(farHolder, kFar, 2, m_clock), 0);
    CRudpStreamSio listener(farHolder);
    listener.Create();

    // A fixed seed repeats the same sequence of random numbers in each run.
    std::minstd_rand random(1);
    std::multimap<Milliseconds, std::pair<Bytes, Endpoint>> underWay;
    std::array<std::byte, 1300> buffer{};
    // Each call is one step of 5ms on the clock both hosts share. A delay of 0 to 19ms lets later
    // datagrams overtake earlier ones, and the map sorts them by the time they are due.
    const auto relay = [&] {
        m_clock.Advance(5ms);
        Endpoint from;
        while (const IoResult received = m_other.ReceiveFrom(buffer, from)) {
            const auto fate = random() % 10;  // 0 is lost, 1 doubled
            for (int copies = fate == 0 ? 0 : 1 + int(fate == 1); copies > 0; --copies) {
                underWay.insert({m_clock.Ticks() + Milliseconds(random() % 20),
                                 {ToBytes(ByteView(buffer).first(received.count)), from == kHost ? kFar : kHost}});
            }
        }
        for (; !underWay.empty() && underWay.begin()->first <= m_clock.Ticks(); underWay.erase(underWay.begin())) {
            m_other.SendTo(underWay.begin()->second.first, underWay.begin()->second.second);
        }
    };

    m_sio.Connect(kOther);
    std::unique_ptr<sio> far;
    for (; !(far = listener.Accept()); relay()) ASSERT_GE(m_sio.IsConnected(), 0);
    std::array<uint32_t, 2> sent{0, 1};  // one side sends the even numbers, the other the odd ones
    // Side 0 receives the odd numbers and side 1 the even ones, the reverse of what they send.
    std::array<uint32_t, 2> expected{1, 0};
    for (; std::ranges::min(expected) < kMessages; relay()) {
        for (const size_t side : {0, 1}) {
            sio& end = side == 0 ? m_sio : *far;
            for (; sent[side] < kMessages && end.IsWritable() == 1; sent[side] += 2) {
                end.Send(NumberedMessage(sent[side]));
            }
            // A failure is not 0 either, so it enters the loop and trips the check on Receive
            // instead of leaving the outer loop running forever.
            for (; end.IsReadable() != 0; expected[side] += 2) {
                ASSERT_GT(end.Receive(m_message), 0);
                // A lost, repeated or misplaced message would differ from the one expected next.
                ASSERT_TRUE(m_message == NumberedMessage(expected[side])) << expected[side];
            }
        }
    }
}

}  // namespace
}  // namespace qel::engine
