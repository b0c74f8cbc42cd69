/*
 * Measures swarms whose network nobody disturbs, and turns what it sees into table rows with a
 * verdict each. A measurement builds a Trial, joins viewers, lets them settle and then watches,
 * which gives a Window of rates and of samples for each viewer; small helpers judge that window
 * against the aims below. Trial::Finish stops the viewers, so it has to come after the watching
 * and after the visits of late joiners.
 */
#include <fmt/core.h>

#include "tools/bench/cases.h"
#include "tools/bench/trial.h"

namespace qel::bench {
namespace {

using Seconds = std::chrono::duration<double>;

// Each viewer is held to this by itself: one packet in a thousand may be late or missing.
constexpr double kContinuityAim = 0.999;
constexpr double kSourceStreamsAim = 5;  // a tenth of all bytes when there are 50 viewers
constexpr double kSurplusAim = 0.05;
constexpr double kProcessorAim = 0.05;
constexpr double kMemoryAim = 30;
constexpr Seconds kJoinAim = 4s;
constexpr double kLevelGrowth = 1.25;  // the most that still counts as flat when the swarm grows
constexpr double kFlatGrowthMiB = 1;

// A newcomer fills its whole ring at first, which would pass for the swarm's steady traffic.
constexpr Milliseconds kSettlingTime = 5s;

// A share of 0.05 is 5% of one core.
struct Cost {
    double processorShare = 0;
    double residentMiB = 0;
};

std::string CostText(Cost cost) {
    return fmt::format("{} and {:.1f} MiB", Percent(cost.processorShare), cost.residentMiB);
}

// The two medians are taken apart, so they may come from different viewers. Median needs a value,
// and a window from Trial::Watch has one, since Watch throws when nothing was played.
Cost MedianCost(const Window& window) {
    return {Median(window.processorShares), Median(window.residentMiB)};
}

// 500,000 bytes a second are 4 Mbit/s.
double Megabits(double bytes) {
    return bytes * 8 / 1e6;
}

// ffmpeg as a second player on a viewer's port, decoding picture and sound and showing neither.
Process StartDecoder(const Viewer& viewer) {
    // A viewer that hasn't started gives port 0, where nothing can answer; ffmpeg then ends, and
    // the cost row says so instead of giving a figure.
    const std::string url = fmt::format("http://127.0.0.1:{}/", viewer.Started().value_or(Start()).playerPort);
    return viewer.Computer().Start(
        {"ffmpeg", "-nostdin", "-v", "fatal", "-reconnect_streamed", "1", "-i", url, "-f", "null", "-"},
        {.environment = {"http_proxy="}});
}

Rows TrafficRows(const std::string& name, size_t viewers, const Window& window) {
    // The aim is a fixed number of streams, so its share shrinks as the swarm grows: 5 / 10
    // viewers is 50%, 5 / 100 is 5%.
    const double sourceShareAim = kSourceStreamsAim / double(viewers);
    const double sourceShare = window.sourceRate / window.downloadRate;
    // 105 bytes received for 100 played give 1.05 - 1 = 0.05, which just meets the aim.
    const double surplus = window.downloadRate / window.playRate - 1;
    return {{name, fmt::format("the source sends {:g}% or less of all bytes", sourceShareAim * 100),
             Percent(sourceShare), sourceShare <= sourceShareAim},
            {name, fmt::format("{:g}% or less of the blocks arrive twice", kSurplusAim * 100),
             Percent(surplus) + " more bytes received than played, message heads included", surplus <= kSurplusAim}};
}

Row CostRow(const Window& window, std::optional<Cost> decoder) {
    // The aim binds the worst viewer; the median and the decoder are printed only for comparison.
    // Each maximum is taken by itself, so both needn't belong to one viewer.
    const Cost worst{std::ranges::max(window.processorShares), std::ranges::max(window.residentMiB)};
    return {"cost of a viewer in that swarm",
            fmt::format("{:g}% of one core or less, {:g} MiB or less", kProcessorAim * 100, kMemoryAim),
            fmt::format("median {}, worst {}; ffmpeg decoding the stream: {}", CostText(MedianCost(window)),
                        CostText(worst), decoder ? CostText(*decoder) : "it ended early"),
            worst.processorShare <= kProcessorAim && worst.residentMiB <= kMemoryAim};
}

// A single visitor that doesn't start ends the series with an unmet row, since `met` is false by
// default. There must be one visit or more, or Median has no value.
Row JoinRow(Trial& trial, int visits) {
    Row row{"joining that swarm", fmt::format("code 7 within {:g} s, median", kJoinAim.count()),
            "a joiner never played"};
    std::vector<double> sincePlay;
    std::vector<double> sinceLaunch;
    for (int visit = 0; visit < visits; ++visit) {
        const std::optional<Start> start = trial.Visit();
        if (!start) return row;
        sincePlay.push_back(Seconds(start->sincePlay).count());
        sinceLaunch.push_back(Seconds(start->sinceLaunch).count());
    }
    row.measured = fmt::format("{:.1f} s from `Play` (slowest of {}: {:.1f} s), {:.1f} s from the program's start",
                               Median(sincePlay), visits, std::ranges::max(sincePlay), Median(sinceLaunch));
    // Only the time since `Play` is judged. The time since launch is shown but has no aim.
    row.met = Median(sincePlay) <= kJoinAim.count();
    return row;
}

Rows MeasureSwarmOf(size_t viewers, std::chrono::seconds length, int visits) {
    Trial trial;
    trial.Join(viewers);
    // Declared after the trial, so it is destroyed first, while the computer it runs on still
    // exists.
    Process decoder = StartDecoder(trial.ViewerAt(viewers - 1));
    Pause(kSettlingTime);

    const Usage decoderBefore = UsageOf(decoder);
    const Window window = trial.Watch(length);
    const Usage decoderAfter = UsageOf(decoder);
    // 6 s of processor time over a watch of 120 s give 0.05. Memory is a level and not a sum, so
    // the later reading stands alone.
    const Cost decoding{(decoderAfter.processorTime - decoderBefore.processorTime) / length, decoderAfter.residentMiB};
    // A decoder that has ended reads as 0, which would make its share negative or too small, so
    // its cost counts only if it still runs after the second reading.
    const Row cost = CostRow(window, decoder.IsRunning() ? std::optional(decoding) : std::nullopt);
    // The visits follow the window, so their traffic stays out of its rates, but they precede
    // Finish, so the viewers' continuity covers the time of the visits too.
    const Row joining = JoinRow(trial, visits);

    const std::string name = fmt::format("{} viewers, {} s", viewers, length.count());
    Rows rows = TrafficRows(name, viewers, window);
    rows.insert(rows.begin(), ContinuityRow(name, "every viewer", kContinuityAim, trial.Finish()));
    rows.insert(rows.end(), {cost, joining});
    return rows;
}

// The trial ends on return, so swarms of different sizes don't run side by side and compete for
// the processor.
Window WatchSwarmOf(size_t viewers) {
    Trial trial;
    trial.Join(viewers);
    Pause(kSettlingTime);
    return trial.Watch(45s);
}

}  // namespace

Rows MeasureSwarm() {
    return MeasureSwarmOf(kSwarmSize, 2min, 10);
}

Rows MeasureQuickly() {
    return MeasureSwarmOf(10, 15s, 1);
}

Rows MeasureScaling() {
    const Window small = WatchSwarmOf(10);
    const Window middle = WatchSwarmOf(50);
    const Window large = WatchSwarmOf(100);
    const auto list = [&](const auto& text) {
        return fmt::format("{}; {}; {}", text(small), text(middle), text(large));
    };
    const auto load = [](const Window& window) { return fmt::format("{:.1f} Mbit/s", Megabits(window.sourceRate)); };
    const auto cost = [](const Window& window) {
        return fmt::format("{} with {:.0f} peers", CostText(MedianCost(window)), Median(window.peers));
    };

    const std::string name = "10, 50 and 100 viewers";
    // Both larger swarms are held against the one of 10: if the source sends 4 Mbit/s there, it
    // may send 5 to either of the others.
    const bool isFlat = std::max(middle.sourceRate, large.sourceRate) <= kLevelGrowth * small.sourceRate;
    // The base is 50 viewers, because among 10 a viewer has few others to connect to and its cost
    // may still rise. A median of 4% of a core at 50 allows 5% at 100.
    const bool isLevel = MedianCost(large).processorShare <= kLevelGrowth * MedianCost(middle).processorShare &&
                         MedianCost(large).residentMiB <= kLevelGrowth * MedianCost(middle).residentMiB;
    return {{name, "the source's load stays flat", list(load), isFlat},
            {name, "a viewer's cost levels off at its connection limit", list(cost), isLevel}};
}

Rows MeasureLongWatch() {
    constexpr std::chrono::minutes kLength = 15min;
    Trial trial;
    trial.Join(1);
    Pause(1min);
    const Usage early = trial.ViewerAt(0).Latest().usage;
    // With the minute before and the watched minute after, this makes 1 + 13 + 1 = 15.
    Pause(kLength - 2min);
    trial.Watch(1min);  // which fails unless it still plays
    const Usage late = trial.ViewerAt(0).Latest().usage;
    // Memory may grow by kFlatGrowthMiB, so 20 MiB may become 21, but one descriptor more than
    // after the first minute misses the aim.
    return {{fmt::format("one viewer for {} minutes", kLength.count()), "memory and descriptors flat",
             fmt::format("{:.1f} MiB and {} descriptors after a minute, {:.1f} MiB and {} at the end; continuity {}",
                         early.residentMiB, early.descriptors, late.residentMiB, late.descriptors,
                         ContinuityText(trial.Finish().front())),
             late.residentMiB <= early.residentMiB + kFlatGrowthMiB && late.descriptors <= early.descriptors}};
}

}  // namespace qel::bench
