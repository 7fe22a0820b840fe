// What the AI console's waypoint rows do: give a bot a move-to, a flying
// move-to or a patrol. A point outside the world is refused with a warning
// and the bot keeps its waypoint: a bot sent there would search for ever.
#include <cmath>
#include <deque>
#include <memory>
#include <sstream>
#include <string>

#include "AI/AIWaypointRows.h"
#include "AI/BotManager.h"
#include "AI/IAISettings.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBot/Waypoint.h"
#include "AIPathFinding/MapGeometry.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathUtil.h"

namespace tovi::tw::AI {

namespace {
namespace aIWaypointConsoleLocal {

using namespace tovi::kov2;

constexpr const char* c_waypointConsoleSource = "AI\\AIConsole";
void warn(const std::string& text) { DebugMessage(DTWarning, c_waypointConsoleSource, __LINE__) << text; }

// The bot at the index once behaviours exist; null after the warning.
Bot* waypointBot(int index)
{
    const IAISettings* settings = IAISettings::getInstance();
    if (settings == nullptr || settings->getBehaviourCount() < 0) {
        warn("Error: Number of behaviours must be set first");
        return nullptr;
    }
    BotManager* manager = BotManager::getManager();
    Bot* bot = manager != nullptr && index >= 0 ? manager->getBotOrNull(uint32_t(index)) : nullptr;
    if (bot == nullptr)
        warn("Error: Illegal bot id");
    return bot;
}

// Whether the point lies on the world's ground (0 to its size in x and z);
// warns for the command otherwise.
bool insideWorld(const char* command, const Vec3& point)
{
    // The pathfinding's map spans the world the AI was started on.
    const float sizeX = float(AI::getMapAxisX().size) * AI::getMapAxisX().scale;
    const float sizeZ = float(AI::getMapAxisZ().size) * AI::getMapAxisZ().scale;
    if (std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z) && point.x >= 0.0f &&
        point.z >= 0.0f && point.x < sizeX && point.z < sizeZ)
        return true;
    std::ostringstream text;
    text << "Refused " << command << ": the point " << point.x << "/" << point.y << "/" << point.z
         << " lies outside the world (" << sizeX << " by " << sizeZ << ")";
    warn(text.str());
    return false;
}

bool isFlying(const Bot& bot)
{
    const Information* info =
        informationManager != nullptr ? informationManager->getInformation(bot.getCurrentEquipment()) : nullptr;
    return info != nullptr && info->isAirborne();
}

// The first count points (at most three), each checked; false after a refusal.
bool patrolRoute(const char* command, int count, const Vec3& first, const Vec3& second, const Vec3& third,
                 std::deque<RoutePoint>& route)
{
    const Vec3* points[] = {&first, &second, &third};
    for (int i = 0; i < 3 && i < count; ++i) {
        if (!insideWorld(command, *points[i]))
            return false;
        route.push_back({*points[i], -1});
    }
    return true;
}

} // namespace aIWaypointConsoleLocal
} // namespace

void setPatrolWaypoint(const char* command, int index, float radius, int count, const kov2::Vec3& first,
                       const kov2::Vec3& second, const kov2::Vec3& third, bool flying)
{
    Bot* bot = aIWaypointConsoleLocal::waypointBot(index);
    std::deque<RoutePoint> route;
    if (bot == nullptr || !aIWaypointConsoleLocal::patrolRoute(command, count, first, second, third, route))
        return;
    if (flying)
        bot->setWaypoint(std::make_unique<WPPatrol3d>(radius, 10.0f, float(count + 1), 100.0f, std::move(route)));
    else
        bot->setWaypoint(std::make_unique<WPPatrol>(radius, count + 1, std::move(route)));
}

void moveBotTo(float radius, const kov2::Vec3& position, int index)
{
    Bot* bot = aIWaypointConsoleLocal::waypointBot(index);
    if (bot == nullptr || !aIWaypointConsoleLocal::insideWorld("botMoveTo", position))
        return;
    std::deque<RoutePoint> route{{position, -1}};
    if (aIWaypointConsoleLocal::isFlying(*bot))
        bot->setWaypoint(
            std::make_unique<WPMoveTo>(radius, radius, kov2::truncateToInt32(radius), 1, std::move(route)));
    else
        bot->setWaypoint(std::make_unique<WPAreaRoute>(radius, 1, std::move(route)));
}

void flyBotTo(int index, float first, float second, float third, const kov2::Vec3& position)
{
    Bot* bot = aIWaypointConsoleLocal::waypointBot(index);
    if (bot == nullptr || !aIWaypointConsoleLocal::insideWorld("botFlyTo", position))
        return;
    if (!aIWaypointConsoleLocal::isFlying(*bot)) {
        aIWaypointConsoleLocal::warn("Error: Not a flying bot");
        return;
    }
    std::deque<RoutePoint> route{{position, -1}};
    bot->setWaypoint(std::make_unique<WPMoveTo>(first, second, kov2::truncateToInt32(third), 1, std::move(route)));
}

} // namespace tovi::tw::AI
