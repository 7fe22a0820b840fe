/*
 * Gives the strategic areas their default access to bots, information records, the environment,
 * pathfinding and each side's strategic AI. Facts come in by resolving an id or handle to a record
 * and copying what the areas need into plain structs; orders go out as waypoint objects handed to
 * the bot. Managers are looked up on each call, and a missing one yields a neutral answer or drops
 * the request. AIWorld holds no state of its own: the one shared variable is the pointer that
 * decides whether it or an installed world answers.
 */
#include "AIStrategicEntity/StrategicAreaWorld.h"

#include <array>
#include <deque>
#include <memory>

#include "AI/AIInformationGrid.h"
#include "AI/AILandingZone.h"
#include "AI/AIMain.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationAccessors.h"
#include "AI/InformationManager.h"
#include "AIBot/Waypoint.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIStrategicEntity/AIStrategicArea.h"
#include "AIStrategicEntity/AIStrategicObject.h"
#include "AIStrategicEntity/SideSAI.h"
#include "AIUtils/BoxTools.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/World/IObject.h"

namespace tovi::tw {

using kov2::Vec2;
using kov2::Vec3;

namespace {

constexpr const char* c_worldSource = "AIStrategicEntity\\StrategicAreaWorld";

// Null for a bot that does not exist (any more).
// The side's strategic AI when it is this library's own; null otherwise.
SideSAI* sideSAI(int32_t side)
{
    AIMain* main = AIMain::getInstance();
    // A cast of null is null, so a side without an AI and a side run by another kind of AI look
    // the same to callers.
    return main != nullptr ? dynamic_cast<SideSAI*>(main->getSAI(side)) : nullptr;
}

Bot* orderedBot(int32_t botId)
{
    IBotManager* bots = IBotManager::getInstance();
    // Negative ids mean no bot and must be stopped before the cast, which would turn -1 into
    // 4294967295.
    return bots != nullptr && botId >= 0 ? bots->getBotOrNull(uint32_t(botId)) : nullptr;
}

Information* informationOf(uint32_t handle)
{
    // Handle 0 stands for no record and is answered without asking the manager. Callers test the
    // result before using it.
    return handle != 0 && informationManager != nullptr ? informationManager->getInformation(handle) : nullptr;
}

// Copies as many values as both sides have and leaves the rest of the target alone. With N = 2, a
// source of one value sets only to[0], and a source of three loses its third. Callers therefore
// start from a zeroed array.
template <size_t N>
void copyStrengths(const std::vector<float>& from, std::array<float, N>& to)
{
    for (size_t i = 0; i < N && i < from.size(); ++i)
        to[i] = from[i];
}

// A record keeps each plug-in in the slot its class names, so the slot's type is known.
const UnitInformation* unitOf(const Information& info)
{
    // Null when the slot is empty, which callers test for, since a record need not carry a unit
    // plug-in.
    return static_cast<const UnitInformation*>(info.getPlugIn(IPIIndexUnit));
}

// Weight and combat type keep the struct's defaults of 1 and 0. A record without an AI object
// still passes on its temperature as the value, but counts as no unit and as team 0.
StrategicObjectFacts factsOf(const Information& info, bool secondary)
{
    StrategicObjectFacts facts;
    facts.value = info.getTemperature();
    facts.isSecondary = secondary;
    facts.isAirborne = info.isAirborne();
    const AIObject* object = info.getAIObject();
    facts.isUnit = object != nullptr && object->isUnit();
    facts.unitCheck = facts.isUnit;
    facts.team = object != nullptr ? object->getSide() : 0;
    if (const UnitInformation* unit = unitOf(info)) {
        copyStrengths(unit->getBattleStrengths(), facts.battleStrengths);
        copyStrengths(unit->getStrategicStrengths(), facts.strategicStrengths);
    }
    return facts;
}

// The AI's own world: bots and records of the AI, the game environment and
// the pathfinding facade. No strategic AI of a side is here yet: a booking
// moves the bot's id from the source's available set to the target's
// assigned set, and orders are logged for the bots' waypoint orders to take.
class AIWorld final : public IStrategicAreaWorld {
public:
    // The result tells only whether the bot exists. A bot whose equipment has no record or no AI
    // object still gives true, with the unit at its defaults (isUnit false, vehicle -1), so
    // callers must check isUnit before they rely on the rest.
    bool getBotUnit(int32_t botId, StrategicUnit& unit) override
    {
        IBotManager* bots = IBotManager::getInstance();
        Bot* bot = bots != nullptr && botId >= 0 ? bots->getBotOrNull(uint32_t(botId)) : nullptr;
        if (bot == nullptr)
            return false;
        // Clears what the caller's struct held before, because the steps below fill several fields
        // only under a condition and old values would show through.
        unit = StrategicUnit();
        const Information* info = informationOf(bot->getCurrentEquipment());
        const AIObject* object = info != nullptr ? info->getAIObject() : nullptr;
        if (object == nullptr)
            return true;
        unit.isUnit = object->isUnit();
        unit.isMobile = object->isMobile();
        unit.isPhysical = object->isPhysical();
        unit.isAirborne = info->isAirborne();
        unit.position = info->getPosition();
        if (const kov2::world::IObject* game = object->getObject())
            unit.objectName = game->getName();
        if (const UnitInformation* plugIn = unitOf(*info))
            copyStrengths(plugIn->getStrategicStrengths(), unit.strategicStrengths);
        // The vehicle type is read only for units and the pathfinding number only for mobile
        // objects; otherwise they stay at 0 and -1.
        if (unit.isUnit)
            unit.vehicleType = AI::getUnitVehicleType(*info);
        if (unit.isMobile)
            unit.vehicle = AI::getMobileVehicleNumber(*info);
        if (const auto* physical = static_cast<const PhysicalInformation*>(info->getPlugIn(IPIIndexPhysical)))
            unit.size = physical->getBoundingRadius();
        return true;
    }

