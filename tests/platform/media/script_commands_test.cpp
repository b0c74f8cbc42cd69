/*
 * Checks script commands in an ASF stream from both sides: the scanner that picks them out of
 * arriving bytes, and the functions that build a cue packet and add its stream to a header.
 * Broadcast supplies a header and packets, which Whole joins into one stream. ffmpeg and ffprobe
 * then act as independent readers of the result.
 */
#include "tools/qelnet/script_commands.h"

#include <gmock/gmock.h>

#include "engine/framing/asf.h"
#include "platform/media/script_scanner.h"
#include "tests/support/clips.h"
#include "tests/support/support.h"

namespace qel::media {
namespace {

using namespace test;

std::string Whole(const Broadcast& broadcast) {
    std::string stream = broadcast.header;
    for (const Broadcast::Packet& packet : broadcast.packets) stream += packet.bytes;
    return stream;
}

TEST(ScriptCommands, TheScannerFindsEachCueWhereverTheBytesAreCut) {
    Broadcast broadcast(0x00FF00, 5s);
    broadcast.AddCue(1s, "adEvent30");
    broadcast.AddCue(3s, "adEvent300");
    const std::string stream = Whole(broadcast);
    // The layout test below shows packets of 3200 bytes, so pieces of 1 and 1000 bytes cut through
    // them, while the last size hands over everything at once.
    for (const size_t pieceSize : {size_t(1), size_t(1000), stream.size()}) {
        // The scanner keeps unfinished bytes from one Scan to the next, so each piece size needs a
        // fresh one.
        ScriptScanner scanner;
        std::vector<ScriptCommand> found;
        for (ByteReader in(AsBytes(stream)); in.Remaining() > 0;) {
            std::ranges::copy(scanner.Scan(in.Take(std::min(pieceSize, in.Remaining()))), std::back_inserter(found));
        }
        ASSERT_EQ(found.size(), 2) << pieceSize;
        EXPECT_EQ(found[0].type, "EVENT");
        EXPECT_EQ(found[0].text, "adEvent30");
        EXPECT_EQ(found[1].text, "adEvent300");
        // The place need not be exact: a cue asked for at 1 s may be found from 900 to 1300 ms.
        EXPECT_NEAR(found[0].position.count(), 1100, 200);
        EXPECT_NEAR(found[1].position.count(), 3100, 200);
    }
}

TEST(ScriptCommands, ACueLeavesPictureAndSoundAsTheyWere) {
    // The hash covers the decoded output, not the file, so extra packets don't change it as long
    // as picture and sound stay the same.
    const auto decoded = [](const Broadcast& broadcast) {
        ReplaceFile(Root() / "stream", Whole(broadcast));
        return Output({"ffmpeg", "-nostdin", "-v", "error", "-xerror", "-i", Root() / "stream", "-f", "md5", "-"});
    };
    Broadcast broadcast(0x00FF00, 3s);
    const std::string without = decoded(broadcast);
    broadcast.AddCue(1s, "adEvent30");
    EXPECT_EQ(decoded(broadcast), without);
    // Reads the file left by the last call of decoded, the one with the cue. EVENT and adEvent30
    // are stored as UTF-16 with a closing zero each: 12 + 20 = 32 bytes.
    EXPECT_EQ(Output({"ffprobe", "-v", "error", "-select_streams", "d", "-show_entries", "packet=size", "-of", "csv",
                      Root() / "stream"}),
              "packet,32\n");
}

TEST(ScriptCommands, ACuePacketIsLaidOutAsTheEngineExpects) {
    const Broadcast broadcast(0x00FF00, 2s);
    const ByteView header = AsBytes(broadcast.header);
    const Bytes previous = Hex("82 0000 00 5d  10270000 0000  01 01 00000000 00");  // sent at 10 s
    const auto cue = qelnet::MakeEventPacket(header, previous, "a", 0);

    // Numbers are little-endian. The text takes 12 bytes for EVENT and 4 for "a", hence the object
    // size 10000000, which is 16. Everything up to the end of the text takes 44 bytes, so the
    // padding 540c is 3200 - 44 = 3156. The send time, 10,000 ms, is taken from the previous
    // packet.
    Bytes expected =
        Hex("82 0000 10 5d 540c  10270000 0000  03 01 00000000 08 10000000 2c330000"
            "4500 5600 4500 4e00 5400 0000  6100 0000");
    expected.resize(3200);
    EXPECT_EQ(cue, expected);
    EXPECT_EQ(engine::asf::MaxPacketSize(header), 3200);
    // A cue packet must not pass for one that starts a key frame.
    EXPECT_EQ(engine::asf::FindKeyFramePacket(expected, 3200), std::nullopt);

    // As UTF-16 the 1600 letters alone fill 3200 bytes, so the cue can't fit in one packet and is
    // refused.
    EXPECT_EQ(qelnet::MakeEventPacket(header, previous, std::string(1600, 'a'), 0), std::nullopt);
    EXPECT_EQ(qelnet::AddCommandStream(header.first(100)), std::nullopt);
}

}  // namespace
}  // namespace qel::media
