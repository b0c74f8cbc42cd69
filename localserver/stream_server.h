// Joins the web server kit to producers that answer at their own pace. Each request gets one of 128 response slots: a
// producer fills it from any thread, and the poll thread drains it into the connection. Its owner's thread starts and
// stops it.
#pragma once

#include <mutex>
#include <optional>

#include "localserver/query.h"
#include "platform/httpd/httpd.h"
#include "platform/os/bytes.h"
#include "platform/os/worker.h"

namespace qel::localserver {

// The slot's index in the high half and its generation, never 0, in the low half. It goes stale when the slot is
// released, which is how a producer learns that its client has gone.
enum class SlotHandle : uint32_t { None = 0 };

enum class WriteResult { Refused = -1, NoRoom = 0, Written = 1 };

inline constexpr size_t kSlotCount = 128;
inline constexpr size_t kSlotCapacity = 2 * 1024 * 1024;
inline constexpr size_t kSlotFramingRoom = 30;  // what each write needs beside its bytes

struct SlotInfo {
    std::string contentType;
    uint32_t contentLength = 0;
    bool chunked = false;
};

// Runs on the poll thread. It, or whoever it hands the slot to, must finish or abort the slot.
using UrlCallback = std::function<void(SlotHandle, const QueryMap&)>;

struct UrlHandlerEntry {
    std::string path;
    UrlCallback handler;
};

class CStreamServer {
public:
    static constexpr int kCannotListen = -2;

    // `onRoom` is called when a write that got NoRoom is worth another try.
    CStreamServer(Clock& clock, std::function<void()> onRoom) : m_clock(clock), m_onRoom(std::move(onRoom)) {}

    // 0 or kCannotListen.
    int StartServer(uint16_t port, const std::vector<UrlHandlerEntry>& urls);
    // -1 unless the server was started.
    int StartPollThread();
    // Returns when the poll thread has ended and every connection is closed.
    void StopServer();

    // These give 0, or -1 when the handle is stale or the slot finished.
    int SetSlotInfo(SlotHandle handle, SlotInfo info);
    // Without a content type, the client gets no answer at all.
    int FinishSlot(SlotHandle handle);
    // Ends an answer that is incomplete: a chunked one lacks its last chunk, any other falls short of its length.
    int AbortSlot(SlotHandle handle);
    // All of the bytes, or none.
    WriteResult WriteSlot(SlotHandle handle, ByteView bytes);

    // The poll thread's side of the slots. None when all are in use.
    SlotHandle AllocateSlot();
    int ReleaseSlot(SlotHandle handle);

private:
    struct Answer {
        SlotInfo info;
        Bytes buffer;
        bool finished = false;
        bool starved = false;  // a write waits for room
    };

    struct StreamSlot {
        std::mutex mutex;
        uint16_t generation = 0;
        std::optional<Answer> answer;  // while the slot is in use
    };

    // The answer of a valid handle with its slot's lock held, or false.
    class LockedSlot {
    public:
        LockedSlot() = default;
        LockedSlot(StreamSlot& slot, uint16_t generation);

        explicit operator bool() const { return m_slot != nullptr; }
        Answer* operator->() const { return &*m_slot->answer; }
        bool IsWritable() const { return m_slot != nullptr && !m_slot->answer->finished; }
        void Free() { std::exchange(m_slot, nullptr)->answer.reset(); }

    private:
        std::unique_lock<std::mutex> m_lock;
        StreamSlot* m_slot = nullptr;
    };

    LockedSlot LookupSlot(SlotHandle handle);
    void WakeProducer(const LockedSlot& slot);

    void PollThread(std::stop_token stop);
    void HandleRequest(httpd::CallbackArgs& args, const UrlCallback& handler);
    void BeginRequest(httpd::CallbackArgs& args, const UrlCallback& handler);
    void SendHeaders(httpd::CallbackArgs& args);
    void SendBody(httpd::CallbackArgs& args);

    Clock& m_clock;
    const std::function<void()> m_onRoom;
    std::array<StreamSlot, kSlotCount> m_slots;
    size_t m_nextSlot = 0;
    httpd::ContextHandle m_context;
    Worker m_pollThread;
};

}  // namespace qel::localserver