    // Replaces the default, which goes through getBotUnit, to read the strengths without also
    // fetching the name, position, size and vehicle numbers. Unlike getBotUnit it answers false
    // for a bot that exists but has no unit, and then leaves the caller's array unchanged.
    bool getBotStrengths(int32_t botId, std::array<float, 2>& strengths) override
    {
        IBotManager* bots = IBotManager::getInstance();
        Bot* bot = bots != nullptr && botId >= 0 ? bots->getBotOrNull(uint32_t(botId)) : nullptr;
        if (bot == nullptr)
            return false;
        const Information* info = informationOf(bot->getCurrentEquipment());
        const AIObject* object = info != nullptr ? info->getAIObject() : nullptr;
        if (object == nullptr || !object->isUnit())
            return false;
        // Zeroed first because copyStrengths may fill fewer than two values, or the unit plug-in
        // may be missing.
        strengths = {};
        if (const UnitInformation* plugIn = unitOf(*info))
            copyStrengths(plugIn->getStrategicStrengths(), strengths);
        return true;
    }

    void collectObjects(int32_t side, const Vec2& min, const Vec2& max,
                        std::vector<StrategicObjectFacts>& out) override
    {
        IAIEnvironment* environment = IAIEnvironment::getInstance();
        if (environment == nullptr)
            return;
        std::vector<uint32_t> handles;
        // The loop order fixes the order of the results. For side 2 the grids are asked as side 0
        // units, side 0 others, side 2 units, side 2 others. Results are appended to out, which is
        // not cleared here.
        for (int32_t gridSide : {0, side})
            for (bool units : {true, false})
                if (AIInformationGrid* grid = environment->getInformationGrid(gridSide, units))
                    grid->collectInBox(min.x, min.y, max.x, max.y, handles, nullptr);
        for (uint32_t handle : handles) {
            // A handle that no longer leads to a record is skipped together with its secondaries.
            const Information* info = informationOf(handle);
            if (info == nullptr)
                continue;
            out.push_back(factsOf(*info, false));
            // Passed to both calls of the walk and set back to -1 for each object, so that no walk
            // starts from where the previous object's ended. h is the secondary's handle, and -1
            // ends the walk.
            int32_t iterator = -1;
            for (int32_t h = AI::getFirstSecondaryInfo(*info, iterator, side); h != -1;
                 h = AI::getNextSecondaryInfo(*info, iterator, side))
                if (const Information* secondary = informationOf(uint32_t(h)))
                    out.push_back(factsOf(*secondary, true));
        }
    }

