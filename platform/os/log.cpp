#include "platform/os/log.h"

namespace qel {

void WriteLogLine(std::FILE* stream, std::string text) {
    if (!text.ends_with('\n')) text += '\n';
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace qel
