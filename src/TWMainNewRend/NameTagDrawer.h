/*
 * Name tags above other players. The application makes one drawer with the
 * name-tag distance and scope, updates it once a frame and lets the frame
 * render draw it. An enemy's tag shows only once the local player has
 * watched him (his spot level); both the spot level and the tag strength
 * fade while he is not watched:
 *
 *     NameTagDrawer tags(75.0f, 300.0f);
 *     tags.update(frameTime);      // works once after each drawn frame
 *     tags.draw(local, font, view); // "[name]" over each player it shows
 */
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "Engine/Math/Vector.h"

namespace tovi::kov2::fx {
class IFont;
}
namespace tovi::kov2::rend {
class IRenderView;
}
namespace tovi::kov2::world {
class IObject;
class IPlayer;
} // namespace tovi::kov2::world

namespace tovi::tw {

class NameTagDrawer {
public:
    // How well the local player watched a player, and the strength of the
    // tag that watching triggered; both 0 to 1.
    struct Spotting {
        float spotLevel = 0.0f;
        float tagFactor = 0.0f;
    };
    // The object the local player looks at within the scope and can see,
    // as its root object; null for none.
    using WatchTest = std::function<kov2::world::IObject*(kov2::world::IPlayer& local, float scope)>;

    NameTagDrawer(float distance, float scope);

    void setDistances(float distance, float scope);
    float getDistance() const { return 1.0f / m_inverseDistance; }
    float getScope() const { return 1.0f / m_inverseScope; }
    bool m_showAllVehicles = false;

    void update(float frameTime);
    void markDrawn() { m_drawn = true; }
    // The tags of every other living player with an object (or, with
    // m_showAllVehicles, of every player-controlled object), through the
    // font, as the view's camera sees them; ends the draw pass.
    void draw(kov2::world::IPlayer* local, kov2::fx::IFont* font, kov2::rend::IRenderView* camera);
    // The alpha (0-255) of a tag at distance d, -1 for none; looking at the
    // player closely enough (spot level above d / scope x 0.1) triggers his tag.
    int tagAlpha(Spotting& spotting, float d, bool teamMate) const;
    // 0x00RRGGBB by team number modulo 3.
    static uint32_t teamColour(int32_t team);
    // Game.debugShowAllVehicleNameTags: "[template name]" over every
    // player-controlled object, opaque in its team's colour.
    void drawAllVehicles(kov2::fx::IFont& font, kov2::rend::IRenderView& camera);
    // Where a player's tag stands: above the object by half again the top of its box.
    static kov2::Vec3 anchor(kov2::world::IObject& object);
    // The screen position (x, y, 1 / depth) of a world point; false behind the camera.
    static bool projectToScreen(kov2::rend::IRenderView& camera, const kov2::Vec3& point, kov2::Vec3& out);
    void setWatchTest(WatchTest test) { m_watchTest = std::move(test); }
    // The kits whose holders see a team mate's health (medic) or his
    // vehicle's condition (engineer) beside his name.
    static constexpr int32_t c_kitMedic = 3;
    static constexpr int32_t c_kitEngineer = 4;
    // "[name]", or "[name] (n%)" with the health a medic soldier sees of a
    // team mate's soldier, or the condition an engineer soldier sees of a
    // team mate's vehicle.
    static std::string tagText(int32_t localKit, kov2::world::IObject* localObject, kov2::world::IObject* object,
                               bool teamMate, const std::string& name);
    // The colour swinging once a second between it and white (blue resting
    // at restBlue).
    static uint32_t pulse(uint32_t colour, double seconds, uint32_t restBlue);
    // Where the pulse reads the time (seconds); tests set their own.
    std::function<double()> m_clock;
    Spotting& spotting(int32_t playerId) { return m_spotting[playerId]; }

private:
    void watch(kov2::world::IPlayer& local);
    double secondsNow() const;

    float m_inverseDistance;
    float m_inverseScope;
    bool m_drawn = true;
    float m_accumulatedTime = 0.0f;
    std::map<int32_t, Spotting> m_spotting;
    WatchTest m_watchTest;
};

} // namespace tovi::tw
