/*
 * Turns a RendererKind into a new renderer that the caller owns; a number cast to no known kind
 * gives null.
 */
#include "prj/QELAx/media_renderer.h"

#include "prj/QELAx/vlc_renderer.h"
#include "prj/QELAx/wmp_renderer.h"

namespace qel::control {

std::unique_ptr<IMediaRenderer> MakeRenderer(RendererKind kind) {
    switch (kind) {
        case RendererKind::Vlc: return std::make_unique<CVlcRenderer>();
        case RendererKind::Wmp: return std::make_unique<CWmpRenderer>();
    }
    return nullptr;
}

}  // namespace qel::control
