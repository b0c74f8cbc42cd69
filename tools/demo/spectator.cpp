#include "tools/demo/spectator.h"

#include <bitset>

namespace qel::demo {
namespace {

constexpr Rect kInsideThePicture{150, 100, 800, 440};  // clear of the page and of the status strip's progress box
constexpr Milliseconds kGlancePeriod = 250ms;          // a busy machine may show only a few frames a second
constexpr size_t kGlancesRemembered = 8;
constexpr size_t kChangesOfVideo = 6;

}  // namespace

bool WaitForMovingPicture(Stage& stage, const screen::VirtualScreen& screen, Milliseconds limit) {
    const Milliseconds deadline = SystemClock().Ticks() + limit;
    std::bitset<kGlancesRemembered> changes;
    screen::Picture last = screen.Shoot(kInsideThePicture);
    while (changes.count() < kChangesOfVideo) {
        if (SystemClock().Ticks() > deadline || !stage.Run(kGlancePeriod)) return false;
        screen::Picture picture = screen.Shoot(kInsideThePicture);
        changes <<= 1;
        changes[0] = picture.DifferenceFrom(last) > 0;
        last = std::move(picture);
    }
    return true;
}

}  // namespace qel::demo
