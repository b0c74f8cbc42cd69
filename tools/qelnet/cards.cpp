/*
 * Turns cards into files and serves them from memory. Draw() makes the images and videos with
 * ffmpeg in a temporary folder, HtmlPage() writes the pages, and PublishCards() puts the bytes
 * into handlers of the web server, so the folder can go when it returns. Draw() and PublishCards()
 * meet through FileName(): both derive a file's name from the card's index and must count alike.
 */
#include "tools/qelnet/cards.h"

#include <fmt/core.h>

#include "common/digest.h"
#include "platform/os/hex.h"
#include "platform/os/process.h"

namespace qel::qelnet {
namespace {

constexpr int kFrameRate = 10;

struct Format {
    std::string_view extension;
    std::string_view contentType;
};

Format FormatOf(const Card& card) {
    if (card.medium == Medium::Html) return {"html", "text/html"};
    return card.medium == Medium::Video ? Format{"wmv", "video/x-ms-wmv"} : Format{"png", "image/png"};
}

std::string FileName(size_t index, const Card& card) {
    return fmt::format("{}.{}", index + 1, FormatOf(card).extension);
}

std::string HtmlPage(const Card& card) {
    return fmt::format(R"(<!DOCTYPE html>
<meta charset="utf-8">
<title>{1}</title>
<body style="margin: 0; height: 100vh; overflow: hidden; display: flex; flex-direction: column; align-items: center;
             justify-content: center; background: #{0:06x}; color: white; font-family: 'DejaVu Sans', sans-serif">
  <div style="font-size: 14vh; font-weight: bold">{1}</div>
  <div style="font-size: 6vh; margin-top: 3vh; opacity: 0.85">{2}</div>
</body>
)",
                       card.colour, card.title, card.caption);
}

// A video counts its seconds down in a corner.
std::string FilterGraph(const Card& card) {
    const auto text = [](std::string_view words, std::string_view font, int size, std::string_view style) {
        // The leading comma appends this filter to the chain. The quotes keep a comma in the
        // words, as in "Summer, in a jar", from ending the filter.
        return fmt::format(",drawtext=fontfile=/usr/share/fonts/truetype/dejavu/{}.ttf:fontsize={}:text='{}':{}", font,
                           size, words, style);
    };
    const bool isVideo = card.medium == Medium::Video;
    // The colour source has no end of its own, so trim sets one: a video of 3 s gets 30 frames, a
    // still gets one.
    const int64_t frames = isVideo ? card.duration.count() * kFrameRate : 1;
    std::string graph = fmt::format("color=c=0x{:06x}:s={}x{}:r={},trim=end_frame={},format={}", card.colour,
                                    card.width, card.height, kFrameRate, frames, isVideo ? "yuv420p" : "rgb24");
    graph += text(card.title, "DejaVuSans-Bold", card.width / 13, "fontcolor=white:x=(w-tw)/2:y=h/2-ascent");
    graph += text(card.caption, "DejaVuSans", card.width / 30, "fontcolor=white@0.85:x=(w-tw)/2:y=h*0.58");
    if (isVideo) {
        // For 3 s this becomes %{eif\:ceil(3-t)\:d}, which shows 3 at the start, 2 from t = 1 and
        // still 1 on the last frame, at t = 2.9. The colons are escaped because a bare one would
        // end the text option.
        graph += text(fmt::format(R"(%{{eif\:ceil({}-t)\:d}})", card.duration.count()), "DejaVuSans", card.width / 36,
                      "fontcolor=white@0.7:x=w*0.94:y=h*0.9");
    }
    return graph;
}

// One run draws them all, since starting ffmpeg costs more than the drawing.
void Draw(const std::vector<Card>& cards, const Path& folder) {
    Command command{"ffmpeg", "-nostdin", "-loglevel", "error", "-filter_complex_threads", "1"};
    for (size_t i = 0; i < cards.size(); ++i) {
        const Card& card = cards[i];
        // The index still moves on, so the names of the later files stay right.
        if (card.medium == Medium::Html) continue;
        // ffmpeg applies these options to the next output file only, so each card repeats its own
        // -map, -threads and codec.
        command.insert(command.end(), {"-filter_complex", fmt::format("{}[card{}]", FilterGraph(card), i), "-map",
                                       fmt::format("[card{}]", i), "-threads", "1"});
        if (card.medium == Medium::Video) {
            command.insert(command.end(), {"-c:v", "wmv2", "-q:v", "2"});
        } else {
            command.insert(command.end(), {"-update", "1"});
        }
        command.push_back(folder / FileName(i, card));
    }
    if (RunCommand(command).exitCode != 0) throw std::runtime_error("ffmpeg can't draw the ads and logos");
}

}  // namespace

std::vector<PublishedFile> PublishCards(WebServer& web, std::string_view folder, const std::vector<Card>& cards) {
    const TemporaryFolder drawn;
    Draw(cards, drawn.Get());
    std::vector<PublishedFile> files;
    for (const Card& card : cards) {
        // files.size() is this card's index, as its entry is added only at the end of the loop.
        const std::string name = FileName(files.size(), card);
        const Format format = FormatOf(card);
        const WebAnswer answer{card.medium == Medium::Html ? HtmlPage(card) : ReadFile(drawn.Get() / name).value_or(""),
                               std::string(format.contentType)};
        const std::string path = fmt::format("{}/{}", folder, name);
        web.Add(path, [answer](const WebRequest& /*request*/) { return WebAnswer(answer); });
        files.push_back(
            {web.Url(path), format.extension, answer.body.size(), BytesToHex(Sha512(AsBytes(answer.body)))});
    }
    return files;
}

}  // namespace qel::qelnet
