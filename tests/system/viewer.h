// A real qelpeer on the main channel, and a player on its port.
#pragma once

#include "platform/os/socket.h"
#include "tests/support/support.h"

namespace qel::test {

class Viewer {
public:
    // `settings` is the text of its qelplayer.ini.
    explicit Viewer(const std::string& name, std::string_view settings = "");
    // Shows its log when the test has failed.
    ~Viewer();

    // The arguments of every status with this code so far.
    std::vector<std::string> Statuses(int code) const;
    // Waits for the `count`th code 7, and gives the player port that it names; 0 when it doesn't come.
    [[nodiscard]] uint16_t WaitUntilPlayable(size_t count = 1) const;
    // Waits until the ring holds nearly all that the source has sent: the newest second may still be on its way.
    [[nodiscard]] bool WaitUntilBufferIsFull() const;
    // Gives the exit code.
    std::optional<int> Interrupt();

    std::string Log() const;
    Process& Program() { return m_program; }

private:
    Path m_folder;
    Process m_program;
};

class Player {
public:
    // A new player starts at the ring's trailing edge, and on a busy machine the ring may overtake it there. So this
    // one calls again when it is closed at once, as real ones do, and it leaves out ASF's first second.
    explicit Player(uint16_t port);

    // Reads until it has `size` bytes after the status line. False when it was closed, or nothing came for too long.
    [[nodiscard]] bool ReadUntil(size_t size);
    // False when the port didn't close it within that many bytes.
    [[nodiscard]] bool ReadUntilClosed(size_t mostBytes);

    // What came after the status line.
    std::string_view Stream() const;

private:
    void Call(uint16_t port);

    Socket m_socket;
    std::string m_received;
    bool m_closed = false;
};

// Whether `stream` is a header of `recording` and then an unbroken run of the packets that followed it there.
[[nodiscard]] testing::AssertionResult IsExcerptOf(std::string_view stream, std::string_view recording);

// Whether ffmpeg decodes that many seconds of pictures of the size, and their sound, from the first key frame on, with
// none missing and without a complaint.
[[nodiscard]] testing::AssertionResult Decodes(std::string_view stream, std::chrono::seconds length,
                                               std::string_view pictureSize = "640x360");

}  // namespace qel::test
