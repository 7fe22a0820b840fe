// IGeometryInstance for a geometry that never freezes, fades, reloads or
// keeps light maps and is always opaque: those calls do nothing. Such a
// geometry lists this in place of IGeometryInstance; it answers the same id.
#pragma once

#include <cstdint>

#include "Engine/World/IGeometryInstance.h"

namespace tovi::kov2::geom {

class PlainGeometryInstance : public IGeometryInstance {
public:
    void setFrozen(int32_t) override {}
    void fadeBrightness(float, float) override {}
    void reload() override {}
    void setAlpha(uint8_t) override {}
    uint8_t getAlpha() override { return 255; }
    void loadLightmap() override {}
    void unloadLightmap() override {}
};

} // namespace tovi::kov2::geom
