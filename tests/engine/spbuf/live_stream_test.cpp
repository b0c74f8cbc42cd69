#include "engine/spbuf/live_stream.h"

#include <fstream>

#include "engine/spbuf/block_assembler.h"
#include "tests/engine/framing/packets.h"

namespace qel::engine {
namespace {

using namespace test;

LiveStream Stream(uint32_t now = 100'000, uint32_t block = 1000, uint16_t ringSize = 112) {
    LiveStream stream;
    SetUpRing(stream, {{.type = 1, .blockTime = 100, .ringSize = ringSize, .block = block}, AsfHeader(40)}, now);
    return stream;
}

TEST(Ring, BeginsAtThePresentBlockAndFollowsTheClockAcrossItsWrap) {
    EXPECT_EQ(Stream(100'050, 990).ring.BlockStart(), 1000U);
    EXPECT_EQ(Stream(100'050, 1007).ring.BlockStart(), 1000U);

    LiveStream stream = Stream(4'294'967'200, 42'949'672);
    stream.ring.Store(42'949'673, Filler(1));
    stream.ring.Store(42'949'675, Filler(2));
    EXPECT_TRUE(spbuf_update(stream, 103));
    EXPECT_EQ(stream.ring.Available(), 2U);
    EXPECT_TRUE(spbuf_update(stream, 104));
    EXPECT_EQ(stream.ring.BlockStart(), 42'949'674U);
    EXPECT_EQ(stream.ring.Available(), 1U);
    EXPECT_EQ(stream.ring.Payload(42'949'675).size(), 2U);
    EXPECT_FALSE(spbuf_update(stream, 104 + 3201));
}

TEST(Continuity, WaitsForEveryCheckedBlockAndStartsAtTheKeyFrame) {
    LiveStream stream = Stream();
    for (uint32_t block = 1000; block < 1060; ++block) {
        const Bytes payload = Join({AsfPacket(block), AsfPacket(block, block == 1011)});
        if (block != 1033) stream.ring.Store(block, payload);
    }
    ASSERT_TRUE(spbuf_update(stream, 100'200));
    EXPECT_FALSE(stream.playReady);

    stream.ring.Store(1033, {});
    ASSERT_TRUE(spbuf_update(stream, 100'400));
    EXPECT_TRUE(stream.playReady);
    EXPECT_EQ(stream.restartPosition, (StreamPosition{1011, 40}));
}

TEST(Continuity, NeverPassesWithNoBlocksToCheck) {
    LiveStream stream = Stream(100'000, 1000, 20);
    for (uint32_t block = 1000; block < 1020; ++block) stream.ring.Store(block, AsfPacket(block, true));
    ASSERT_TRUE(spbuf_update(stream, 100'200));
    EXPECT_FALSE(stream.playReady);
}

TEST(HeaderSwitch, HappensAtItsBlockAndKeepsTheRingSize) {
    LiveStream stream = Stream();
    EXPECT_FALSE(TakeNextHeader(stream, {{.blockTime = 100, .ringSize = 9, .block = 1000}, {}}));
    EXPECT_TRUE(TakeNextHeader(stream, {{.blockTime = 100, .ringSize = 9, .block = 1003}, Filler(5)}));
    ASSERT_TRUE(spbuf_update(stream, 100'200));
    EXPECT_FALSE(stream.playReady);
    ASSERT_TRUE(spbuf_update(stream, 100'400));
    EXPECT_TRUE(stream.playReady);
    EXPECT_EQ(stream.current.bytes, Filler(5));
    EXPECT_EQ(stream.current.description.ringSize, 112);
}

TEST(BlockAssembler, GivesABlockOnlyWhenEveryByteHasArrived) {
    BlockAssembler blocks;
    EXPECT_FALSE(blocks.Add({.block = 1, .blockSize = 3, .data = Hex("01")}, 100).whole);
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(blocks.Add({.block = 1, .offset = 2, .data = Hex("03")}, 100).whole);
    EXPECT_FALSE(blocks.Add({.block = 1, .offset = 2, .data = Hex("ffff")}, 100).sound);
    EXPECT_FALSE(blocks.Add({.block = 1, .blockSize = 4, .data = Hex("ff")}, 100).sound);
    EXPECT_FALSE(blocks.Add({.block = 2, .blockSize = 101}, 100).sound);
    EXPECT_EQ(blocks.Add({.block = 1, .offset = 1, .data = Hex("02")}, 100).whole, Hex("010203"));
}

TEST(BlockAssembler, DropsTheOldestUnfinishedBlockForWantOfRoom) {
    BlockAssembler blocks;
    for (const uint32_t block : {1, 2}) blocks.Add({.block = block, .blockSize = 60}, 100);
    EXPECT_FALSE(blocks.Add({.block = 1, .data = Filler(60)}, 100).whole);
    EXPECT_TRUE(blocks.Add({.block = 2, .data = Filler(60)}, 100).whole);
}

TEST(StartSettings, AreTheDefaultsUnlessTheFileSaysOtherwise) {
    const Path file = Root() / "qelplayer.ini";
    EXPECT_EQ(ReadStartSettings(file), (StartSettings{13, 100, 50'000, 3}));
    std::ofstream(file) << "timedelay=9\n[QELPLAYER]\nContinusBlock = 20\nreleasetimeout=abc\n";
    EXPECT_EQ(ReadStartSettings(file), (StartSettings{20, 100, 0, 3}));
}

}  // namespace
}  // namespace qel::engine
