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
Picture ParseWindowDump(ByteView dump) {
    enum Word { HeaderSize = 0, Width = 4, Height = 5, ColorCount = 19 };
    constexpr size_t kColorEntrySize = 12;
    ByteReader header(dump);
    std::array<uint32_t, ColorCount + 1> words{};
    for (uint32_t& word : words) word = header.U32();

    ByteReader body(dump, std::endian::native);
    body.Skip(words[HeaderSize] + words[ColorCount] * kColorEntrySize);
    const ByteView pixels = body.Take(sizeof(Rgb) * words[Width] * words[Height]);
    if (pixels.empty()) return {};
    Picture picture{{int(words[Width]), int(words[Height])}, std::vector<Rgb>(pixels.size() / sizeof(Rgb))};
    std::ranges::copy(pixels, std::as_writable_bytes(std::span(picture.pixels)).begin());
    for (Rgb& pixel : picture.pixels) pixel &= 0xFFFFFF;
    return picture;
}

}  // namespace

VirtualScreen::VirtualScreen(Size size) : m_server(StartServer(size, m_folder.Get())) {
    const auto number = m_server.ReadLine(kStartLimit);
    if (!number) throw std::runtime_error("Xvfb didn't start. " + ReadFile(m_folder.Get() / "log").value_or(""));
    m_display = ":" + *number;
}

Picture VirtualScreen::Shoot() const {
    return ParseWindowDump(AsBytes(ReadFile(m_folder.Get() / "Xvfb_screen0").value_or("")));
}

}  // namespace qel::screen
