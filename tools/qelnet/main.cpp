// qelnet: plays the operator for the demo, the tests and the benchmark.
#include "platform/os/command_line.h"
#include "platform/os/signals.h"
#include "tools/qelnet/operator.h"

namespace qel::qelnet {
namespace {

// The options write straight into `sources` while the command line is parsed, partly through
// callbacks that hold a reference to it, so it must outlive the parsing.
void DescribeSources(CLI::App& app, SourceOptions& sources) {
    app.add_option("--source", sources.video, "Loop this video file on channel 1, in place of the test picture")
        ->check(CLI::ExistingFile);
    app.add_option_function<std::string>(
           "--format",
           [&](const std::string& name) {
               // IsMember lets only the two names through, so whatever isn't "rm" is "asf".
               sources.format = name == "rm" ? StreamFormat::RealMedia : StreamFormat::Asf;
           },
           "The streams' format (default asf)")
        ->check(CLI::IsMember({"asf", "rm"}));
    // The upper limit matches the two channels that Operator::StartSources can put on air.
    app.add_option("--channels", sources.channels, "How many peer-to-peer channels are on air (default 2)")
        ->check(CLI::Range(0, 2));
    app.add_option("--viewer-limit", sources.viewerLimit, "How many viewers a source feeds itself (default 8)")
        ->check(CLI::Range(1, 100));
    app.add_option("--record", sources.recording, "Also write channel 1's stream to this file");
    app.add_option_function<uint32_t>(
        "--ad-period", [&](uint32_t seconds) { sources.adPeriod = std::chrono::seconds(seconds); },
        "Cue an ad break on channel 1 every so many seconds (default: never; ASF only)");
    // The same steps of 30 seconds that SourceOptions asks of adLength; a new length must fit
    // both.
    app.add_option_function<uint32_t>(
           "--ad-length", [&](uint32_t seconds) { sources.adLength = std::chrono::seconds(seconds); },
           "The seconds that such a break lasts (default 30)")
        ->check(CLI::IsMember({30, 60, 90, 120, 150, 180, 210, 240, 270, 300}));
}

void DescribeOptions(CLI::App& app, Options& options) {
    app.add_option("--root", options.root, "Set up the player whose QEL_ROOT is this folder")->required();
    // ValidIPV4 has turned down bad text before the callback runs, so the loopback fallback only
    // matters if the two parsers disagree.
    app.add_option_function<std::string>(
           "--address",
           [&](const std::string& text) { options.address = Ipv4Address::Parse(text).value_or(kLoopbackAddress); },
           "The address to serve on (default 127.0.0.1)")
        ->check(CLI::ValidIPV4);
    app.add_option("--web-port", options.webPort, "The port of the web services (default: any free one)");
    app.add_option("--broker-port", options.brokerPort, "The broker's TCP and UDP port (default 3940)");
    app.add_flag("--tcp-only", options.tcpOnly, "Answer nothing over UDP, so that every viewer uses TCP");
    // Signed, so the network clock can be set behind the machine's as well as ahead of it.
    auto* offset = app.add_option_function<int64_t>(
        "--clock-offset", [&](int64_t ms) { options.clockOffset = Milliseconds(ms); },
        "Set the network clock off from this machine's by so many milliseconds");
    // Excludes the offset because OperatorClock ignores it when this is set. With 5000 the clock
    // starts at 4294962296, which is 2^32 - 5000.
    app.add_option_function<uint32_t>(
           "--clock-wraps-in", [&](uint32_t ms) { options.clockWrapsIn = Milliseconds(ms); },
           "Start the network clock so many milliseconds before its 32 bits wrap")
        ->excludes(offset);
    const std::map<std::string, StartAds> startAds{
        {"all", StartAds::All},     {"image", StartAds::Image},         {"html", StartAds::Html},
        {"video", StartAds::Video}, {"special", StartAds::SpecialOnly}, {"none", StartAds::None}};
    // The map is copied into the callback, because it is a local that is gone when parsing starts.
    // Its keys are also the permitted names, so at() finds each name that passes the check.
    app.add_option_function<std::string>(
           "--start-ads", [&options, startAds](const std::string& name) { options.startAds = startAds.at(name); },
           "The start ads to offer (default all)")
        ->check(CLI::IsMember(startAds));
}

int Run(int argc, char** argv) {
    Options options;
    CLI::App app("A stand-in for the operator's services. Prints \"ready\" when a player can start.", "qelnet");
    DescribeOptions(app, options);
    DescribeSources(app, options.sources);
    // Gives an exit code when the program should end here, and nothing when it should go on.
    if (const auto exitCode = ParseCommandLine(app, argc, argv)) return *exitCode;

    try {
        // The constructor returns only when a viewer can start, which is what makes the "ready"
        // below true. If it throws, the members already built are destroyed before the error is
        // logged.
        const Operator services(options);
        Log("ready");
        // The hour is no limit on the run: the wait is simply repeated until it reports a quit.
        while (!WaitForQuit(1h)) {
        }
    } catch (const std::runtime_error& error) {
        LogError("qelnet: {}", error.what());
        return kExitFailure;
    }
    return 0;
}

}  // namespace
}  // namespace qel::qelnet

int main(int argc, char** argv) {
    // Comes first, so that the handling is in place before Run starts any service.
    qel::CatchQuitSignals();
    return qel::qelnet::Run(argc, argv);
}
