/*
 * Checks how packets are recognised in ASF and RealMedia streams that may be joined at any byte.
 * Both formats first yield a packet size from the stream header, which then bounds the search for
 * a packet to start from. ASF looks for the start of a key frame, whereas RealMedia trusts a
 * header only if the headers that follow agree with it. Helpers build the packets, and Padded also
 * cuts them short.
 */
#include "engine/framing/asf.h"
#include "engine/framing/realmedia.h"
#include "tests/engine/framing/packets.h"

namespace qel::engine {
namespace {

using namespace test;
using asf::PacketKind;

TEST(Asf, TakesOnlyAUsablePacketSizeFromTheHeader) {
    EXPECT_EQ(asf::MaxPacketSize(AsfHeader(3200)), 3200);
    EXPECT_FALSE(asf::MaxPacketSize(AsfHeader(0)));
    // The header is cut off here, so the size cannot be read.
    EXPECT_FALSE(asf::MaxPacketSize(Padded(AsfHeader(3200), 30 + 95)));
    EXPECT_FALSE(asf::MaxPacketSize(Filler(200)));
}

TEST(Asf, ReadsTheSendTimeBehindFieldsOfAnyWidth) {
    EXPECT_EQ(asf::SendTime(Hex("82 00 00 00 5d 04 03 02 01")), 0x01020304);
    // Four bytes of other fields lie between the flags and the time, twelve in the next case.
    // Their widths follow from the flags, so a fixed offset would read the wrong bytes. The time
    // itself is little-endian.
    EXPECT_EQ(asf::SendTime(Hex("82 00 00 32 5d aa bb cc cc 04 03 02 01")), 0x01020304);
    EXPECT_EQ(asf::SendTime(Join({Hex("82 00 00 7e 55"), Filler(12), Hex("04 03 02 01")})), 0x01020304);
    EXPECT_FALSE(asf::SendTime(Hex("82 00 00 00 5f 04 03 02 01")));
    // The 00 belongs to another field, which leaves only three of the four bytes the time needs.
    EXPECT_FALSE(asf::SendTime(Hex("82 00 00 08 5d 00 04 03 02")));
}

TEST(Asf, TellsWhatAPacketHolds) {
    const std::string timeAndDuration = " 07 00 00 00 00 00 ";
    const struct {
        std::string flags;
        std::string payloads;
        PacketKind kind;
    } cases[] = {
        {"82 00 00 00 5d", "81 01 00000000 00", PacketKind::KeyFrameStart},
        {"00 5d", "81 01 00000000 00", PacketKind::KeyFrameStart},  // no error correction data
        {"82 00 00 00 51", "81 01 00", PacketKind::KeyFrameStart},  // no offset field
        {"82 00 00 01 5d", "82  01 01 00000000 01 ff 0200 aabb  81 02 00000000", PacketKind::KeyFrameStart},
        {"82 00 00 20 5d 28", "81 01 00000000 00", PacketKind::KeyFrameStart},
        {"82 00 00 00 5d", "81 01 10000000 00", PacketKind::Ordinary},  // the middle of a key frame
        {"82 00 00 00 5d", "01 01 00000000 00", PacketKind::Ordinary},
        {"82 00 00 20 5d 29", "81 01 00000000 00", PacketKind::OtherLength},
        {"82 00 00 00 5d", "01 01 00000000 ff", PacketKind::Overrun},
        {"82 00 00 01 5d", "c2  01 01 00000000 00 ffffffff", PacketKind::Overrun},
        {"82 00 00 00 1d", "81 01 00000000 00", PacketKind::NoStreamNumber},
        {"82 00 00 01 5d", "02  01 01 00000000 00", PacketKind::NoPayloadLengths},
        {"82 00 00 01 5d", "42  01 01 00000000 00 14", PacketKind::PayloadsMissing},
    };
    for (const auto& [flags, payloads, kind] : cases) {
        const asf::PacketInfo packet = asf::ParsePacket(Padded(Hex(flags + timeAndDuration + payloads), 40));
        EXPECT_EQ(packet.kind, kind) << flags << " / " << payloads;
        // The send time is checked only for key frame starts.
        EXPECT_TRUE(kind != PacketKind::KeyFrameStart || packet.sendTime == 7);
    }
}

TEST(Asf, FindsTheFirstKeyFramePacket) {
    const Bytes key = AsfPacket(50, true);
    // Looks like the beginning of a packet but has no stream number. At 13 bytes, two of them put
    // the real packet at 26 and three at 39.
    const Bytes falseStart = Padded(Hex("82 00 00 00 1d"), 13);
    const auto find = [](const Bytes& bytes, uint32_t lowest = 0) {
        return asf::FindKeyFramePacket(bytes, kAsfPacketSize, lowest);
    };
    EXPECT_EQ(find(Join({Filler(5), AsfPacket(10), key, key})), 45);
    // The lowest time 51 passes over the packet sent at 50.
    EXPECT_EQ(find(Join({key, AsfPacket(60, true)}), 51), 40);
    EXPECT_EQ(find(Join({falseStart, falseStart, key})), 26);
    // After three false starts a packet counts only when another one follows it.
    EXPECT_FALSE(find(Join({falseStart, falseStart, falseStart, key})));
    EXPECT_EQ(find(Join({falseStart, falseStart, falseStart, key, Hex("82 00 00")})), 39);
    // The key frame packet lacks its last byte, and an incomplete packet is not taken.
    EXPECT_FALSE(find(Join({AsfPacket(10), Padded(key, 39)})));
    EXPECT_FALSE(asf::FindKeyFramePacket(key, 0));
}

TEST(RealMedia, AcceptsOnlyPlausibleHeaders) {
    const auto parse = [](std::string_view digits) { return realmedia::ParsePacketHeader(Hex(digits), 100); };
    // For a stated size of 100, a length of 0x7d, or 125, is the most that is accepted; 0x7e is
    // refused below.
    const auto longest = parse("0000 007d 0001 01020304 00 02");
    ASSERT_TRUE(longest);
    EXPECT_EQ(longest->length, 125);
    EXPECT_EQ(longest->timestamp, 0x01020304);
    for (const char* bad :
         {"0000 007e 0001 01020304 00 02", "0000 0000 0001 01020304 00 02", "0001 0020 0001 01020304 00 02",
          "0000 0020 0002 01020304 00 02", "0000 0020 0001 01020304 01 02", "0000 0020 0001 01020304 00"}) {
        EXPECT_FALSE(parse(bad)) << bad;
    }
    EXPECT_EQ(realmedia::MaxPacketSize(RealMediaHeader(1400)), 1400);
    EXPECT_FALSE(realmedia::MaxPacketSize(Padded(RealMediaHeader(1400), 29)));
}

TEST(RealMedia, FindsAStartThatTheFollowingHeadersBearOut) {
    const auto find = [](const Bytes& bytes) { return realmedia::FindPacketStart(bytes, 100); };
    const Bytes packet = RealMediaPacket(0x01010101, 30);
    EXPECT_EQ(find(Join({Filler(3), packet, packet})), 3);
    // The header at 0 leads to offset 30, where there is only filler, so the start is the packet
    // after it at 30 + 12 = 42.
    EXPECT_EQ(find(Join({packet, Filler(12), packet})), 42);
    // The timestamp would go backwards from the first packet to the second, so the first is
    // rejected.
    EXPECT_EQ(find(Join({RealMediaPacket(0x01010102, 30), packet})), 30);
    // Too few bytes follow to judge the next header, and that doesn't count against the first.
    EXPECT_EQ(find(Join({packet, Padded(packet, 5)})), 0);
    EXPECT_EQ(find(Padded(packet, 12)), 0);
    EXPECT_FALSE(find(Padded(packet, 11)));
}

// Following the chain anew from each of its links would take hours.
TEST(RealMedia, GetsThroughALongBrokenChain) {
    // A link is a bare 12-byte header, so about 333,000 of them lead one to the next until the
    // filler at the end breaks the chain for every start. Walking to the break from each link
    // would take over 50 billion steps, so links already found to fail must not be followed again.
    ByteWriter chain;
    const Bytes link = RealMediaPacket(0x01010101, 12);
    while (chain.Size() < 4'000'000) chain.Append(link);
    EXPECT_FALSE(realmedia::FindPacketStart(chain.Append(Filler(12)).View(), 12));
}

}  // namespace
}  // namespace qel::engine
