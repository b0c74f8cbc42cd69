/*
 * Publishes a logo and a picture for each branded channel once, at start-up, and from then on
 * serves ready-made XML lists of them. The cards, the published files and the brands are tied
 * together by position alone: BrandCards sets the order, PublishCards keeps it, and ListAnswer
 * reads it back. The lists never change afterwards, even if a channel is deleted.
 */
#include "tools/qelnet/download_service.h"

#include <fmt/core.h>

#include <array>
#include <span>

#include "tools/qelnet/cards.h"
#include "tools/qelnet/lineup.h"

namespace qel::qelnet {
namespace {

struct Brand {
    uint32_t channel;
    std::string_view name;
    uint32_t colour;
};

// ListAnswer pairs file i with brand i, so the order here decides which channel a file belongs to.
constexpr std::array kBrands{
    Brand{kMainChannel, "One", 0x1F4FC4},      Brand{kAdFreeChannel, "Deux", 0x1E8C4E},
    Brand{kStreamChannel, "Direct", 0xD9622B}, Brand{kLockedChannel, "Premium", 0x7A3DB8},
    Brand{kOffAirChannel, "Night", 0x263041},
};

constexpr std::chrono::seconds kRequestInterval = 300s;

// The logos, then the pictures.
std::vector<Card> BrandCards() {
    std::vector<Card> cards;
    // The width is the outer loop, so all logos (320x180) come before all pictures (640x360);
    // AddDownloadService splits the files on that.
    for (const int width : {320, 640}) {
        for (const Brand& brand : kBrands) {
            cards.push_back({.colour = brand.colour,
                             .title = brand.name,
                             .caption = "Qel",
                             .width = width,
                             .height = width * 9 / 16});
        }
    }
    return cards;
}

std::string ListAnswer(std::string_view type, std::span<const PublishedFile> files) {
    const int64_t version = SystemClock().WallSeconds().count();
    std::string elements;
    for (size_t i = 0; i < files.size(); ++i) {
        elements += fmt::format(R"(<F name="{0}.{1}"><CHID>{0}</CHID><U>{2}</U><V>{3}</V><C>{4}</C></F>)",
                                kBrands[i].channel, files[i].extension, files[i].url, version, files[i].checksum);
    }
    return fmt::format(R"(<X_GET_DOWNLOAD_FILE_LIST_RESPONSE result="success" docver="2.0" timestamp="{}">)"
                       R"(<FILES type="{}"><R>{}</R>{}</FILES></X_GET_DOWNLOAD_FILE_LIST_RESPONSE>)",
                       version, type, kRequestInterval.count(), elements);
}

}  // namespace

void AddDownloadService(WebServer& web) {
    const auto files = PublishCards(web, "/files/channels", BrandCards());
    std::map<std::string, std::string> answers;  // by the request's FILE_TYPE element
    const auto addList = [&](std::string_view type, std::span<const PublishedFile> listed) {
        // The key holds both tags, so that a request matches on the whole type and not on a part
        // of a longer one.
        answers[fmt::format("<FILE_TYPE>{}</FILE_TYPE>", type)] = ListAnswer(type, listed);
    };
    // With five brands there are ten files: the first five are the logos, the last five the
    // pictures.
    addList("CHANNEL_LOGO", std::span(files).first(kBrands.size()));
    addList("CHANNEL_PICTURE", std::span(files).last(kBrands.size()));
    // This type gets a successful answer with no files in it, where an unknown type gets status
    // 400.
    addList("OTHER", {});

    // Captures the answers by value, because the local map is gone when the first request comes.
    web.Add(kDownloadServicePath, [answers](const WebRequest& request) {
        for (const auto& [element, answer] : answers) {
            if (request.Field("xmltext").find(element) != std::string::npos) return WebAnswer{answer};
        }
        return WebAnswer{.status = 400};
    });
}

}  // namespace qel::qelnet
