#include "platform/os/process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include "platform/os/socket.h"

namespace qel {
namespace {

constexpr int kCannotRun = 127;
constexpr int kKilledBySignal = 128;

std::vector<char*> AsPointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> EnvironmentWith(std::vector<std::string> changes) {
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable = *entry;
        const std::string_view name = variable.substr(0, variable.find('=') + 1);
        const auto isChanged = [&](const std::string& change) { return change.starts_with(name); };
        if (std::ranges::none_of(changes, isChanged)) changes.emplace_back(variable);
    }
    return changes;
}

// Runs between fork and exec in a process that had threads, so it must not allocate.
[[noreturn]] void BecomeChild(pid_t parent, char** arguments, char** environment, const ProcessOptions& options,
                              const Descriptor& output) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(kCannotRun);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);

    ::dup2(::open("/dev/null", O_RDONLY | O_CLOEXEC), STDIN_FILENO);
    if (!options.logFile.empty()) {
        ::dup2(::open(options.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666), STDERR_FILENO);
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    if (output) ::dup2(output.Get(), STDOUT_FILENO);
    if (options.workingFolder.empty() || ::chdir(options.workingFolder.c_str()) == 0) {
        ::execvpe(arguments[0], arguments, environment);
    }
    ::_exit(kCannotRun);
}

}  // namespace

Process::Process(const Command& command, const ProcessOptions& options) {
    Command arguments = command;
    std::vector<std::string> environment = EnvironmentWith(options.environment);
    std::vector<char*> argumentPointers = AsPointers(arguments);
    std::vector<char*> environmentPointers = AsPointers(environment);

    std::array pipe{-1, -1};
    const bool ready = !options.captureOutput || ::pipe2(pipe.data(), O_CLOEXEC) == 0;
    m_output = Descriptor(pipe[0]);
    const Descriptor childOutput(pipe[1]);

    const pid_t parent = ::getpid();
    if (ready) m_pid = ::fork();
    if (m_pid == 0) BecomeChild(parent, argumentPointers.data(), environmentPointers.data(), options, childOutput);
    if (m_pid < 0) m_exitCode = kCannotRun;
}

Process::Process(Process&& other) noexcept
    : m_pid(other.m_pid),
      m_exitCode(std::exchange(other.m_exitCode, kCannotRun)),
      m_output(std::move(other.m_output)),
      m_unread(std::move(other.m_unread)) {}

Process& Process::operator=(Process other) noexcept {
    std::swap(m_pid, other.m_pid);
    std::swap(m_exitCode, other.m_exitCode);
    std::swap(m_output, other.m_output);
    std::swap(m_unread, other.m_unread);
    return *this;
}

Process::~Process() {
    if (m_exitCode) return;
    Signal(SIGKILL);
    TEMP_FAILURE_RETRY(::waitpid(m_pid, nullptr, 0));
}

void Process::Signal(int signal) const {
    if (!m_exitCode) ::kill(m_pid, signal);
}

std::optional<int> Process::Wait(Milliseconds limit, std::stop_token stop) {
    Clock& clock = SystemClock();
    const Milliseconds start = clock.Ticks();
    while (!m_exitCode) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : kKilledBySignal + WTERMSIG(status);
        } else if (clock.Ticks() - start >= limit || !clock.Sleep(2ms, stop)) {
            break;
        }
    }
    return m_exitCode;
}

bool Process::ReadMore(Milliseconds limit, std::stop_token stop) {
    pollfd entry{.fd = m_output.Get(), .events = POLLIN};
    if (!m_output || Poll({&entry, 1}, limit, std::move(stop)) <= 0) return false;
    std::array<char, 65536> piece;
    const ssize_t count = ::read(m_output.Get(), piece.data(), piece.size());
    if (count > 0) m_unread.append(piece.data(), size_t(count));
    return count > 0;
}

std::optional<std::string> Process::Read(Milliseconds limit, std::stop_token stop) {
    if (m_unread.empty() && !ReadMore(limit, std::move(stop))) return std::nullopt;
    return std::exchange(m_unread, {});
}

std::optional<std::string> Process::ReadLine(Milliseconds limit, std::stop_token stop) {
    const Milliseconds deadline = SystemClock().Ticks() + limit;
    while (m_unread.find('\n') == std::string::npos) {
        if (!ReadMore(deadline - SystemClock().Ticks(), stop)) return std::nullopt;
    }
    std::string line = m_unread.substr(0, m_unread.find('\n'));
    m_unread.erase(0, line.size() + 1);
    return line;
}

ProcessResult RunCommand(const Command& command, Milliseconds limit, ProcessOptions options) {
    const Milliseconds deadline = SystemClock().Ticks() + limit;
    const auto left = [&] { return deadline - SystemClock().Ticks(); };
    options.captureOutput = true;
    Process process(command, options);
    ProcessResult result;
    while (const auto piece = left() > 0ms ? process.Read(left()) : std::nullopt) result.output += *piece;
    result.exitCode = process.Wait(left()).value_or(-1);
    return result;
}

}  // namespace qel
