#include "tools/demo/stage.h"

#include <fmt/core.h>

#include <algorithm>

#include "platform/os/folders.h"
#include "platform/os/signals.h"
#include "platform/os/text.h"
#include "tools/qelnet/lineup.h"
#include "tools/qelnet/options.h"

namespace qel::demo {
namespace {

constexpr auto kAdPeriod = 75s;
constexpr Milliseconds kPollPeriod = 50ms;
constexpr Milliseconds kTimeToQuit = 3s;

void Pause(Milliseconds duration) {
    if (WaitForQuit(duration)) throw Interrupted();
}

bool HasLine(const Path& file, std::string_view line) {
    const std::string text = ReadFile(file).value_or("");
    return std::ranges::count(Split(text, '\n'), line) > 0;
}

std::string LastLine(const Path& file) {
    const std::string text = ReadFile(file).value_or("");
    const auto lines = Split(text, '\n');
    return lines.empty() ? "" : std::string(lines.back());
}

// A program that doesn't quit in time is killed by its owner.
void AskToQuit(Process& process) {
    process.Signal(SIGTERM);
    process.Wait(kTimeToQuit);
}

}  // namespace

Stage::Stage(Path logFolder)
    : m_logFolder(std::move(logFolder)),
      m_environment{"QEL_ROOT=" + m_root.Get().native(), "QEL_DEPLOYMENT=", "no_proxy=127.0.0.1"} {
    std::filesystem::remove_all(m_logFolder);
    std::filesystem::create_directories(m_logFolder);
}

Stage::~Stage() {
    if (m_host) AskToQuit(m_host->process);
    for (Program& viewer : m_viewers) AskToQuit(viewer.process);
    if (m_network) AskToQuit(m_network->process);
}

void Stage::StartNetwork(const Path& video) {
    Command command{"qelnet", "--root", m_root.Get(), "--ad-period", std::to_string(kAdPeriod.count())};
    if (!video.empty()) command.insert(command.end(), {"--source", absolute(video)});
    m_network = Start("qelnet", command);
    while (!HasLine(m_network->log, "ready")) Run(kPollPeriod);
}

void Stage::StartViewers(int count) {
    const qelnet::Options network;
    const std::string url =
        fmt::format("qelp://{}:{}/{}.0.0.0", network.address.ToString(), network.brokerPort, qelnet::kMainChannel);
    for (int i = 1; i <= count; ++i) m_viewers.push_back(Start(fmt::format("viewer-{}", i), {"qelpeer", url}));
}

void Stage::RegisterPlayer() {
    Program host = Start("qelhost", {"qelhost", "--register", ProgramFolder() / "QELAx.so"});
    while (host.process.IsRunning()) Pause(kPollPeriod);
    if (host.process.Wait(0ms) != 0) Fail(host);
}

void Stage::OpenPage(const std::string& display) {
    if (!display.empty()) m_environment.insert(m_environment.end(), {"DISPLAY=" + display, "GDK_BACKEND=x11"});
    m_host = Start("qelhost", {"qelhost", ProgramFolder() / "demo.html"});
}

bool Stage::Run(Milliseconds duration) {
    const Milliseconds start = SystemClock().Ticks();
    while (SystemClock().Ticks() - start < duration) {
        Pause(kPollPeriod);
        if (!m_network->process.IsRunning()) Fail(*m_network);
        if (!m_host || m_host->process.IsRunning()) continue;
        if (m_host->process.Wait(0ms) != 0) Fail(*m_host);
        return false;
    }
    return true;
}

Stage::Program Stage::Start(std::string_view name, Command command) const {
    command.front() = ProgramFolder() / command.front();
    const Path log = m_logFolder / fmt::format("{}.log", name);
    return {log, Process(command, {.environment = m_environment, .logFile = log})};
}

// Each program says why it gives up in the last line that it prints.
void Stage::Fail(Program& program) {
    Pause(0ms);  // Ctrl-C reaches the programs too, and then their end is no failure
    const std::string reason = LastLine(program.log);
    if (reason.find("can't listen on") != std::string::npos) {
        throw std::runtime_error(reason + "\nThat port is taken. Is another demo or qelnet still running?");
    }
    throw std::runtime_error(fmt::format("{}\nIt ended with exit code {}; see {}", reason,
                                         program.process.Wait(0ms).value_or(0), program.log.native()));
}

}  // namespace qel::demo
