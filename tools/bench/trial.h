// One experiment: an internet of its own, an operator with the reference stream on air, and its viewers. It belongs to
// the thread that made it. Every step throws std::runtime_error when it fails or the program is asked to quit.
#pragma once

#include "tools/bench/viewer.h"
#include "tools/qelnet/operator.h"

namespace qel::bench {

inline constexpr size_t kSourceViewerLimit = 4;

// What the swarm did over a stretch of time. Rates are bytes a second, and processor shares are of one core.
struct Window {
    double sourceRate = 0;
    double downloadRate = 0;  // of all viewers together, as is the next
    double playRate = 0;
    std::vector<double> processorShares;  // these three have an entry for each viewer
    std::vector<double> residentMiB;
    std::vector<double> peers;
};

void Pause(Milliseconds length);

class Trial {
public:
    using ComputerMaker = std::function<const netlab::Host&(netlab::Lab&, size_t index)>;

    Trial();

    const netlab::Host& OperatorComputer() const { return m_operatorComputer; }
    Viewer& ViewerAt(size_t index) { return m_viewers.at(index); }

    // Starts that many viewers, one `gap` after another, on public computers unless there is a maker. Returns when all
    // of them play, or after a minute when only some do.
    void Join(size_t count, const ComputerMaker& makeComputer = {}, Milliseconds gap = 200ms);
    // One more viewer, who leaves as soon as the stream is ready. None when that doesn't happen within a minute.
    std::optional<Start> Visit();
    Window Watch(Milliseconds length);

    void StopBroker();
    void StartBroker();

    // Ends the trial, and gives each viewer's continuity, in the order in which they joined.
    std::vector<double> Finish();

private:
    uint64_t SourceBytes();
    std::string Url() const;

    TemporaryFolder m_root;
    netlab::Lab m_lab;
    const netlab::Host& m_operatorComputer = m_lab.AddHost();
    qelnet::Options m_options;
    std::optional<qelnet::Operator> m_operator;
    std::deque<Viewer> m_viewers;
};

}  // namespace qel::bench
