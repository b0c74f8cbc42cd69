// qelnet: plays the operator for the demo, the tests and the benchmark.
#include "platform/os/command_line.h"
#include "platform/os/signals.h"
#include "tools/qelnet/operator.h"

namespace qel::qelnet {
namespace {

void DescribeOptions(CLI::App& app, Options& options) {
    app.add_option("--root", options.root, "Set up the player whose QEL_ROOT is this folder")->required();
    app.add_option_function<std::string>(
           "--address",
           [&](const std::string& text) { options.address = Ipv4Address::Parse(text).value_or(kLoopbackAddress); },
           "The address to serve on (default 127.0.0.1)")
        ->check(CLI::ValidIPV4);
    app.add_option("--web-port", options.webPort, "The port of the web services (default: any free one)");
    auto* offset = app.add_option_function<int64_t>(
        "--clock-offset", [&](int64_t ms) { options.clockOffset = Milliseconds(ms); },
        "Set the network clock off from this machine's by so many milliseconds");
    app.add_option_function<uint32_t>(
           "--clock-wraps-in", [&](uint32_t ms) { options.clockWrapsIn = Milliseconds(ms); },
           "Start the network clock so many milliseconds before its 32 bits wrap")
        ->excludes(offset);
    const std::map<std::string, StartAds> startAds{
        {"all", StartAds::All},     {"image", StartAds::Image},         {"html", StartAds::Html},
        {"video", StartAds::Video}, {"special", StartAds::SpecialOnly}, {"none", StartAds::None}};
    app.add_option_function<std::string>(
           "--start-ads", [&options, startAds](const std::string& name) { options.startAds = startAds.at(name); },
           "The start ads to offer (default all)")
        ->check(CLI::IsMember(startAds));
}

int Run(int argc, char** argv) {
    Options options;
    CLI::App app("A stand-in for the operator's services. Prints \"ready\" when a player can start.", "qelnet");
    DescribeOptions(app, options);
    if (const auto exitCode = ParseCommandLine(app, argc, argv)) return *exitCode;

    try {
        const Operator services(options);
        Log("ready");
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
    qel::CatchQuitSignals();
    return qel::qelnet::Run(argc, argv);
}
