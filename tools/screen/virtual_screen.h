// A display of one's own on a machine without one: an Xvfb that ends with this object, or with the thread that made it.
// It has no window manager, so a window appears at (0, 0) without a frame.
#pragma once

#include "platform/os/process.h"
#include "tools/screen/picture.h"

namespace qel::screen {

inline constexpr Rect kWholeScreen{0, 0, INT16_MAX, INT16_MAX};

// A display number that no other screen of this machine holds while this object lives.
class DisplayClaim {
public:
    // Throws std::runtime_error when every number is taken.
    DisplayClaim();
    DisplayClaim(DisplayClaim&&) = delete;
    ~DisplayClaim();

    int Number() const { return m_number; }

private:
    Descriptor m_lock;
    int m_number = 0;
};

class VirtualScreen {
public:
    // Throws std::runtime_error when the server doesn't start.
    explicit VirtualScreen(Size size = {1280, 800});

    // The value for DISPLAY.
    const std::string& Display() const { return m_display; }
    Picture Shoot(const Rect& region = kWholeScreen) const;

private:
    TemporaryFolder m_folder;
    DisplayClaim m_claim;  // outlives the server
    Process m_server;
    std::string m_display;
};

}  // namespace qel::screen
