/*
 * Runs an experiment from an empty network to each viewer's continuity. The constructor puts an
 * operator on its own computer, Join adds viewers, Watch subtracts two readings to get a Window,
 * and Finish compares the source's recording with what each viewer's reader received. The waits
 * between steps go through Pause, whose exception on a request to quit unwinds the trial.
 */
#include "tools/bench/trial.h"

#include <fstream>

#include "platform/os/signals.h"
#include "tools/qelnet/lineup.h"

namespace qel::bench {
namespace {

using Seconds = std::chrono::duration<double>;

constexpr Milliseconds kStartLimit = 60s;
constexpr Milliseconds kLookPeriod = 100ms;

void WaitForStart(const std::function<bool()>& hasStarted) {
    // Looks up to 600 times, 100 ms apart, and returns in silence at the limit, so the callers
    // must check for themselves who has started.
    for (Milliseconds waited{}; waited < kStartLimit && !hasStarted(); waited += kLookPeriod) Pause(kLookPeriod);
}

std::vector<TimedPacket> ReadRecording(const Path& path) {
    constexpr size_t kReadSize = 65536;
    std::vector<TimedPacket> packets;
    qelnet::PacketSplitter splitter(qelnet::StreamFormat::Asf);
    std::ifstream file(path, std::ios::binary);
    // The last read comes up short and fails, but its bytes still count; the read after it gets 0
    // and ends the loop. A missing file gives no packets.
    for (std::string piece(kReadSize, '\0'); file.read(piece.data(), kReadSize).gcount() > 0;) {
        // Cut to what was read, or the end of the previous piece would be appended again.
        splitter.Append(AsBytes(piece).first(file.gcount()));
        while (const auto packet = splitter.TakePacket()) {
            // This is the time written in the packet, where Reader notes the time of arrival.
            packets.push_back({Fingerprint(packet->bytes), Milliseconds(packet->time)});
        }
    }
    return packets;
}

// A viewer that reported nothing meanwhile adds nothing; its continuity tells of it.
void AddViewer(Window& window, const Progress& before, const Progress& after) {
    // A time of 0 means no playing status yet. Equal times mean no new one, and would make the
    // length below 0.
    if (before.time == 0ms || before.time == after.time) return;
    const Seconds length = after.time - before.time;
    // Divides by the time between the viewer's own two reports, not by the length of the watch: 11
    // MB between reports 44 s apart are 250,000 bytes a second.
    window.downloadRate += double(after.bytesDownloaded - before.bytesDownloaded) / length.count();
    window.playRate += double(after.bytesPlayed - before.bytesPlayed) / length.count();
    window.processorShares.push_back((after.usage.processorTime - before.usage.processorTime) / length);
    window.residentMiB.push_back(after.usage.residentMiB);
    window.peers.push_back(after.peers);
}

}  // namespace

void Pause(Milliseconds length) {
    if (WaitForQuit(length)) throw std::runtime_error("interrupted");
}

Trial::Trial()
    : m_options{
          .root = m_root.Get(),
          .address = m_operatorComputer.Address(),
          .startAds = qelnet::StartAds::None,
          .sources = {.channels = 1, .viewerLimit = kSourceViewerLimit, .recording = m_root.Get() / "recording"}} {
    // Made inside the computer, so that the operator works in that computer's network and not in
    // the bench's own.
    m_operatorComputer.Inside([this] { m_operator.emplace(m_options); });
}

void Trial::Join(size_t count, const ComputerMaker& makeComputer, Milliseconds gap) {
    // All computers are made before the first viewer starts, so that making them doesn't stretch
    // the gaps. The pointers need the lab to keep its hosts in place while it adds more.
    std::vector<const netlab::Host*> computers(count);
    for (size_t i = 0; i < count; ++i) {
        computers[i] = makeComputer ? &makeComputer(m_lab, i) : &m_lab.AddHost();
        Pause(0ms);  // to hear a request to quit
    }
    for (const netlab::Host* computer : computers) {
        // A viewer's thread holds its `this`, so it must not move; a deque leaves its elements in
        // place when it grows at the end.
        m_viewers.emplace_back(*computer, m_root.Get(), Url());
        Pause(gap);
    }
    const auto hasStarted = [](const Viewer& viewer) { return viewer.Started().has_value(); };
    WaitForStart([&] { return std::ranges::all_of(m_viewers, hasStarted); });
    // Those that didn't start remain in the trial and pull down the continuity that Finish gives.
    if (std::ranges::none_of(m_viewers, hasStarted)) throw std::runtime_error("no viewer plays");
}

std::optional<Start> Trial::Visit() {
    // The visitor stays out of m_viewers, so neither Watch nor Finish counts it.
    Viewer visitor(m_lab.AddHost(), m_root.Get(), Url());
    WaitForStart([&] { return visitor.Started().has_value(); });
    visitor.Leave();
    return visitor.Started();
}

Window Trial::Watch(Milliseconds length) {
    std::vector<Progress> before;
    std::ranges::transform(m_viewers, std::back_inserter(before), &Viewer::Latest);
    const uint64_t sentBefore = SourceBytes();
    Pause(length);

    Window window{.sourceRate = double(SourceBytes() - sentBefore) / Seconds(length).count()};
    for (size_t i = 0; i < before.size(); ++i) AddViewer(window, before[i], m_viewers[i].Latest());
    if (window.playRate == 0) throw std::runtime_error("no viewer plays any more");
    return window;
}

void Trial::StopBroker() {
    m_operator->PeerService().Stop();
}

void Trial::StartBroker() {
    m_operatorComputer.Inside([this] { m_operator->PeerService().Start(); });
}

// The source is ten seconds ahead of play, so the recording holds all that falls due while the viewers are judged.
std::vector<double> Trial::Finish() {
    const std::vector<TimedPacket> sent = ReadRecording(m_options.sources.recording);
    std::vector<double> continuities;
    continuities.reserve(m_viewers.size());
    for (Viewer& viewer : m_viewers) continuities.push_back(viewer.Finish(sent));
    return continuities;
}

uint64_t Trial::SourceBytes() {
    return m_operator->ChannelSource(qelnet::kMainChannel).BytesSent();
}

std::string Trial::Url() const {
    return qelnet::ChannelUrl({m_options.address, m_options.brokerPort}, qelnet::kMainChannel);
}

}  // namespace qel::bench
