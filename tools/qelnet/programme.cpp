#include "tools/qelnet/programme.h"

#include <fmt/core.h>

#include "platform/os/text.h"
#include "tools/qelnet/lineup.h"

namespace qel::qelnet {
namespace {

struct Look {
    std::string_view title;
    std::string_view colours;
    int pitch;  // in hertz
};

constexpr Look kMainLook{"Qel One", "c0=0x0b1d51:c1=0x1f6feb:c2=0x22d3c5", 440};
constexpr Look kSecondLook{"Télé Deux", "c0=0x3b0a57:c1=0xd6336c:c2=0xffa94d", 330};

// The sky is drawn small and scaled up, which is cheap. Its fine grain gives the encoder a full bit rate's work.
std::string TestPicture(const Look& look, Milliseconds airTime) {
    return fmt::format(
        "gradients=s=160x90:r=25:n=3:{}:x0=10:y0=10:x1=150:y1=80:speed=0.01,"
        "format=yuv420p,scale=640:360:flags=bilinear,noise=c0s=5:c0f=t[sky];"
        "smptehdbars=s=640x360:r=25,crop=476:6:80:0[bars];[sky][bars]overlay=82:176,"
        "drawtext=font=DejaVu Sans:text='{}':fontsize=76:fontcolor=white:x=(w-tw)/2:y=152-max_glyph_a:"
        "shadowcolor=black@0.3:shadowx=2:shadowy=3,"
        R"(drawtext=font=DejaVu Sans Mono:text='%{{pts\:localtime\:{}\:%T}}.%{{eif\:mod(n,25)\:d\:2}}':)"
        "fontsize=48:fontcolor=white:x=(w-tw)/2:y=212,"
        "drawtext=font=DejaVu Sans:text=LIVE:fontsize=16:fontcolor=white:box=1:boxcolor=0xe5484d:boxborderw=6:"
        "x=w-tw-28:y=26",
        look.colours, look.title, std::chrono::round<std::chrono::seconds>(airTime).count());
}

void AddWords(Command& command, std::string_view words) {
    for (const std::string_view word : Split(words, ' ')) command.emplace_back(word);
}

// The input gives the sound, and a filter graph the picture.
void AddContent(Command& command, const Programme& programme, Milliseconds airTime) {
    const std::string_view size = programme.smallPicture ? "512:288" : "640:360";
    if (programme.video.empty()) {
        const Look& look = programme.channel == kMainChannel ? kMainLook : kSecondLook;
        AddWords(command, fmt::format("-f lavfi -i sine={}:beep_factor=2 -filter_complex", look.pitch));
        command.push_back(fmt::format("{},scale={}", TestPicture(look, airTime), size));
        return;
    }
    AddWords(command, "-stream_loop -1 -i");
    command.push_back("file:" + programme.video.native());  // whatever the name looks like
    AddWords(command, fmt::format("-filter_complex [0:v:0]fps=25,scale=iw*sar:ih,"
                                  "scale={0}:force_original_aspect_ratio=decrease:force_divisible_by=2,"
                                  "pad={0}:-1:-1,setsar=1",
                                  size));
}

}  // namespace

Command EncodeCommand(const Programme& programme, Milliseconds airTime) {
    Command command;
    AddWords(command, "ffmpeg -nostdin -loglevel error -filter_threads 1 -filter_complex_threads 1");
    AddContent(command, programme, airTime);
    AddWords(command, "-map 0:a:0? -af aresample=44100:async=1 -ac 2 -map_metadata -1 -map_chapters -1 -threads 1");
    // A key frame each second and no others. With the sound and the container it comes to kStreamBitRate.
    AddWords(command, "-g 25 -sc_threshold 1000000000 -b:v 900k -maxrate 1000k -bufsize 700k -b:a 64k");
    AddWords(command,
             programme.format == StreamFormat::Asf ? "-c:v wmv2 -c:a wmav2 -f asf -" : "-c:v rv20 -c:a ac3 -f rm -");
    return command;
}

}  // namespace qel::qelnet
