// The stand-in operator's artwork: captioned cards of one plain colour, drawn by ffmpeg and put on the web server.
#pragma once

#include <vector>

#include "platform/os/clock.h"
#include "tools/qelnet/web_server.h"

namespace qel::qelnet {

enum class Medium { Image, Html, Video };

struct Card {
    Medium medium = Medium::Image;
    uint32_t colour = 0;     // 0xRRGGBB
    std::string_view title;  // both texts without quotes, colons or markup
    std::string_view caption;
    std::chrono::seconds duration{};
    int width = 640;
    int height = 360;
};

struct PublishedFile {
    std::string url;
    std::string_view extension;
    size_t size = 0;
    std::string checksum;  // SHA-512 in hexadecimal
};

// Serves each card under `folder` and tells of them in the same order. Throws when ffmpeg fails.
std::vector<PublishedFile> PublishCards(WebServer& web, std::string_view folder, const std::vector<Card>& cards);

}  // namespace qel::qelnet
