/*
 * Ties each class id to a factory, so a player is made only when its factory runs.
 */
#include "platform/media/classes.h"

#include "platform/com/classes.h"
#include "platform/media/media_player.h"
#include "platform/media/plugin_player.h"

namespace qel::media {

void RegisterClasses() {
    com::RegisterClass(kPlayerClsid, [] { return com::Make<MediaPlayer>(); });
    com::RegisterClass(kPluginClsid, [] { return com::Make<PluginPlayer>(); });
}

}  // namespace qel::media
