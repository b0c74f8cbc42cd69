/*
 * Pins the wire format of peer and broker messages from three sides: built bytes against
 * hand-written hex, built messages parsed back, and parsers given one byte too few. The constants
 * pair a value with the hex expected for it, so a change of layout must be made in both. The
 * messages open with a 16-bit length that counts itself; those to and from the broker then carry
 * eight id bytes before the type, all zero when the broker is the sender.
 */
#include "engine/spmsg/broker_messages.h"
#include "engine/spmsg/peer_messages.h"
#include "tests/support/support.h"

namespace qel::engine {
namespace {

using enum MessageType;
using test::Hex;

const PeerId kId = ByteReader(Hex("0102030405060708")).Array<8>();
const peer_addr kPeer{kId, {{0x0A000001}, 0x1111}, {{0xC0A80002}, 0x2222}, 0x120, {}};
const std::string kIdText = " 0102030405060708 ";
const std::string kPlace = " 0a000001 1111 c0a80002 2222 0120 000000000000 ";
const std::string kHealthText =
    " 00000007 03ca 83ca 0002 0000 00000003 00000004 00000005 00000006 00000008 00000009 00000064";
// The true goes out as the top bit over a second 970 (0x83ca), and the two values shifted by 16 go
// out as plain 5 and 6. Their low 16 bits aren't sent, so they must be zero for the round trip to
// compare equal.
const Health kHealth{7, 970, true, 2, 3, 4, 5 << 16, 6 << 16, 8, 9, 100};

// Ten blocks from 0xFFFFFFFF cross the wrap of the 32-bit number, so block 8 has index 9. Bits
// fill a byte from the lowest, which gives 01 for index 0 and 02 for index 9.
BlockMap Map() {
    BlockMap map(0xFFFFFFFF, 10);
    map.Set(0xFFFFFFFF);
    map.Set(8);
    return map;
}

TEST(Messages, AreBuiltByteForByte) {
    const Bytes data = Hex("aabb");
    const std::pair<Bytes, std::string> cases[] = {
        {BuildGreeting(MSG_CONNECT, {7, kPeer}),
         "0036 01 05 00000007" + kIdText + kPlace + "03ca 51656c506c617965722f4c696e757820"},
        {BuildAccept(7, kId), "0014 01 01 03ca 0009 00000007" + kIdText},
        {BuildDeny(2), "000c 01 02 00000002 00000000"},
        {BuildBareRequest(MSG_HEALTH_REQUEST), "0004 01 2a"},
        {BuildPeerListRequest(7), "000a 01 15 00000007 03ca"},
        {BuildPeerList({7, {kPeer}}), "002a 01 16 00000007 000000000000" + kIdText + kPlace},
        {BuildStreamHeader(MSG_PUT_RESOURCE_HEADE, {1, 2, 3, 4, 5, 6, 7}, data),
         "001e 01 1d 00000001 00000002 00000003 00000004 0005 0006 00000007 aabb"},
        {BuildHealth(kHealth), "002c 01 2b" + kHealthText},
        {BuildAvailability(Map()), "000a 01 29 ffffffff 01 02"},
        {BuildBlockRequest({Map(), 5}), "000e 01 3c ffffffff 00000005 01 02"},
        {BuildBlockChunk({.block = 9, .blockSize = 3000, .queued = 4, .data = data}),
         "000f 01 3d 00000009 00000bb8 04 aabb"},
        {BuildBlockChunk({.block = 9, .offset = 1427, .queued = 4, .data = data}),
         "000e 01 3e 00000009 000593 04 aabb"},
        {BuildRegister({7, 0x0A0B, kPeer}),
         "003e" + kIdText + "01 14 00000007 0000000000000a0b" + kIdText + "3030303030303030" + kPlace + "03ca"},
        {BuildBrokerPeerListRequest(kId, 7), "0012" + kIdText + "01 15 00000007 03ca"},
        {BuildLeave(kId, 7), "0020" + kIdText + "01 06 00000007" + kIdText + "0000000000000000"},
        {BuildBrokerHealth(kId, kHealth), "0034" + kIdText + "01 2b" + kHealthText},
        {BuildBrokerDeny(0x10102), "0014 0000000000000000 01 02 00000000 00010102"},
        {BuildBrokerPeerList({&kPeer, 1}), "0032 0000000000000000 01 16 00000000000000000000" + kIdText + kPlace},
    };
    for (const auto& [built, expected] : cases) EXPECT_EQ(built, Hex(expected)) << expected;
}

TEST(Messages, ParseToWhatWasSent) {
    EXPECT_EQ(ParseGreeting(BuildGreeting(MSG_CONNECT, {7, kPeer}))->sender, kPeer);
    EXPECT_EQ(ParseRegister(BuildRegister({7, 1, kPeer}))->peer, kPeer);
    EXPECT_EQ(ParseHealth(BuildHealth(kHealth)), kHealth);
    EXPECT_EQ(ParseBrokerPeerList(BuildBrokerPeerList({&kPeer, 1})), std::vector{kPeer});
    EXPECT_FALSE(ParseAccept(Hex("000c 01 01 03ca 0009 00000007"))->id);
}

TEST(Messages, AreRefusedWhenAFieldIsCutOff) {
    const auto needs = [](size_t size, auto parse) {
        // The filler 61 is 0x3d, which as a type byte selects the chunk form with a block size: 2
        // + 2 + 4 + 4 + 1 = 13 bytes before the data.
        Bytes message(size, std::byte{61});
        const bool whole = parse(message).has_value();
        message.pop_back();
        return whole && !parse(message);
    };
    EXPECT_TRUE(needs(38, ParseGreeting));
    EXPECT_TRUE(needs(12, ParseAccept));
    // Twelve bytes carry no id and twenty carry one; nineteen are refused, not read as an accept
    // without an id.
    EXPECT_TRUE(needs(20, ParseAccept));
    EXPECT_TRUE(needs(14, ParsePeerList));
    EXPECT_TRUE(needs(28, ParseStreamHeader));
    EXPECT_TRUE(needs(44, ParseHealth));
    EXPECT_TRUE(needs(13, ParseBlockChunk));
    // The bits of 100 blocks take 13 bytes, after 8 bytes of length, type and first block.
    EXPECT_TRUE(needs(21, [](ByteView message) { return ParseAvailability(message, 100); }));
    EXPECT_TRUE(needs(25, [](ByteView message) { return ParseBlockRequest(message, 100); }));
    EXPECT_TRUE(needs(12, ParseBrokerHeader));
    EXPECT_TRUE(needs(20, ParseBrokerDeny));
    EXPECT_TRUE(needs(22, ParseBrokerPeerList));
}

}  // namespace
}  // namespace qel::engine
