// The two classes that this library builds into a process. Main-loop thread only.
#pragma once

#include <string_view>

#include "platform/com/guid.h"

namespace qel::media {

// The media player (player_interfaces.h). Pages may embed it.
inline constexpr std::string_view kPlayerClass = "{6BF52A52-394A-11d3-B153-00C04F79FAA6}";
inline constexpr com::CLSID kPlayerClsid = com::Guid(kPlayerClass);

// The same player behind a simpler interface (plugin_interface.h).
inline constexpr std::string_view kPluginClass = "{E23FE9C6-778E-49D4-B537-38FCDE4887D8}";
inline constexpr com::CLSID kPluginClsid = com::Guid(kPluginClass);

// Calling it again does no harm.
void RegisterClasses();

}  // namespace qel::media
