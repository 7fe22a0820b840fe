// The commands of the console object AILandingZone.
#include "AI/AIConsoleMethods.h"
#include "AI/AILandingZone.h"
#include "AI/AIStreamOperators.h"
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Math/MathConsoleTypes.h"

namespace tovi::tw::AI {

namespace {

using namespace tovi::kov2;

// Handed to the bindings below as a function, so the manager is looked up through getInstance
// instead of being fixed when this file's statics are built.
AILandingZoneManager* zones() { return AILandingZoneManager::getInstance(); }
// Null means either that there is no manager or that no zone is active. The three properties below
// act on this zone, so their target moves with activeZone and createLandingZone.
AILandingZone* activeZone()
{
    AILandingZoneManager* manager = zones();
    return manager != nullptr ? manager->getActiveLandingZone() : nullptr;
}

ConsoleMethodList& zoneMethods() { return aiConsoleMethods(ACOLandingZone); }

ConsoleObjectScope s_zoneScope(c_aiConsoleObjects[ACOLandingZone].name, c_aiConsoleObjects[ACOLandingZone].access);

// Prints the active zone's name, empty text when none is active.
auto s_activeZone = consoleInstanceCommand(
    zoneMethods(), "activeZone", &zones,
    [](AILandingZoneManager& m, const std::string& name) {
        // The empty default makes the call a plain query. An unknown name leaves no zone active,
        // so the result is then empty.
        if (!name.empty())
            m.setActiveZone(name);
        return m.getActiveLandingZone() != nullptr ? m.getActiveLandingZone()->getName() : std::string();
    },
    consoleDefaults(std::string()));
// The corners may come in either order, since the zone sorts them. The new zone becomes active, so
// later property writes go to it.
auto s_createLandingZone = consoleInstanceCommand(
    zoneMethods(), "createLandingZone", &zones,
    [](AILandingZoneManager& m, const std::string& name, Vec2 a, Vec2 b, ai::LandingZoneDirection direction) {
        m.createLandingZone(name, a, b, direction);
    });
auto s_listZones = consoleInstanceCommand(zoneMethods(), "listZones", &zones,
                                          [](AILandingZoneManager& m) { return m.listZones(); });
// A write stores the corner unsorted, unlike creation, so a script itself has to keep min at or
// below max on both axes.
auto s_minCorner = consoleInstanceProperty(
    zoneMethods(), "minCorner", &activeZone, [](AILandingZone& z) { return z.getMinCorner(); },
    [](AILandingZone& z, Vec2 corner) { z.setMinCorner(corner); });
auto s_maxCorner = consoleInstanceProperty(
    zoneMethods(), "maxCorner", &activeZone, [](AILandingZone& z) { return z.getMaxCorner(); },
    [](AILandingZone& z, Vec2 corner) { z.setMaxCorner(corner); });
auto s_beachDirection = consoleInstanceProperty(
    zoneMethods(), "beachDirection", &activeZone, [](AILandingZone& z) { return z.getBeachDirection(); },
    [](AILandingZone& z, ai::LandingZoneDirection direction) { z.setBeachDirection(direction); });

} // namespace

} // namespace tovi::tw::AI