    int32_t findControlPoint(const Vec2& min, const Vec2& max) override
    {
        IAIEnvironment* environment = IAIEnvironment::getInstance();
        return environment != nullptr ? environment->findControlPointInBox(min, AI::midPoint2d(min, max)) : -1;
    }

    bool getControlPointPosition(int32_t index, Vec2& position) override
    {
        IAIEnvironment* environment = IAIEnvironment::getInstance();
        if (environment == nullptr || index < 0)
            return false;
        // The environment answers a zero point for an index outside its list.
        Vec3 point;
        float radius = 0.0f;
        environment->getControlPoint(index, point, radius);
        // The ground plane is x and z, so the point's z becomes the second coordinate and its
        // height is dropped. The position is written even when the answer below is false.
        position = Vec2(point.x, point.z);
        // A radius above zero or a place off the origin proves the point exists: radius 0 at (5,
        // 0) counts as present, while radius 0 at (0, 0) reads as gone.
        return radius > 0.0f || point.x != 0.0f || point.z != 0.0f;
    }

    int32_t getControlPointTeam(int32_t index) override
    {
        IAIEnvironment* environment = IAIEnvironment::getInstance();
        return environment != nullptr ? environment->getControlPointTeam(index) : 0;
    }

    float getTerrainHeight(float x, float z) override
    {
        IAIEnvironment* environment = IAIEnvironment::getInstance();
        return environment != nullptr ? environment->getTerrainHeight(x, z) : 0.0f;
    }

    bool isValidPosition(int32_t vehicle, const Vec2& position) override
    {
        IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
        // Without pathfinding no position counts as valid.
        return pathfinding != nullptr && pathfinding->isValidPosition(vehicle, position);
    }

    float getAITime() override
    {
        IAITimer* timer = IAITimer::getInstance();
        return timer != nullptr ? timer->getTime() : 0.0f;
    }

    int32_t getLastOrderedArea(int32_t side, int32_t botId) override
    {
        SideSAI* sai = sideSAI(side);
        return sai != nullptr ? sai->getLastOrderedArea(botId) : -1;
    }

    void recordBooking(int32_t side, AIStrategicObject& source, AIStrategicObject& target, int32_t botId,
                       bool attackers) override
    {
        auto* from = dynamic_cast<AIStrategicArea*>(&source);
        auto* to = dynamic_cast<AIStrategicArea*>(&target);
        // With a SideSAI and two real areas the booking is left entirely to orderBot. The early
        // return keeps the sets below from being changed here as well.
        if (SideSAI* sai = sideSAI(side); sai != nullptr && from != nullptr && to != nullptr) {
            sai->orderBot(from->getIndex(), to->getIndex(), botId, attackers);
            return;
        }
        // The attackers flag picks which of the source's available sets loses the bot, while the
        // target's assigned set is chosen by side alone.
        source.getAvailableUnits(attackers, side).erase(botId);
        target.getAssignedUnits(side).insert(botId);
    }

    void dropAssignedBot(int32_t side, AIStrategicObject& area, int32_t botId) override
    {
        auto* owner = dynamic_cast<AIStrategicArea*>(&area);
        if (SideSAI* sai = sideSAI(side); sai != nullptr && owner != nullptr)
            sai->dropAssignedBot(owner->getIndex(), botId);
    }

