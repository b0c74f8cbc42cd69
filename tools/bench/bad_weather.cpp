/*
 * Measures how well a swarm keeps playing under packet loss, sudden departures, slow uploads,
 * mixed networks and a broker outage. Each case builds its own trial, lets viewers join, brings on
 * the trouble, waits, and turns the continuities that Finish gives into a row. Those come in the
 * order of joining, so the predicates on an index can sort viewers into groups afterwards.
 */
#include <fmt/core.h>

#include "tools/bench/cases.h"
#include "tools/bench/trial.h"

namespace qel::bench {
namespace {

using netlab::Host;
using netlab::Lab;

constexpr double kContinuityAim = 0.99;
constexpr Milliseconds kLength = 60s;
constexpr Milliseconds kCalm = 15s;  // before and after a blow
constexpr size_t kFifth = 5;

// The very first viewer is one of them, so they take one of the source's places.
bool IsInTheFifth(size_t index) {
    // Of fifty viewers these are 0, 5, 10 and so on up to 45, ten in all.
    return index % kFifth == 0;
}

bool IsOfTheRest(size_t index) {
    return !IsInTheFifth(index) && index < kSwarmSize;
}

bool IsNewcomer(size_t index) {
    // Later joiners are numbered on from the swarm, so ten newcomers are 50 to 59.
    return index >= kSwarmSize;
}

std::vector<double> Those(bool (*isWanted)(size_t index), const std::vector<double>& continuities) {
    std::vector<double> wanted;
    for (size_t i = 0; i < continuities.size(); ++i) {
        if (isWanted(i)) wanted.push_back(continuities[i]);
    }
    return wanted;
}

const Host& AddMixedComputer(Lab& lab, size_t index) {
    enum class Kind { Public, Masqueraded, PortRandomising, TcpOnly, Count };
    // The kinds take turns: among fifty viewers there are 13 public, 13 masqueraded, 12
    // port-randomising and 12 TCP-only.
    const auto kind = Kind(index % size_t(Kind::Count));
    if (kind == Kind::Masqueraded) return lab.AddHome(netlab::Translation::KeepsPorts).computer;
    if (kind == Kind::PortRandomising) return lab.AddHome(netlab::Translation::RandomPorts).computer;
    const Host& computer = lab.AddHost();
    if (kind == Kind::TcpOnly) computer.BlockUdp();
    return computer;
}

}  // namespace

Rows MeasureLoss() {
    constexpr int kLossPercent = 5;
    Trial trial;
    // The operator's computer loses packets too, and does so before the first viewer joins.
    trial.OperatorComputer().LosePackets(kLossPercent);
    trial.Join(kSwarmSize, [](Lab& lab, size_t /*index*/) -> const Host& {
        const Host& computer = lab.AddHost();
        computer.LosePackets(kLossPercent);
        return computer;
    });
    Pause(kLength);
    return {ContinuityRow(fmt::format("{}% packet loss on every link", kLossPercent), "every viewer", kContinuityAim,
                          trial.Finish())};
}

Rows MeasureChurn() {
    Trial trial;
    trial.Join(kSwarmSize);
    Pause(kCalm);
    for (size_t i = 0; i < kSwarmSize; ++i) {
        if (IsInTheFifth(i)) trial.ViewerAt(i).Kill();
    }
    // Ten join with no pause between them, to match the ten just killed.
    trial.Join(kSwarmSize / kFifth, {}, 0ms);
    // With the calm before, this makes up the usual 60 s.
    Pause(kLength - kCalm);

    const std::vector<double> continuities = trial.Finish();
    // The killed viewers are in neither group, as their index is below the swarm's size and in the
    // fifth.
    Row row = ContinuityRow("a fifth of the viewers killed at once, and as many joining", "the rest", kContinuityAim,
                            Those(IsOfTheRest, continuities));
    row.measured += "; the newcomers: " + ContinuitiesText(Those(IsNewcomer, continuities));
    return {row};
}

Rows MeasureSlowUploads() {
    constexpr int kKilobits = 100;
    Trial trial;
    trial.Join(kSwarmSize, [](Lab& lab, size_t index) -> const Host& {
        const Host& computer = lab.AddHost();
        // The limit is set before the viewer starts on this computer, so it holds from the first
        // packet.
        if (IsInTheFifth(index)) computer.LimitUpload(kKilobits);
        return computer;
    });
    Pause(kLength);

    const std::vector<double> continuities = trial.Finish();
    Row row = ContinuityRow(fmt::format("a fifth of the viewers held to {} kbit/s upload", kKilobits), "the rest",
                            kContinuityAim, Those(IsOfTheRest, continuities));
    row.measured += "; those held: " + ContinuitiesText(Those(IsInTheFifth, continuities));
    return {row};
}

Rows MeasureMixedNetworks() {
    Trial trial;
    trial.Join(kSwarmSize, AddMixedComputer);
    Pause(kLength);
    Row row = ContinuityRow("public, masqueraded, port-randomising and TCP-only viewers mixed", "every viewer",
                            kContinuityAim, trial.Finish());
    row.aim = "all play: " + row.aim;
    return {row};
}

Rows MeasureBrokerOutage() {
    Trial trial;
    trial.Join(kSwarmSize);
    // The broker goes only after everyone has joined, so the row tells of viewers already in the
    // swarm.
    trial.StopBroker();
    Pause(1min);
    trial.StartBroker();
    // The trial runs on after the return, so trouble caused by the broker coming back counts as
    // well.
    Pause(kCalm);
    Row row = ContinuityRow("broker down for a minute", "every viewer", kContinuityAim, trial.Finish());
    row.aim = "those who were playing go on: " + row.aim;
    return {row};
}

}  // namespace qel::bench
