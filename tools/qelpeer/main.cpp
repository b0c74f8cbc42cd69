// qelpeer: the streaming engine alone, on one qelp:// URL.
#include "engine/spsc/stream_engine.h"
#include "platform/os/command_line.h"
#include "platform/os/hex.h"
#include "platform/os/signals.h"

namespace qel::qelpeer {
namespace {

using namespace engine;

// Waking much more often would cost as much as the streaming does.
constexpr Milliseconds kQuitCheckPeriod = 250ms;

struct Arguments {
    std::string url;
    uint16_t port = 0;
    std::optional<PeerId> peerId;
};

void DescribeOptions(CLI::App& app, Arguments& arguments) {
    app.add_option("URL", arguments.url, "The stream, such as qelp://127.0.0.1:3940/101.0.0.0")->required();
    app.add_option("--port", arguments.port, "The port that other peers call (default: a random one)");
    const auto takePeerId = [&](const std::string& digits) {
        arguments.peerId = HexToArray<sizeof(PeerId)>(digits);
        if (!arguments.peerId) throw CLI::ValidationError("--peer-id", "it must be 16 hexadecimal digits");
    };
    app.add_option_function<std::string>("--peer-id", takePeerId, "This peer's id (default: a random one)")
        ->type_name("HEX16");
}

std::string ArgumentText(const StreamStatus& status) {
    if (const auto* number = std::get_if<int32_t>(&status.argument)) {
        return status.code == StatusCode::EngineReady ? fmt::format("{:#x}", *number) : std::to_string(*number);
    }
    if (const auto* record = std::get_if<spstatus>(&status.argument)) {
        return fmt::format("fill={} peers={} down={} up={} downloaded={} uploaded={} type={}", record->bufferFill,
                           record->peers, record->downloadRate, record->uploadRate, record->bytesDownloaded,
                           record->bytesUploaded, record->streamType);
    }
    if (const auto* end = std::get_if<StreamEndInfo>(&status.argument)) {
        return fmt::format("flags={:#x} error={}", end->flags, end->error);
    }
    const auto* text = std::get_if<std::string>(&status.argument);
    return text != nullptr ? *text : "0";
}

std::string_view Reason(StartResult result) {
    switch (result) {
        case StartResult::ConnectivityUnknown: return "the network adapters can't be read";
        case StartResult::Offline: return "this machine is offline";
        case StartResult::NoSocket: return "no socket can be opened";
        case StartResult::NoEnginePort: return "the port is taken";
        default: return "the address service or the time service doesn't answer";
    }
}

std::string_view Reason(const StreamEndInfo& end) {
    switch (end.error) {
        case 0: return "for no known reason";
        case kErrorQuit: return "the broker said so, or the URL names no stream";
        case kErrorStalled: return "no port, no peers or no blocks";
        case kErrorNoBroker: return "the broker can't be reached";
        default: return "the broker refused it";
    }
}

// Prints what the engine reports.
class StatusWindow {
public:
    HWND Handle() const { return m_window.Handle(); }
    const std::optional<StreamEndInfo>& End() const { return m_end; }

    void PrintBacklog() {
        m_upToDate = false;
        PostMessage(Handle(), {.id = kEndOfBacklog});
        PumpMessagesUntil([this] { return m_upToDate; });
    }

private:
    static constexpr uint32_t kEndOfBacklog = WM_USER;

    LRESULT Print(const Message& message) {
        m_upToDate |= message.id == kEndOfBacklog;
        const auto* status = message.Payload<StreamStatus>();
        if (status == nullptr) return 0;
        Log("status {} {}", int(status->code), ArgumentText(*status));
        if (const auto* end = std::get_if<StreamEndInfo>(&status->argument)) m_end = *end;
        return 0;
    }

    bool m_upToDate = false;
    std::optional<StreamEndInfo> m_end;
    Window m_window{[this](const Message& message) { return Print(message); }};
};

int Play(const Arguments& arguments) {
    StatusWindow window;
    CStreamEngine engine(LoadDeployment().engine);
    engine.SetWindow(window.Handle());
    engine.SetEnginePort(arguments.port);
    if (arguments.peerId) engine.SetPeerId(*arguments.peerId);

    const StartResult started = engine.Start();
    window.PrintBacklog();
    if (started != StartResult::Ready) {
        LogError("qelpeer: the engine can't start: {}", Reason(started));
        return kExitFailure;
    }

    engine.SetChannelUrl(arguments.url);
    engine.Play();
    PumpMessagesUntil([&] { return window.End() || QuitRequested(); }, Milliseconds::max(), kQuitCheckPeriod);
    const std::optional<StreamEndInfo> end = window.End();
    engine.StopThreads();
    window.PrintBacklog();
    if (!end) return 0;
    LogError("qelpeer: the stream has ended: {} (error {})", Reason(*end), end->error);
    return kExitFailure;
}

int Run(int argc, char** argv) {
    Arguments arguments;
    CLI::App app(
        "Joins a channel's swarm and serves the stream on a local port. \"status 7 8901/\" says that "
        "http://127.0.0.1:8901/ can be played.",
        "qelpeer");
    DescribeOptions(app, arguments);
    if (const auto exitCode = ParseCommandLine(app, argc, argv)) return *exitCode;
    try {
        return Play(arguments);
    } catch (const DeploymentError& error) {
        LogError("qelpeer: {}", error.what());
        return kExitFailure;
    }
}

}  // namespace
}  // namespace qel::qelpeer

int main(int argc, char** argv) {
    qel::CatchQuitSignals();
    return qel::qelpeer::Run(argc, argv);
}
