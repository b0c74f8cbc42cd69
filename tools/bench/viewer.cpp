/*
 * Starts a real player program and follows it from a thread in the same network. Follow alternates
 * between the program's output and the reader; TakeLine turns status lines into the start and the
 * progress, and makes the reader once the stream is ready. The mutex guards those two results for
 * other threads. The reader has no lock, so Finish must stop the thread before it looks at the
 * packets.
 */
#include "tools/bench/viewer.h"

#include "engine/spsc/stream_status.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"

namespace qel::bench {
namespace {

using engine::StatusCode;

constexpr Milliseconds kTurn = 100ms;
constexpr Milliseconds kLeaveLimit = 5s;

int64_t NumberAfter(std::string_view label, std::string_view line) {
    const size_t place = line.find(label);
    return place == std::string_view::npos ? 0 : LeadingInt64(line.substr(place + label.size()));
}

}  // namespace

Viewer::Viewer(const netlab::Host& computer, const Path& root, const std::string& url)
    : m_computer(computer),
      m_program(computer.Start({ProgramFolder() / "qelpeer", url},
                               {.environment = {"QEL_ROOT=" + root.native(), "QEL_DEPLOYMENT="},
                                .workingFolder = root,
                                .captureOutput = true})) {
    // Started last, when the members that the thread uses exist, and inside the computer, so that
    // the reader connects within the viewer's network.
    computer.Inside([this] { m_worker.Start("bench-viewer", std::bind_front(&Viewer::Follow, this)); });
}

std::optional<Start> Viewer::Started() const {
    const std::scoped_lock lock(m_mutex);
    return m_start;
}

Progress Viewer::Latest() const {
    const std::scoped_lock lock(m_mutex);
    return m_progress;
}

double Viewer::Finish(std::span<const TimedPacket> sent) {
    // Taken before the stop, so that packets due while the thread winds down don't count as
    // missed.
    const Milliseconds end = SystemClock().Ticks();
    m_worker.Stop();
    // Without a reader the stream was never ready, which is a continuity of 0.
    return m_reader ? Continuity(sent, m_reader->Packets(), end) : 0;
}

void Viewer::Kill() {
    m_worker.Stop();
    m_program.Signal(SIGKILL);
}

void Viewer::Leave() {
    m_worker.Stop();
    m_program.Signal(SIGINT);
    m_program.Wait(kLeaveLimit);
}

void Viewer::Follow(std::stop_token stop) {
    // Until there is a reader, the wait is for lines. After that only lines already there are
    // taken, and the wait moves to the reader, so packets get their times promptly.
    while (!stop.stop_requested() && m_program.IsRunning()) {
        while (const auto line = m_program.ReadLine(m_reader ? 0ms : kTurn, stop)) TakeLine(*line);
        if (m_reader) m_reader->Read(kTurn, stop);
    }
}

void Viewer::TakeLine(std::string_view line) {
    const std::vector<std::string_view> words = Split(line, ' ');
    if (words.size() < 3 || words[0] != "status") return;
    const auto code = StatusCode(LeadingInt(words[1]));
    const Milliseconds now = SystemClock().Ticks();

    const std::scoped_lock lock(m_mutex);
    if (code == StatusCode::Connecting) {
        // A later Connecting overwrites this, so the join time runs from the last one before the
        // stream was first ready.
        m_playCalled = now;
    } else if (code == StatusCode::StreamReady && !m_start) {
        // Set only once: a second StreamReady changes neither the start nor the reader's port.
        m_start = Start{uint16_t(LeadingInt(words[2])), now - m_launched, now - m_playCalled};
        m_reader.emplace(m_start->playerPort);
    } else if (code == StatusCode::Playing) {
        // Replaced as a whole under the lock, so the bytes, peers and usage that Latest returns
        // belong to one report.
        m_progress = {.time = now,
                      .peers = int(NumberAfter("peers=", line)),
                      .bytesDownloaded = uint64_t(NumberAfter("downloaded=", line)),
                      .bytesPlayed = m_reader ? m_reader->BytesRead() : 0,
                      .usage = UsageOf(m_program)};
    }
}

}  // namespace qel::bench
