/*
 * Runs the built demo as a child process and judges it from outside: by its exit code, its
 * terminal output, its screenshot or the desktop's pixels, and what it leaves behind. Each run has
 * its own process group and temporary folder, so leftovers can be told apart even while another
 * run is alive. Waiting for the exit comes before the check for leftovers.
 */
#include <gmock/gmock.h>

#include "tests/support/desktop.h"
#include "tools/qelnet/pages.h"
#include "tools/qelnet/stream_service.h"

namespace qel::test {
namespace {

using testing::HasSubstr;

constexpr auto kRunLimit = 5 * kPatience;

// Places on the demo page.
constexpr Rect kPicture{110, 75, 880, 490};
constexpr Rect kStatusBar{400, 574, 400, 14};
constexpr Point kStopButton{585, 622};
constexpr Point kThirdChannelButton{550, 705};

// One run, as a shell would start it: in a process group of its own. It also has its own temporary folder.
class Demo {
public:
    explicit Demo(const Command& options = {}) : m_process(Start(options)) {}

    std::optional<int> Wait() { return m_process.Wait(kRunLimit); }
    // A negative id signals the whole group, as Ctrl+C in a terminal does.
    void PressCtrlC() const { ::kill(-m_process.Id(), SIGINT); }

    Path File(std::string_view name) const { return m_output.Get() / name; }
    std::string Terminal() const { return ReadFile(File("terminal")).value_or(""); }
    bool Prints(std::string_view text) const {
        return WaitUntil([&] { return Terminal().find(text) != std::string::npos; }, kRunLimit);
    }

    void ExpectNothingLeft() const {
        // Signal 0 only probes: it fails once the group has no process left.
        EXPECT_NE(::kill(-m_process.Id(), 0), 0) << "a process is left";
        for (const auto& file : std::filesystem::directory_iterator(m_temporary.Get())) ADD_FAILURE() << file;
    }

private:
    Process Start(const Command& options) const {
        // setsid makes the demo the leader of a new group whose id is its process id, which the
        // two kill calls rely on.
        Command command{"setsid", Built("qeldemo"), "--output", m_output.Get()};
        command.insert(command.end(), options.begin(), options.end());
        return Process(command, {.environment = {"TMPDIR=" + m_temporary.Get().native()}, .logFile = File("terminal")});
    }

    // The folders are declared before the process because Start uses both; they also outlive it on
    // destruction.
    TemporaryFolder m_output;
    TemporaryFolder m_temporary;
    Process m_process;
};

TEST(Demo, WithoutADisplaySavesAScreenshotOfTheUsersVideo) {
    const Path video = Root() / "my video.mkv";
    Output({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
            "color=lime:s=320x180[a];testsrc2=s=80x80[b];[a][b]overlay=40:40", "-t", "3", "-c:v", "mpeg4", video});
    Demo demo({"--source", video, "--seconds", "1"});
    ASSERT_EQ(demo.Wait(), 0) << demo.Terminal();
    demo.ExpectNothingLeft();

    // By kPicture, 800,300 lies about 78% across and 46% down the picture, near 251,83 in the
    // video. That is lime, since the test pattern ends at x = 120. 0rgb puts the unused byte
    // first, so four bytes read as 0xRRGGBB.
    const std::string pixel = Output({"ffmpeg", "-v", "error", "-i", demo.File("demo.png"), "-vf", "crop=1:1:800:300",
                                      "-f", "rawvideo", "-pix_fmt", "0rgb", "-"});
    EXPECT_TRUE(screen::IsNear(ByteReader(AsBytes(pixel)).U32(), 0x00FF00));
}

TEST(Demo, OnADesktopObeysItsButtonsAndEndsWithItsWindow) {
    UseDesktop();
    Demo demo;
    ASSERT_TRUE(demo.Prints("Opening the page")) << demo.Terminal();
    // The click waits until the status bar shows a message, so that it doesn't reach a page that
    // is still loading.
    ASSERT_TRUE(Shows(kStatusBar, [](const Picture& bar) { return bar.DominantColor() == qelnet::kMessageColour; }));
    Click(kThirdChannelButton);
    EXPECT_TRUE(Shows(kPicture, qelnet::kStreamChannelColour));
    Click(kStopButton);
    EXPECT_TRUE(Shows(kPicture, Rgb{0x000000}));

    CloseWindow("Qel: live television");
    EXPECT_EQ(demo.Wait(), 0) << demo.Terminal();
    demo.ExpectNothingLeft();
}

TEST(Demo, ASecondOneIsToldOfTheTakenPortAndCtrlCEndsTheFirst) {
    // The long run keeps the port taken until the second demo has failed.
    Demo first({"--seconds", "1000"});
    ASSERT_TRUE(first.Prints("Channel 1 is playing")) << first.Terminal();

    Demo second;
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_THAT(second.Terminal(), testing::ContainsRegex("127.0.0.1:[0-9]+\nThat port is taken"));
    second.ExpectNothingLeft();

    first.PressCtrlC();
    // 128 plus the signal's number, here 130, is how shells report an end by SIGINT.
    EXPECT_EQ(first.Wait(), 128 + SIGINT) << first.Terminal();
    first.ExpectNothingLeft();
}

TEST(Demo, SaysWhyItCannotBroadcastAFileThatIsNoVideo) {
    ASSERT_TRUE(ReplaceFile(Root() / "notes.mp4", "no video"));
    Demo demo({"--source", Root() / "notes.mp4"});
    EXPECT_EQ(demo.Wait(), 1);
    EXPECT_THAT(demo.Terminal(), HasSubstr("notes.mp4"));
    demo.ExpectNothingLeft();
}

}  // namespace
}  // namespace qel::test
