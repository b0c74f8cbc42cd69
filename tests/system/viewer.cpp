/*
 * Runs a real peer as a child process, plays its stream over a plain socket, and judges the bytes
 * that came. What a Viewer knows of its peer comes from reading the peer's log anew at each
 * question. A Player connects to the port that such a status names and keeps the raw reply. Its
 * stream can then be compared byte by byte with a recording, or trimmed to start at a key frame
 * and decoded by ffmpeg.
 */
#include "tests/system/viewer.h"

#include <fmt/core.h>

#include "platform/os/log.h"
#include "platform/os/text.h"

namespace qel::test {
namespace {

constexpr std::string_view kStatusLine = "HTTP/1.0 200 OK\r\n\r\n";
constexpr int kFramesPerSecond = 25;

Process StartPeer(const Path& folder, std::string_view settings) {
    EXPECT_TRUE(MakeFolders(folder) && ReplaceFile(folder / "qelplayer.ini", settings));
    return Process({Built("qelpeer"), "qelp://127.0.0.1:3940/101.0.0.0"},
                   {.workingFolder = folder, .logFile = folder / "log"});
}

size_t HeaderSize(std::string_view stream) {
    // The size runs up to the first packet: 18 bytes is the head of RealMedia's DATA chunk, its
    // tag included.
    if (stream.starts_with(".RMF")) return stream.find("DATA") + 18;
    ByteReader in(AsBytes(stream), std::endian::little);
    // An ASF header object starts with a 16-byte GUID and then its own whole size; the 50 bytes
    // added are the head of the data object that follows it.
    in.Skip(16);
    return in.U64() + 50;
}

Command Ffmpeg(const Path& input, std::string_view arguments) {
    Command command{"ffmpeg", "-y", "-threads", "1", "-i", input};
    for (const std::string_view word : Split(arguments, ' ')) command.emplace_back(word);
    return command;
}

// ffmpeg's copy leaves out the pictures before the first key frame, and stops short of the cut-off packet at the end.
void TrimAsf(std::string_view stream, std::chrono::seconds length, const Path& trimmed) {
    const Path received = trimmed.parent_path() / "received";
    EXPECT_TRUE(ReplaceFile(received, stream));
    // Two spare seconds are copied: for 10 s, Decodes takes its 250 pictures out of 12 s. Video is
    // mapped first and so becomes stream 0; the question mark lets a stream without sound pass.
    Command copy =
        Ffmpeg(received, fmt::format("-v fatal -map 0:v -map 0:a? -c copy -f asf -t {}", length.count() + 2));
    copy.push_back(trimmed);
    Output(copy);
}

// ffmpeg can't copy RealVideo without spoiling it.
void TrimRealMedia(std::string_view stream, const Path& trimmed) {
    constexpr size_t kFlagsOffset = 11;
    constexpr char kKeyFrame = 2;
    std::string kept(stream.substr(0, HeaderSize(stream)));
    bool started = false;
    // A packet starts with a version, its length and its stream number, 2 bytes each; the loop's
    // condition keeps these and the flags in range.
    for (std::string_view rest = stream.substr(kept.size()); rest.size() > kFlagsOffset;) {
        ByteReader in(AsBytes(rest.substr(2)));
        const size_t length = in.U16();
        const bool isPicture = in.U16() == 0;
        // A zero length would never advance, and one beyond the rest is the packet that was cut
        // off.
        if (length == 0 || length > rest.size()) break;
        // Once set it stays set, so from the first key frame on the other streams' packets are
        // kept too.
        started |= isPicture && rest[kFlagsOffset] == kKeyFrame;
        if (started) kept += rest.substr(0, length);
        rest.remove_prefix(length);
    }
    EXPECT_TRUE(ReplaceFile(trimmed, kept));
}

}  // namespace

Viewer::Viewer(const std::string& name, std::string_view settings)
    : m_folder(Root() / name), m_program(StartPeer(m_folder, settings)) {}

Viewer::~Viewer() {
    if (testing::Test::HasFailure()) qel::Log("--- {}\n{}", m_folder.filename().native(), Log());
}

std::string Viewer::Log() const {
    return ReadFile(m_folder / "log").value_or("");
}

std::vector<std::string> Viewer::Statuses(int code) const {
    const std::string log = Log();
    const std::string prefix = fmt::format("status {} ", code);
    std::vector<std::string> arguments;
    for (const std::string_view line : Split(log, '\n')) {
        if (line.starts_with(prefix)) arguments.emplace_back(line.substr(prefix.size()));
    }
    return arguments;
}

uint16_t Viewer::WaitUntilPlayable(size_t count) const {
    // This is the newest port, so a later one than the `count`th when more have come.
    if (WaitUntil([&] { return Statuses(7).size() >= count; }, 2 * kPatience)) return LeadingInt(Statuses(7).back());
    ADD_FAILURE() << "code 7 didn't come";
    return 0;
}

bool Viewer::WaitUntilBufferIsFull() const {
    // Code 5 gives the share of the usual lead of 100 blocks; on a busy machine the steady state is 94 or less.
    constexpr int kFullEnough = 90;
    const auto isFull = [](const std::string& status) {
        // Without a '=', npos + 1 wraps to 0 and the whole text is read.
        return LeadingInt(status.substr(status.find('=') + 1)) >= kFullEnough;
    };
    // One such status since the start is enough, even if the share has fallen again.
    return WaitUntil([&] { return std::ranges::any_of(Statuses(5), isFull); });
}

std::optional<int> Viewer::Interrupt() {
    m_program.Signal(SIGINT);
    return m_program.Wait(kPatience);
}

Player::Player(uint16_t port) {
    constexpr size_t kFirstSecond = 40 * 3200;
    constexpr size_t kLongestHeader = 10'000;
    constexpr int kCalls = 5;
    // A call that is closed before 138,000 bytes have come is made anew, up to five calls in all;
    // silence on an open connection ends the loop too.
    for (int call = 0; call < kCalls; ++call) {
        Call(port);
        if (!ReadUntilClosed(kLongestHeader + kFirstSecond)) break;
    }
    if (Stream().size() < kLongestHeader + kFirstSecond || Stream().starts_with(".RMF")) return;
    // The header must stay for the stream to be readable, so the cut of 128,000 bytes starts right
    // after it.
    m_received.erase(kStatusLine.size() + HeaderSize(Stream()), kFirstSecond);
}

void Player::Call(uint16_t port) {
    m_socket = Socket::Tcp();
    // The bytes and the closed mark belong to one connection; a mark left over would make
    // ReadUntil give up at once.
    m_received.clear();
    m_closed = false;
    EXPECT_TRUE(m_socket.ConnectWithin({kLoopbackAddress, port}, kPatience));
    EXPECT_TRUE(m_socket.SendAll(AsBytes("GET / HTTP/1.0\r\n\r\n"), kPatience));
}

bool Player::ReadUntil(size_t size) {
    std::array<std::byte, 65536> buffer;
    while (Stream().size() < size) {
        if (m_closed || !m_socket.WaitReadable(kPatience)) return false;
        const IoResult received = m_socket.Receive(buffer);
        m_closed = !received;
        m_received += AsText(std::span(buffer).first(received.count));
    }
    return true;
}

bool Player::ReadUntilClosed(size_t mostBytes) {
    return !ReadUntil(mostBytes) && m_closed;
}

// The view points into m_received, so the next read or call may invalidate it.
std::string_view Player::Stream() const {
    return m_received.starts_with(kStatusLine) ? std::string_view(m_received).substr(kStatusLine.size()) : "";
}

testing::AssertionResult IsExcerptOf(std::string_view stream, std::string_view recording) {
    const size_t headerSize = HeaderSize(stream);
    if (stream.size() <= headerSize) return testing::AssertionFailure() << "there are no packets";
    const size_t header = recording.find(stream.substr(0, headerSize));
    if (header == std::string_view::npos) return testing::AssertionFailure() << "the header isn't the source's";

    const std::string_view packets = stream.substr(headerSize);
    // Searching from the header on keeps an earlier match from counting.
    const size_t start = recording.find(packets.substr(0, 1000), header);
    if (start == std::string_view::npos) return testing::AssertionFailure() << "the first packet isn't the source's";
    // The comparison stops at the recording's end too, so a stream that runs past it fails.
    const auto difference = std::ranges::mismatch(packets, recording.substr(start)).in1;
    if (difference == packets.end()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "it differs after " << difference - packets.begin() << " bytes";
}

testing::AssertionResult Decodes(std::string_view stream, std::chrono::seconds length, std::string_view pictureSize) {
    const TemporaryFolder folder;
    const Path trimmed = folder.Get() / "trimmed";
    const Path complaints = folder.Get() / "complaints";
    stream.starts_with(".RMF") ? TrimRealMedia(stream, trimmed) : TrimAsf(stream, length, trimmed);

    const int wanted = int(length.count()) * kFramesPerSecond;
    // Passthrough neither repeats nor drops pictures to even out the rate, so gaps stay visible in
    // the times.
    const ProcessResult decoded = RunCommand(
        Ffmpeg(trimmed, fmt::format("-v error -xerror -frames:v {} -fps_mode passthrough -f framecrc -", wanted)),
        2 * kPatience, {.logFile = complaints});

    std::vector<int> times;  // in frames
    for (const std::string_view line : Split(decoded.output, '\n')) {
        // A framecrc line gives the stream, the dts and then the pts; stream 0 is the video.
        if (line.starts_with("0,")) times.push_back(LeadingInt(Split(line, ',').at(2)));
    }
    const std::string said = ReadFile(complaints).value_or("");
    if (decoded.exitCode != 0 || !said.empty()) return testing::AssertionFailure() << "ffmpeg says: " << said;
    if (decoded.output.find(pictureSize) == std::string::npos) return testing::AssertionFailure() << "another size";
    // For 10 s, 250 pictures at times 3 to 252 pass; 3 to 253 would mean that one is missing.
    if (std::ssize(times) == wanted && times.back() - times.front() == wanted - 1) return testing::AssertionSuccess();
    return testing::AssertionFailure() << times.size() << " pictures, or with gaps:\n" << decoded.output.substr(0, 900);
}

}  // namespace qel::test
