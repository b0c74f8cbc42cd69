// A child process, started without a shell. It is killed with its owner, and also when the thread that started it ends
// in any way, so none is ever left behind. It belongs to one thread at a time.
#pragma once

#include <csignal>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/files.h"

namespace qel {

using Command = std::vector<std::string>;  // the program, looked up in PATH, and its arguments

struct ProcessOptions {
    std::vector<std::string> environment;  // NAME=VALUE, over the parent's
    Path workingFolder;
    Path logFile;                // standard error is appended here, and so is standard output unless it is captured
    bool captureOutput = false;  // for Read() and ReadLine(); the child stalls when 64 KiB lie unread
};

class Process {
public:
    // A program that can't be run exits with 127.
    explicit Process(const Command& command, const ProcessOptions& options = {});
    Process(Process&& other) noexcept;
    Process& operator=(Process other) noexcept;
    ~Process();

    pid_t Id() const { return m_pid; }
    void Signal(int signal) const;
    // The exit code, or 128 plus the signal that ended it; none while it still runs.
    std::optional<int> Wait(Milliseconds limit, std::stop_token stop = {});
    bool IsRunning() { return !Wait(0ms); }

    // Whatever output has come. Both give none at its end, when the time ran out or on stop.
    std::optional<std::string> Read(Milliseconds limit, std::stop_token stop = {});
    std::optional<std::string> ReadLine(Milliseconds limit, std::stop_token stop = {});

private:
    bool ReadMore(Milliseconds limit, std::stop_token stop);

    pid_t m_pid = -1;
    std::optional<int> m_exitCode;
    Descriptor m_output;
    std::string m_unread;
};

struct ProcessResult {
    int exitCode = -1;  // -1 when it had to be killed
    std::string output;
};

// Runs a command to its end and collects its standard output.
ProcessResult RunCommand(const Command& command, Milliseconds limit = 60s, ProcessOptions options = {});

}  // namespace qel
