// The kinds of file that the player fetches from the operator.
#pragma once

#include <cstdint>

namespace qel::ads {

enum class FileType : uint32_t { ChannelPicture = 1, ChannelLogo = 2, Advertisement = 3, Other = 4 };

}  // namespace qel::ads
