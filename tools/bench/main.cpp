// qelbench: measures swarms of real qelpeer processes, and prints one table.
#include <future>

#include "platform/os/command_line.h"
#include "platform/os/signals.h"
#include "tools/bench/cases.h"
#include "tools/bench/trial.h"

namespace qel::bench {
namespace {

// `measure` returns the finished rows or throws; Measure turns a std::runtime_error into no rows.
struct Case {
    std::string_view name;
    Rows (*measure)();
    // One that is long and light runs beside the others; these take turns.
    std::launch when = std::launch::deferred;
};

// Kept out of kCases so that a run without names leaves it out; CasesByName adds it for those who
// ask.
constexpr Case kQuickCase{"quick", MeasureQuickly};
constexpr std::array kCases{
    Case{"swarm", MeasureSwarm},         Case{"scale", MeasureScaling},
    Case{"loss", MeasureLoss},           Case{"churn", MeasureChurn},
    Case{"slow", MeasureSlowUploads},    Case{"mixed", MeasureMixedNetworks},
    Case{"outage", MeasureBrokerOutage}, Case{"long", MeasureLongWatch, std::launch::async},
};

std::map<std::string, Case> CasesByName() {
    std::map<std::string, Case> cases{{std::string(kQuickCase.name), kQuickCase}};
    for (const Case& each : kCases) cases.emplace(each.name, each);
    return cases;
}

// None when the case can't be run.
Rows Measure(const Case& chosen) {
    // After a request to quit, the cases that haven't begun return at once, and MeasureAll can
    // still print the rows that it has.
    if (QuitRequested()) return {};
    LogError("{}: begins", chosen.name);
    try {
        Rows rows = chosen.measure();
        LogError("{}: done, at a load average of {:.1f}", chosen.name, LoadAverage());
        return rows;
    } catch (const std::runtime_error& error) {
        // Only this kind of exception ends just the one case. Another kind is kept by the future
        // and thrown again by `get` in MeasureAll.
        LogError("qelbench: {}: {}", chosen.name, error.what());
        return {};
    }
}

int MeasureAll(const std::vector<Case>& cases) {
    std::vector<std::future<Rows>> results;
    results.reserve(cases.size());
    // An async case starts here on a thread of its own. A deferred one does nothing until its
    // `get`, so the async cases are already under way when the first deferred one begins.
    for (const Case& each : cases) results.push_back(std::async(each.when, Measure, each));

    Rows table;
    bool allRan = true;
    for (std::future<Rows>& result : results) {
        // Runs a deferred case on this thread, or waits for an async one. The rows thus keep the
        // order of the cases, whichever ends first.
        const Rows rows = result.get();
        // No rows means that the case failed or was skipped, which shows in the exit code even
        // though the other rows are printed.
        allRan &= !rows.empty();
        table.insert(table.end(), rows.begin(), rows.end());
    }
    if (table.empty()) return kExitFailure;
    Log("{}\nContinuity is the share of the source's packets that came in time for a player that buffers {} ms and "
        "never "
        "pauses. The source takes {} viewers. Measured on {} cores.",
        Table(table), kPlayerBuffer.count(), kSourceViewerLimit, std::thread::hardware_concurrency());
    return allRan ? 0 : kExitFailure;
}

int Run(int argc, char** argv) {
    const std::map<std::string, Case> casesByName = CasesByName();
    std::vector<std::string> names;
    CLI::App app(
        "Measures swarms of real viewers, each in a network namespace of its own. It must be root of a user "
        "namespace (unshare -rnm). A missed aim shows in the table, not in the exit code.",
        "qelbench");
    app.add_option("CASE", names, "The cases to run (default: all but quick, in about a quarter of an hour)")
        ->check(CLI::IsMember(casesByName));
    if (const auto exitCode = ParseCommandLine(app, argc, argv)) return *exitCode;

    std::vector<Case> chosen;
    // `at` can't miss, since the parser has checked the names against the same map. The cases run
    // in the order given.
    std::ranges::transform(names, std::back_inserter(chosen), [&](const auto& name) { return casesByName.at(name); });
    if (chosen.empty()) chosen.assign(kCases.begin(), kCases.end());
    return MeasureAll(chosen);
}

}  // namespace
}  // namespace qel::bench

int main(int argc, char** argv) {
    // Comes first, so that a Ctrl-C during the first case is already seen by QuitRequested and
    // Pause.
    qel::CatchQuitSignals();
    return qel::bench::Run(argc, argv);
}