    void releaseAreaBots(int32_t side, int32_t areaIndex) override
    {
        if (SideSAI* sai = sideSAI(side))
            sai->releaseAreaBots(areaIndex);
    }

    void orderGotoAreas(int32_t botId, float radius, int32_t mode, const std::vector<AreaWaypoint>& waypoints) override
    {
        kov2::DebugMessage(kov2::DTDebug, c_worldSource, __LINE__)
            << "Bot " << botId << " ordered through " << waypoints.size() << " areas, radius " << radius;
        // The route keeps the order of the waypoints, and each point carries its area index along
        // with its position.
        std::deque<RoutePoint> route;
        for (const AreaWaypoint& w : waypoints)
            route.push_back({Vec3(w.x, w.y, w.z), w.areaIndex});
        // The waypoint is built only once the bot is found, and its ownership passes to the bot.
        // For a missing bot the order ends with the log line.
        if (Bot* bot = orderedBot(botId))
            bot->setWaypoint(std::make_unique<WPAreaRoute>(radius, mode, std::move(route)));
    }
    void orderMoveTo(int32_t botId, float radius, float height, float speed, int32_t mode,
                     const std::vector<Vec3>& positions) override
    {
        kov2::DebugMessage(kov2::DTDebug, c_worldSource, __LINE__)
            << "Bot " << botId << " ordered to fly over " << positions.size() << " areas, radius " << radius;
        std::deque<RoutePoint> route;
        // These points are bare positions tied to no area, hence the index -1.
        for (const Vec3& p : positions)
            route.push_back({p, -1});
        // Speed is handed on as a whole number, so a fraction is lost: 12.9 becomes 12.
        if (Bot* bot = orderedBot(botId))
            bot->setWaypoint(
                std::make_unique<WPMoveTo>(radius, height, kov2::truncateToInt32(speed), mode, std::move(route)));
    }
    void orderBeachLanding(int32_t botId, const AILandingZone& zone, float size, int32_t vehicle) override
    {
        kov2::DebugMessage(kov2::DTDebug, c_worldSource, __LINE__) << "Bot " << botId << " ordered to land at " << zone.getName();
        if (Bot* bot = orderedBot(botId))
            bot->setWaypoint(std::make_unique<WPBeachLanding>(vehicle, zone.getId(), zone.getName(),
                                                              kov2::truncateToInt32(size)));
    }
    void orderMoveToBeachLanding(int32_t botId, const AILandingZone& zone, float radius, int32_t vehicle, int32_t mode,
                                 const std::vector<AreaWaypoint>& waypoints) override
    {
        kov2::DebugMessage(kov2::DTDebug, c_worldSource, __LINE__)
            << "Bot " << botId << " ordered to move and land at " << zone.getName();
        std::deque<RoutePoint> route;
        for (const AreaWaypoint& w : waypoints)
            route.push_back({Vec3(w.x, w.y, w.z), w.areaIndex});
        // One waypoint holds both the route through the areas and the landing zone at its end, so
        // a single order covers the whole trip.
        if (Bot* bot = orderedBot(botId))
            bot->setWaypoint(std::make_unique<WPMoveToBeachLanding>(vehicle, radius, mode, zone.getId(), zone.getName(),
                                                                    std::move(route)));
    }
};

IStrategicAreaWorld* s_installed = nullptr;

} // namespace

namespace AI {

IStrategicAreaWorld& strategicAreaWorld()
{
    // Built at the first call and kept until the program ends, so it is still there when an
    // installed world is taken away.
    static AIWorld own;
    return s_installed != nullptr ? *s_installed : own;
}

// The pointer is not owned: the caller keeps the world alive while it is installed and passes null
// before destroying it. A reference fetched earlier from strategicAreaWorld does not follow the
// change.
void setStrategicAreaWorld(IStrategicAreaWorld* world) { s_installed = world; }

} // namespace AI

} // namespace tovi::tw
