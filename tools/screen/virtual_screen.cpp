#include "tools/screen/virtual_screen.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "platform/os/bytes.h"

namespace qel::screen {
namespace {

constexpr auto kStartLimit = 60s;
// Above the numbers that desktops and the usual wrappers take.
constexpr int kFirstDisplay = 200;
constexpr int kDisplayCount = 1000;

Path ClaimPath(int display) {
    return Path("/tmp") / fmt::format("qel-display-{}", display);
}

bool IsSameFile(const Descriptor& file, const Path& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(file.Get(), &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// It prints the display number once it is ready. With only the abstract socket it leaves no socket in /tmp, where it
// could take the place of a server in another network namespace. The claim makes Xvfb's own lock file needless, and
// -nolock spares root's server from writing it; other users' servers ignore the option.
Process StartServer(int display, Size size, const Path& folder) {
    return Process({"Xvfb", fmt::format(":{}", display), "-nolock", "-displayfd", "1", "-screen", "0",
                    fmt::format("{}x{}x24", size.width, size.height), "-fbdir", folder, "-nolisten", "tcp", "-nolisten",
                    "unix", "-nocursor", "-noreset"},
                   {.logFile = folder / "log", .captureOutput = true});
}

// The frame buffer is an X window dump: a header of 32-bit words, a colour table, then 32 bits a pixel.
Picture ParseWindowDump(ByteView dump, const Rect& region) {
    enum Word { HeaderSize = 0, Width = 4, Height = 5, ColorCount = 19 };
    constexpr size_t kColorEntrySize = 12;
    ByteReader header(dump);
    std::array<uint32_t, ColorCount + 1> words{};
    for (uint32_t& word : words) word = header.U32();

    const Rect inside = region.Within({0, 0, int(words[Width]), int(words[Height])});
    const size_t firstPixel = words[HeaderSize] + words[ColorCount] * kColorEntrySize;
    Picture picture{{inside.width, inside.height}, std::vector<Rgb>(size_t(inside.width) * inside.height)};
    auto* out = reinterpret_cast<std::byte*>(picture.pixels.data());
    for (int y = inside.y; y < inside.Bottom(); ++y) {
        ByteReader row(dump);
        row.Skip(firstPixel + (size_t(y) * words[Width] + inside.x) * sizeof(Rgb));
        out = std::ranges::copy(row.Take(inside.width * sizeof(Rgb)), out).out;
    }
    for (Rgb& pixel : picture.pixels) pixel &= 0xFFFFFF;
    return picture;
}

}  // namespace

// Xvfb compiles its keymap into a file named for its display number, in a folder that the whole machine shares. Its
// socket is abstract, so servers in different network namespaces could all be ":0", and two that start at once would
// read each other's keymap and fail. So a screen's number is one that no other screen on the machine holds: it keeps
// an exclusive flock on /tmp/qel-display-N, and removes the file before it lets go. A holder checks that the file it
// locked is still the one of that name, since it may have been removed in between. A file that another user made and
// keeps private can't be opened, and its number is passed over.
DisplayClaim::DisplayClaim() {
    for (m_number = kFirstDisplay; m_number < kFirstDisplay + kDisplayCount; ++m_number) {
        const Path path = ClaimPath(m_number);
        for (;;) {
            Descriptor lock(::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
            if (!lock || ::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) break;
            if (IsSameFile(lock, path)) {
                m_lock = std::move(lock);
                return;
            }
        }
    }
    throw std::runtime_error("Xvfb didn't start: every display number is taken");
}

DisplayClaim::~DisplayClaim() {
    ::unlink(ClaimPath(m_number).c_str());
}

VirtualScreen::VirtualScreen(Size size) : m_server(StartServer(m_claim.Number(), size, m_folder.Get())) {
    const auto number = m_server.ReadLine(kStartLimit);
    if (!number) throw std::runtime_error("Xvfb didn't start. " + ReadFile(m_folder.Get() / "log").value_or(""));
    m_display = ":" + *number;
}

Picture VirtualScreen::Shoot(const Rect& region) const {
    return ParseWindowDump(AsBytes(ReadFile(m_folder.Get() / "Xvfb_screen0").value_or("")), region);
}

}  // namespace qel::screen
