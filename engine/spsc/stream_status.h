// What the engine tells the window that it reports to. Every message owns a copy of its argument.
#pragma once

#include <string>
#include <variant>

#include "platform/os/window.h"

namespace qel::engine {

inline constexpr uint32_t WM_STREAM_STATUS = WM_USER + 0x1002;

enum class StatusCode : int32_t {
    Starting = 1,
    EngineReady = 2,  // int32_t: the link type
    Connecting = 3,
    Buffering = 4,     // spstatus
    Playing = 5,       // spstatus
    StreamReady = 7,   // std::string: the player port and the play path, "8901/"
    StartFailed = 9,   // int32_t: -50 no address service, -51 no time service
    Ended = -31,       // StreamEndInfo
    MediaError = -37,  // never from the engine: the control posts it to itself
};

struct spstatus {
    uint32_t uploadRate = 0;  // bytes a second
    uint32_t downloadRate = 0;
    uint64_t bytesUploaded = 0;
    uint64_t bytesDownloaded = 0;
    uint32_t peers = 0;
    uint32_t bufferFill = 0;  // percent
    uint32_t streamType = 0;  // 1 or 2 ASF, 3 or 4 RealMedia, 0 before the header
    bool playReady = false;
    bool ended = false;
};

// Why a stream ended by itself. A broker's deny gives its own reason instead (engine/spmsg/broker_messages.h).
inline constexpr int32_t kErrorQuit = -31;      // the broker said so
inline constexpr int32_t kErrorRefused = -34;   // a deny without a reason
inline constexpr int32_t kErrorStalled = -37;   // no port, no peers, no blocks, or the ring fell behind
inline constexpr int32_t kErrorNoBroker = -39;  // also when the wait for the sockets failed

struct StreamEndInfo {
    static constexpr uint32_t kEndedByItself = 0x10000000;

    uint32_t flags = 0;  // 0 when it was stopped
    int32_t error = 0;

    bool operator==(const StreamEndInfo&) const = default;
};

// The payload of WM_STREAM_STATUS, whose wParam repeats the code.
struct StreamStatus {
    using Argument = std::variant<std::monostate, int32_t, spstatus, std::string, StreamEndInfo>;

    StatusCode code{};
    Argument argument;
    uint32_t play = 0;  // CStreamEngine::PlayNumber() of the play that it is about; 0 when it is about none
};

// False when the window is gone.
inline bool PostStreamStatus(HWND window, StreamStatus status) {
    const auto code = WPARAM(status.code);
    return PostMessage(window, {.id = WM_STREAM_STATUS, .wParam = code, .payload = std::move(status)});
}

}  // namespace qel::engine
