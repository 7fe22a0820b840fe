/*
 * Draws the registered lens flares over the finished scene. Each frame,
 * after the opaque and translucent passes, the render set-up calls render
 * with the player's view; for every enabled flare object (and while
 * lensFlare.enable is on) it
 *  - reads how much of the flare's occlusion quad passed the depth test in
 *    an earlier frame (queries are never waited for),
 *  - draws the quad at the flare's screen position again inside a new query,
 *  - draws the flare sprites along the line from that position through the
 *    screen centre and the coronas on the position itself.
 *
 *     LensFlareRenderer flares;
 *     flares.render(view);              // once per drawn view
 *
 * A sun flare lies in a direction, not at a point: its quad is drawn just
 * inside the far plane so that anything drawn in front of the sky hides it.
 */
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Engine/Math/Vector.h"

namespace tovi::kov2::rend {
class IRenderView;
}

namespace tovi::kov2::world {

class LensFlare;

// One sprite as drawn: centre and half size in pixels, rotation, ARGB colour.
struct FlareQuad {
    Vec2 centre;
    Vec2 halfSize;
    float rotation = 0.0f;
    uint32_t colour = 0;
    int32_t sprite = 0;
};

// Where a flare shows on the screen this frame.
struct FlareScreenPosition {
    bool inFront = false; // false: behind the camera, nothing to draw
    Vec2 position;        // pixels
    float depth = 0.0f;   // 0..1 as the depth buffer keeps it
    float cosAngle = 0.0f; // between the view direction and the flare
};

class LensFlareRenderer {
public:
    LensFlareRenderer() = default;
    ~LensFlareRenderer();
    LensFlareRenderer(const LensFlareRenderer&) = delete;
    LensFlareRenderer& operator=(const LensFlareRenderer&) = delete;

    void render(rend::IRenderView* view);
    // Frees the device's queries (before the device goes).
    void releaseQueries();

    // The sprites of a flare seen with the given visibility (0..1): sizes
    // in world units at flareScaleDistance in front of a camera of focal
    // length `focal` pixels, faded by angle and visibility.
    static std::vector<FlareQuad> layout(const LensFlare& flare, float flareScaleDistance,
                                         const FlareScreenPosition& at, const Vec2& centre, float focal,
                                         float visibility);
    // Projects a flare through the view; a sun flare by its direction only.
    static FlareScreenPosition project(rend::IRenderView& view, const Vec3& position, bool isSun);

    // Visibility the last read query gave the flare (0 until one is read).
    float getVisibility(uint32_t objectId) const;
    uint32_t getDrawnSprites() const { return m_drawnSprites; }

private:
    struct Occlusion {
        uint32_t query = 0;
        float expectedSamples = 0.0f;
        float visibility = 0.0f;
        uint32_t lastFrame = 0;
    };
    void drawFlare(LensFlare& flare, rend::IRenderView& view);
    void drawOcclusionQuad(Occlusion& occlusion, const LensFlare& flare, const FlareScreenPosition& at,
                           const int32_t* viewport);
    void drawSprites(const LensFlare& flare, const std::vector<FlareQuad>& quads);
    void forgetGoneFlares();

    // By object id: a flare object may die at any frame.
    std::map<uint32_t, Occlusion> m_occlusion;
    uint32_t m_frame = 0;
    uint32_t m_drawnSprites = 0;
};

} // namespace tovi::kov2::world
