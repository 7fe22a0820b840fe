/*
 * Name tags above other players. The application makes one drawer with the
 * name-tag distance and scope, updates it once a frame and lets the frame
 * render draw it. An enemy's tag shows only once the local player has
 * watched him (his spot level); both the spot level and the tag strength
 * fade while he is not watched:
 *
 *     NameTagDrawer tags(75.0f, 300.0f);
 *     tags.update(frameTime);      // works once after each drawn frame
 *     tags.markDrawn();            // the end of a draw pass
 */
#pragma once

#include <cstdint>
#include <functional>
#include <map>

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
    void setWatchTest(WatchTest test) { m_watchTest = std::move(test); }
    Spotting& spotting(int32_t playerId) { return m_spotting[playerId]; }

private:
    void watch(kov2::world::IPlayer& local);

    float m_inverseDistance;
    float m_inverseScope;
    bool m_drawn = true;
    float m_accumulatedTime = 0.0f;
    std::map<int32_t, Spotting> m_spotting;
    WatchTest m_watchTest;
};

} // namespace tovi::tw
