#include "engine/sio/tcp_sio.h"
#include "tests/support/support.h"

namespace qel::engine {
namespace {

using test::Hex;
using test::WaitUntil;

const CipherKey kKey{std::byte{1}, std::byte{2}, std::byte{3}};

Bytes Message(size_t size, uint8_t type = 5) {
    return ByteWriter().U16(uint16_t(size)).U8(1).U8(type).Zeros(size - kMinMessageSize).Take();
}

Bytes Encoded(ByteView message, CodecMode mode) {
    Bytes storage;
    ByteView wire;
    EXPECT_GT(EncodeMessage(message, {mode, &kKey, 0x12345678}, storage, wire), 0);
    return ToBytes(wire);
}

TEST(Codec, StampsSealsAndEnciphersAsOpensslDoes) {
    EXPECT_EQ(Crc16X25(AsBytes("123456789")), 0x906E);
    for (const auto& [mode, sealed, enciphered] :
         {std::tuple(CodecMode::WholeEnciphered, 20U, 32U), {CodecMode::HeadEnciphered, 16U, 16U}}) {
        Bytes plain = Hex("0014 01 05 0000 5678");
        plain.resize(32);
        const uint16_t crc = Crc16X25(ByteView(plain).first(sealed));
        plain[4] = std::byte(crc);
        plain[5] = std::byte(crc >> 8);
        const std::string body = test::OpensslEncipher(kKey, AsText(plain)).substr(0, enciphered);
        const Bytes wire = Encoded(Message(20), mode);
        EXPECT_EQ(AsText(wire), enciphered == 32 ? "C" + body : "D" + body + std::string(4, '\0'));

        Bytes message;
        EXPECT_EQ(DecodeMessage(wire, &kKey, message).value().consumed, wire.size());
        EXPECT_EQ(message, ToBytes(ByteView(plain).first(20)));
    }
}

TEST(Codec, RefusesWhatIsCutDamagedOrUnreadable) {
    Bytes message;
    for (const CodecMode mode : {CodecMode::WholeEnciphered, CodecMode::HeadEnciphered}) {
        Bytes wire = Encoded(Message(40), mode);
        for (size_t size = 0; size < wire.size(); ++size) {
            EXPECT_FALSE(DecodeMessage(ToBytes(ByteView(wire).first(size)), &kKey, message)) << size;
        }
        EXPECT_FALSE(DecodeMessage(wire, nullptr, message));
        EXPECT_FALSE(DecodeMessage(Encoded(Message(40, 1), mode), &kKey, message));
        wire[20] ^= std::byte{1};
        EXPECT_EQ(DecodeMessage(wire, &kKey, message).has_value(), mode == CodecMode::HeadEnciphered);
    }
    EXPECT_TRUE(DecodeMessage(Encoded(Message(4), CodecMode::WholeEnciphered), &kKey, message));
}

class TcpSio : public testing::Test {
protected:
    void SetUp() override {
        Socket listener = ListenOn({kLoopbackAddress, 0}, 1);
        Socket own = Socket::Tcp();
        ASSERT_TRUE(listener.SetReceiveBuffer(2048) && own.SetSendBuffer(2048));
        ASSERT_TRUE(own.ConnectWithin(*listener.LocalEndpoint(), test::kPatience));
        ASSERT_TRUE(WaitUntil([&] { return bool(m_other = listener.Accept()); }));
        m_sio.emplace(std::move(own));
    }

    int Next() {
        EXPECT_TRUE(WaitUntil([&] { return m_sio->IsReadable() == 1; }));
        return m_sio->Receive(m_message, {.key = &kKey});
    }

    std::optional<CTcpSio> m_sio;
    Socket m_other;
    Bytes m_message;
};

TEST_F(TcpSio, DeliversWholeMessagesBeforeTheClose) {
    m_other.Send(Hex("0006 0102 aa"));
    EXPECT_EQ(Next(), kErrIncomplete);
    const Bytes enciphered = Encoded(Message(20), CodecMode::WholeEnciphered);
    m_other.Send(ByteWriter().Append(Hex("bb")).Append(enciphered).Append(Hex("0004 0103")).View());
    EXPECT_EQ(Next(), 6);
    EXPECT_EQ(m_message, Hex("0006 0102 aabb"));
    EXPECT_EQ(Next(), 20);
    m_other = {};
    EXPECT_EQ(Next(), 4);
    EXPECT_EQ(Next(), kErrClosed);
}

TEST_F(TcpSio, ALengthThatCanBeNoMessageIsAnError) {
    m_other.Send(Hex("0003 0102"));
    EXPECT_EQ(Next(), kErrReceive);
}

TEST_F(TcpSio, SendsNothingThatTheCodecRefuses) {
    EXPECT_EQ(m_sio->Send(Message(kMaxMessageSize + 1)), -33);
    EXPECT_EQ(m_sio->Send(Message(15), {CodecMode::HeadEnciphered, &kKey}), -33);
    EXPECT_EQ(m_sio->Send(Message(20), {CodecMode::WholeEnciphered}), -32);
    EXPECT_EQ(m_sio->Send(Message(20), {CodecMode(3), &kKey}), -31);
    EXPECT_FALSE(m_other.WaitReadable(0ms));
}

TEST_F(TcpSio, KeepsTheFramingWhenTheSocketTakesOnlyAPart) {
    uint8_t sent = 0;
    while (m_sio->SendGather({Hex("27f0 01"), Bytes(kMaxMessageSize - 3, std::byte(sent))}) > 0) ++sent;
    ASSERT_GT(sent, 0);

    CTcpSio reader(std::move(m_other));
    for (uint8_t index = 0; index < sent; ++index) {
        ASSERT_TRUE(WaitUntil([&] { return m_sio->IsReadable() == 0 && reader.Receive(m_message) > 0; }));
        EXPECT_EQ(std::count(m_message.begin() + 3, m_message.end(), std::byte(index)), kMaxMessageSize - 3);
    }
}

}  // namespace
}  // namespace qel::engine
