/*
 * Fills the start settings from the qelplayer section of an ini file, key by key over the
 * defaults, so a missing key keeps its default.
 */
#include "engine/spbuf/settings.h"

#include "platform/os/ini_reader.h"
#include "platform/os/text.h"

namespace qel::engine {

StartSettings ReadStartSettings(const Path& file) {
    CIniReader ini;
    // With a continusblock of zero the continuity check never passes.
    if (ini.LoadFile(file) == CIniReader::kShortRead) return {0, 0, 0, 0};

    StartSettings settings;
    const auto read = [&ini](std::string_view key, int64_t& value) {
        if (const auto text = ini.Find("qelplayer", key)) value = LeadingInt(*text);
    };
    read("continusblock", settings.continusblock);
    read("continusblockcoverage", settings.continusblockcoverage);
    read("releasetimeout", settings.releasetimeout);
    read("timedelay", settings.timedelay);
    return settings;
}

}  // namespace qel::engine
