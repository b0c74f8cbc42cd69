// The programs that make up the demo, each with a log of its own, in a throw-away root. They all end with this object,
// which belongs to one thread.
#pragma once

#include "platform/os/process.h"

namespace qel::demo {

// Every method throws std::runtime_error, with a text for the user, when a program fails. A request to quit ends any
// wait in the same way.
class Stage {
public:
    // The logs of an earlier run are removed.
    explicit Stage(Path logFolder);
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
    ~Stage();

    // Returns when the channels are on air. Without a video, channel 1 shows the test picture.
    void StartNetwork(const Path& video);
    void StartViewers(int count);
    void RegisterPlayer();
    // An empty display is the user's own.
    void OpenPage(const std::string& display);

    // Lets the programs run for that long. False as soon as the page's window has been closed.
    bool Run(Milliseconds duration);

private:
    struct Program {
        Path log;
        Process process;
    };

    Program Start(std::string_view name, Command command) const;
    [[noreturn]] static void Fail(Program& program);

    const Path m_logFolder;
    const TemporaryFolder m_root;
    std::vector<std::string> m_environment;

    std::optional<Program> m_network;
    std::vector<Program> m_viewers;
    std::optional<Program> m_host;
};

}  // namespace qel::demo
