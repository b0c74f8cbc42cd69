/*
 * Starts the demo's programs as child processes and watches them by polling, on the caller's
 * thread. Each one goes through Start(), which gives it the shared environment and a log file;
 * that log is also how StartNetwork() learns that qelnet is ready and where Fail() finds the
 * reason to quote. Run() is the waiting loop that notices a dead network or a closed page. It
 * looks at m_network, so StartNetwork() must come first, while RegisterPlayer() only pauses and
 * doesn't need it.
 */
#include "tools/demo/stage.h"

#include <fmt/core.h>

#include <algorithm>
#include <span>

#include "platform/os/folders.h"
#include "platform/os/signals.h"
#include "platform/os/text.h"
#include "tools/qelnet/lineup.h"
#include "tools/qelnet/options.h"

namespace qel::demo {
namespace {

constexpr auto kAdPeriod = 60s;
constexpr Milliseconds kPollPeriod = 50ms;
constexpr Milliseconds kTimeToQuit = 3s;
constexpr size_t kLinesQuoted = 3;

// The user's own settings stay out, and whatever a library leaves in the temporary folder goes with the root.
std::vector<std::string> EnvironmentFor(const Path& root) {
    return {"QEL_ROOT=" + root.native(), "TMPDIR=" + root.native(), "QEL_DEPLOYMENT=", "no_proxy=localhost,127.0.0.1"};
}

void Pause(Milliseconds duration) {
    if (WaitForQuit(duration)) throw std::runtime_error("interrupted");
}

// The whole line must match, so "not ready" doesn't count as "ready". A log that can't be read yet
// is taken as empty.
bool HasLine(const Path& file, std::string_view line) {
    const std::string text = ReadFile(file).value_or("");
    return std::ranges::count(Split(text, '\n'), line) > 0;
}

std::string LastLines(const Path& file) {
    const std::string text = ReadFile(file).value_or("");
    const auto lines = Split(text, '\n');
    std::string quoted;
    // last() must not ask for more lines than there are, so a log of two lines gives two.
    for (const std::string_view line : std::span(lines).last(std::min(lines.size(), kLinesQuoted))) {
        quoted += fmt::format("\n    {}", line);
    }
    return quoted;
}

// A program that doesn't quit in time is killed by its owner.
void AskToQuit(Process& process) {
    process.Signal(SIGTERM);
    process.Wait(kTimeToQuit);
}

}  // namespace

// m_environment is built from m_root, which works because m_root is declared, and so made, before
// it.
Stage::Stage(Path logFolder) : m_logFolder(std::move(logFolder)), m_environment(EnvironmentFor(m_root.Get())) {
    std::filesystem::remove_all(m_logFolder);
    std::filesystem::create_directories(m_logFolder);
}

// The programs get up to 3 s each, one after the other. m_root is declared before them and so
// destroyed after them, which keeps their root in place until they are gone.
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
    const std::string url = qelnet::ChannelUrl({network.address, network.brokerPort}, qelnet::kMainChannel);
    for (int i = 1; i <= count; ++i) m_viewers.push_back(Start(fmt::format("viewer-{}", i), {"qelpeer", url}));
}

void Stage::RegisterPlayer() {
    Program host = Start("qelhost", {"qelhost", "--register", ProgramFolder() / "QELAx.so"});
    while (host.process.IsRunning()) Pause(kPollPeriod);
    if (host.process.Wait(0ms) != 0) Fail(host);
}

void Stage::OpenPage(const std::string& display) {
    // Start() hands the environment over at launch, so only programs started from here on see this
    // display.
    if (!display.empty()) m_environment.insert(m_environment.end(), {"DISPLAY=" + display, "GDK_BACKEND=x11"});
    m_host = Start("qelhost", {"qelhost", ProgramFolder() / "demo.html"});
}

bool Stage::Run(Milliseconds duration) {
    const Milliseconds start = SystemClock().Ticks();
    while (SystemClock().Ticks() - start < duration) {
        Pause(kPollPeriod);
        if (!m_network->process.IsRunning()) Fail(*m_network);
        if (!m_host || m_host->process.IsRunning()) continue;
        // Exit code 0 means that the window was closed; anything else is a failure.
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

// A program that gives up says why at the end of its log.
void Stage::Fail(Program& program) {
    // The log's stem is the name that was given to Start(): "viewer-2.log" gives "viewer-2".
    std::string text = fmt::format("{} has failed with exit code {}:{}", program.log.stem().native(),
                                   program.process.Wait(0ms).value_or(0), LastLines(program.log));
    if (text.find("can't listen on") != std::string::npos) {
        text += "\nThat port is taken. Is another demo or qelnet still running?";
    }
    throw std::runtime_error(text);
}

}  // namespace qel::demo
