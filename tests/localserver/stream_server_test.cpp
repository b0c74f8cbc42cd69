#include "localserver/stream_server.h"

#include <gmock/gmock.h>

#include "localserver/blocking_queue.h"
#include "tests/localserver/server_fixture.h"

namespace qel::localserver {
namespace {

// The test is the producer.
class StreamServer : public testing::Test {
protected:
    void Serve() {
        const auto hold = [this](SlotHandle slot, const QueryMap&) { m_requests.Push(slot); };
        ASSERT_EQ(m_server.StartServer(kServerPort, {{"/x", hold}}), 0);
        ASSERT_EQ(m_server.StartPollThread(), 0);
    }

    SlotHandle NextSlot() { return m_requests.Pop().value(); }

    void AnswerInChunks(SlotHandle slot) {
        m_server.SetSlotInfo(slot, {.contentType = "text/plain", .chunked = true});
        for (const std::string& piece : {m_ten, std::string(), m_threeHundred})
            m_server.WriteSlot(slot, AsBytes(piece));
        m_server.FinishSlot(slot);
    }

    const std::string m_ten = std::string(10, 'a');
    const std::string m_threeHundred = std::string(300, 'b');
    StandingClock m_clock;
    CBlockingQueue<SlotHandle> m_requests;
    std::atomic<int> m_roomNotices = 0;
    CStreamServer m_server{m_clock, [this] { ++m_roomNotices; }};
};

TEST_F(StreamServer, SendsAnAnswerWithItsLength) {
    Serve();
    for (const uint32_t announced : {5, 0}) {
        test::RawClient client(kServerPort, test::GetRequest("/x"));
        const SlotHandle slot = NextSlot();
        m_server.SetSlotInfo(slot, {.contentType = "text/html", .contentLength = announced});
        if (announced != 0) {
            EXPECT_TRUE(client.WaitForServer());  // the headers leave before the text is there
        }
        m_server.WriteSlot(slot, AsBytes("hello"));
        m_server.FinishSlot(slot);
        EXPECT_EQ(client.ReadToEnd(),
                  "HTTP/1.1 200 OK\r\nDate: Wed, 03 Jul 2024 09:46:40 GMT\r\n"
                  "Last-Modified: Wed, 03 Jul 2024 09:46:40 GMT\r\nConnection: close\r\n"
                  "Cache-Control: no-cache\r\nContent-Type: text/html\r\nContent-Length: 5\r\n\r\n"
                  "hello");
    }
}

TEST_F(StreamServer, SendsChunksThatLibcurlReads) {
    Serve();
    const std::jthread producer([this] {
        AnswerInChunks(NextSlot());
        AnswerInChunks(NextSlot());
    });
    EXPECT_EQ(test::RawClient(kServerPort, test::GetRequest("/x")).ReadToEnd(),
              "HTTP/1.1 200 OK\r\nDate: Wed, 03 Jul 2024 09:46:40 GMT\r\n"
              "Last-Modified: Wed, 03 Jul 2024 09:46:40 GMT\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n"
              "Cache-Control: no-cache\r\nContent-Type: text/plain\r\n\r\n"
              "A\r\n" +
                  m_ten + "\r\n12C\r\n" + m_threeHundred + "\r\n0\r\n\r\n");
    EXPECT_EQ(GetWithCurl("/x"), m_ten + m_threeHundred);
}

TEST_F(StreamServer, The129thRequestGetsNoAnswerUntilASlotComesBack) {
    Serve();
    std::vector<test::RawClient> clients;
    std::vector<SlotHandle> slots;
    for (size_t i = 0; i < kSlotCount; ++i) {
        clients.emplace_back(kServerPort, test::GetRequest("/x"));
        slots.push_back(NextSlot());
    }
    EXPECT_EQ(test::RawClient(kServerPort, test::GetRequest("/x")).ReadToEnd(), "");

    m_server.FinishSlot(slots[5]);
    EXPECT_EQ(clients[5].ReadToEnd(), "");
    test::RawClient next(kServerPort, test::GetRequest("/x"));
    const SlotHandle reused = NextSlot();
    EXPECT_EQ(uint32_t(reused), 0x0005'0002U);
    EXPECT_EQ(m_server.WriteSlot(slots[5], AsBytes("late")), WriteResult::Refused);
    AnswerInChunks(reused);
    EXPECT_THAT(next.ReadToEnd(), testing::EndsWith("b\r\n0\r\n\r\n"));
}

TEST_F(StreamServer, AFullSlotRefusesUntilItsReleaseWakesTheProducer) {
    const SlotHandle slot = m_server.AllocateSlot();
    const Bytes bytes(2'097'152 - 29);
    EXPECT_EQ(m_server.WriteSlot(slot, ByteView(bytes).subspan(1)), WriteResult::Written);
    EXPECT_EQ(m_server.WriteSlot(slot, AsBytes("x")), WriteResult::NoRoom);

    EXPECT_EQ(m_server.ReleaseSlot(slot), 0);
    EXPECT_EQ(m_roomNotices, 1);
    EXPECT_EQ(m_server.WriteSlot(slot, AsBytes("x")), WriteResult::Refused);
    EXPECT_EQ(m_server.FinishSlot(slot), -1);
    EXPECT_EQ(m_server.ReleaseSlot(SlotHandle(0x0080'0001)), -1);
}

TEST_F(StreamServer, AGenerationIsNeverZero) {
    std::vector<SlotHandle> slots(kSlotCount);
    std::ranges::generate(slots, [&] { return m_server.AllocateSlot(); });
    for (uint32_t generation = 1; generation <= 65535; ++generation) {
        ASSERT_EQ(slots[0], SlotHandle(generation));
        m_server.ReleaseSlot(slots[0]);
        slots[0] = m_server.AllocateSlot();
    }
    EXPECT_EQ(slots[0], SlotHandle(1));
}

TEST(BlockingQueue, ClosingEndsThePushThatWaitsForRoom) {
    CBlockingQueue<int> queue;
    for (int item = 0; item < 1024; ++item) ASSERT_TRUE(queue.TryPush(item));
    EXPECT_FALSE(queue.TryPush(1024));

    std::atomic<int> pushed = 0;
    std::jthread producer([&] {
        while (queue.Push(0)) ++pushed;
    });
    EXPECT_EQ(queue.Pop(), 0);
    EXPECT_TRUE(test::WaitUntil([&] { return pushed == 1; }));
    queue.Close();
    producer.join();
    EXPECT_EQ(pushed, 1);
    EXPECT_FALSE(queue.Pop());
}

}  // namespace
}  // namespace qel::localserver
