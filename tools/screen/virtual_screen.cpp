#include "tools/screen/virtual_screen.h"

#include <fmt/core.h>

#include "platform/os/bytes.h"

namespace qel::screen {
namespace {

constexpr auto kStartLimit = 60s;

// It picks a free display number and prints it. With only the abstract socket it leaves nothing in /tmp, where it
// could take the place of a server in another network namespace.
Process StartServer(Size size, const Path& folder) {
    return Process({"Xvfb", "-displayfd", "1", "-screen", "0", fmt::format("{}x{}x24", size.width, size.height),
                    "-fbdir", folder, "-nolisten", "tcp", "-nolisten", "unix", "-nocursor", "-noreset"},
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

VirtualScreen::VirtualScreen(Size size) : m_server(StartServer(size, m_folder.Get())) {
    const auto number = m_server.ReadLine(kStartLimit);
    if (!number) throw std::runtime_error("Xvfb didn't start. " + ReadFile(m_folder.Get() / "log").value_or(""));
    m_display = ":" + *number;
}

Picture VirtualScreen::Shoot(const Rect& region) const {
    return ParseWindowDump(AsBytes(ReadFile(m_folder.Get() / "Xvfb_screen0").value_or("")), region);
}

}  // namespace qel::screen
