#include "tools/screen/picture.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <unordered_map>

#include "platform/os/process.h"

namespace qel::screen {
namespace {

constexpr std::array kChannelShifts{16, 8, 0};

}  // namespace

bool IsNear(Rgb a, Rgb b, int tolerance) {
    return std::ranges::all_of(
        kChannelShifts, [&](int shift) { return std::abs(uint8_t(a >> shift) - uint8_t(b >> shift)) <= tolerance; });
}

Picture Picture::Crop(const Rect& region) const {
    const Rect inside = region.Within({0, 0, size.width, size.height});
    Picture part{{inside.width, inside.height}};
    for (int y = inside.y; y < inside.Bottom(); ++y) {
        for (int x = inside.x; x < inside.Right(); ++x) part.pixels.push_back(At(x, y));
    }
    return part;
}

Rgb Picture::DominantColor() const {
    std::unordered_map<Rgb, size_t> counts;
    for (const Rgb pixel : pixels) ++counts[pixel];
    const auto most = std::ranges::max_element(counts, {}, [](const auto& entry) { return entry.second; });
    return most == counts.end() ? 0 : most->first;
}

double Picture::ShareOf(Rgb color, int tolerance) const {
    const auto count = std::ranges::count_if(pixels, [&](Rgb pixel) { return IsNear(pixel, color, tolerance); });
    return pixels.empty() ? 0 : double(count) / double(pixels.size());
}

double Picture::DifferenceFrom(const Picture& other) const {
    if (size != other.size) return 1;
    size_t count = 0;
    for (size_t i = 0; i < pixels.size(); ++i) count += IsNear(pixels[i], other.pixels[i]) ? 0 : 1;
    return pixels.empty() ? 0 : double(count) / double(pixels.size());
}

bool Picture::SavePng(const Path& file) const {
    std::string pixmap = fmt::format("P6 {} {} 255\n", size.width, size.height);
    for (const Rgb pixel : pixels) {
        for (const int shift : kChannelShifts) pixmap += char(pixel >> shift);
    }
    const TemporaryFolder folder;
    const Path source = folder.Get() / "picture.ppm";
    return ReplaceFile(source, pixmap) &&
           RunCommand({"ffmpeg", "-v", "error", "-y", "-i", source, "-update", "1", absolute(file)}).exitCode == 0;
}

}  // namespace qel::screen
