/*
 * Keeps a pointer to the crosshair scales constructed last, which instance() hands out until that
 * object is destroyed.
 */
#include "TWMenu/HudValues.h"

namespace tovi::tw {

namespace {
CrosshairScales* g_crosshairScales = nullptr;
}

CrosshairScales::CrosshairScales() { g_crosshairScales = this; }

CrosshairScales::~CrosshairScales()
{
    if (g_crosshairScales == this)
        g_crosshairScales = nullptr;
}

CrosshairScales* CrosshairScales::instance() { return g_crosshairScales; }

} // namespace tovi::tw
