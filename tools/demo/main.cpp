// qeldemo, which is `./run demo`: a whole Qel network on this machine, and a page that plays its first channel.
#include <sys/prctl.h>
#include <sys/wait.h>

#include "platform/os/command_line.h"
#include "platform/os/folders.h"
#include "platform/os/signals.h"
#include "tools/demo/spectator.h"

namespace qel::demo {
namespace {

constexpr int kOtherViewers = 3;
constexpr Size kWindowSize{1100, 780};  // qelhost's
constexpr auto kUnwatchedLength = 30s;
constexpr auto kPictureLimit = 60s;  // outlasts an ad break
constexpr auto kOrphanLimit = 5s;
// 130, by the shell's convention for a program that SIGINT ended.
constexpr int kExitInterrupted = 128 + SIGINT;

struct Arguments {
    Path source;
    std::optional<std::chrono::seconds> length;
    Path output = ProgramFolder().parent_path();
};

void DescribeOptions(CLI::App& app, Arguments& arguments) {
    app.add_option("--source", arguments.source, "Broadcast this video on channel 1, in place of the test picture")
        ->check(CLI::ExistingFile);
    // The callback writes through a reference while the command line is parsed, so the arguments
    // must outlive the parser's run.
    app.add_option_function<uint32_t>(
        "--seconds", [&](uint32_t seconds) { arguments.length = std::chrono::seconds(seconds); },
        "End after playing for so long (default: when the window is closed, or 30 without a display)");
    app.add_option("--output", arguments.output, "Where demo-logs/ and demo.png go (default: the build folder)")
        ->check(CLI::ExistingDirectory);
}

bool HasDisplay() {
    return EnvironmentVariable("DISPLAY") || EnvironmentVariable("WAYLAND_DISPLAY");
}

// The order counts: the viewers need a network to join, and the player must be registered before
// either caller opens the page.
void SetUp(Stage& stage, const Arguments& arguments) {
    Log("Starting the stand-in network");
    stage.StartNetwork(arguments.source);
    Log("Starting {} other viewers", kOtherViewers);
    stage.StartViewers(kOtherViewers);
    Log("Registering the player in a throw-away root");
    stage.RegisterPlayer();
}

void PlayOnDesktop(const Arguments& arguments, const Path& logs) {
    Stage stage(logs);
    SetUp(stage, arguments);
    Log("Opening the page. Close its window or press Ctrl-C to end the demo.");
    stage.OpenPage("");
    // Without a length only the window or a quit ends the run. The result is dropped, because
    // closing the window is a normal end here.
    stage.Run(arguments.length ? *arguments.length : Milliseconds::max());
}

void PlayUnwatched(const Arguments& arguments, const Path& logs) {
    const Path screenshot = arguments.output / "demo.png";
    // Removed first, so that a run that fails early can't leave an older picture that looks like
    // its own.
    RemoveFile(screenshot);
    // Declared before the stage, so it is destroyed after it, and the browser doesn't lose its
    // display while it still runs.
    const screen::VirtualScreen screen(kWindowSize);
    Stage stage(logs);
    SetUp(stage, arguments);
    Log("There is no display, so the page opens on a virtual one");
    stage.OpenPage(screen.Display());

    bool moves = WaitForMovingPicture(stage, screen, kPictureLimit);
    if (moves) {
        const auto length = arguments.length.value_or(kUnwatchedLength);
        Log("Channel 1 is playing; watching it for {} s", length.count());
        // A picture that moved once may have frozen since, so it is checked again after the watch,
        // but only if the stage ran its full course.
        moves = stage.Run(length) && WaitForMovingPicture(stage, screen, kPictureLimit);
    }
    // Saved before the verdict, so that a failed run also leaves a picture to look at.
    if (!screen.Shoot().SavePng(screenshot)) throw std::runtime_error("can't write " + screenshot.native());
    if (!moves) throw std::runtime_error("The picture doesn't move; see " + screenshot.native());
    Log("The picture moves; see {}", screenshot.native());
}

int Play(const Arguments& arguments) {
    const Path logs = arguments.output / "demo-logs";
    // Asked once, before anything starts, so that the handler below judges a Ctrl-C by the same
    // mode that was played.
    const bool hasDisplay = HasDisplay();
    Log("The logs are in {}/", logs.native());
    try {
        hasDisplay ? PlayOnDesktop(arguments, logs) : PlayUnwatched(arguments, logs);
    } catch (const std::runtime_error& error) {
        // Ctrl-C reaches the other programs too, so their end is no failure. Without a display, 0 vouches for the
        // picture.
        if (QuitRequested()) return hasDisplay ? 0 : kExitInterrupted;
        // Reached only when nobody asked to quit, so the error is a real failure.
        LogError("{}", error.what());
        return kExitFailure;
    }
    return 0;
}

// The browser's helper processes end a moment after the browser does. By then they have become our own children.
void WaitForOrphans() {
    // Each pass reaps one ended child. waitpid gives 0 while others still run, which leads to
    // another pass 10 ms later, and -1 when no child is left, which ends the loop early. Past the
    // limit the rest are left alone.
    Clock& clock = SystemClock();
    const Milliseconds deadline = clock.Ticks() + kOrphanLimit;
    while (::waitpid(-1, nullptr, WNOHANG) >= 0 && clock.Ticks() < deadline) clock.Sleep(10ms, {});
}

int Run(int argc, char** argv) {
    Arguments arguments;
    CLI::App app(
        "Starts a stand-in network with a few viewers, and opens a page that plays channel 1. Without a display it "
        "saves a screenshot, and succeeds only if the picture moves.",
        "qeldemo");
    DescribeOptions(app, arguments);
    if (const auto exitCode = ParseCommandLine(app, argc, argv)) return *exitCode;

    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The call above must precede this one: as subreaper, this process inherits the orphans of
    // what Play starts, which would otherwise pass to init and be out of waitpid's reach. The
    // stage is destroyed before Play returns, so only stragglers remain for WaitForOrphans.
    const int exitCode = Play(arguments);
    WaitForOrphans();
    return exitCode;
}

}  // namespace
}  // namespace qel::demo

int main(int argc, char** argv) {
    // Comes before the demo starts any program, so that an early Ctrl-C also ends in an orderly
    // way, with the stage taken down.
    qel::CatchQuitSignals();
    return qel::demo::Run(argc, argv);
}
