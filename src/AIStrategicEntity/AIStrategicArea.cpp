/*
 * Rates a rectangular map area for each of two sides and sends bots to it. For a side,
 * updateForces rebuilds strengths, temperature and ownership from the world's objects, and
 * applyStrategy then scales the temperatures it left. Neighbour links feed both the attack and
 * defence values and the route search, whose results refreshRoutes merges into one list ordered by
 * cost. The gather methods walk that list, book available bots from the source areas and pass the
 * route to orderBot, which picks the kind of movement order. Sides are numbered 1 and 2 and stored
 * in slots 0 and 1.
 */
#include "AIStrategicEntity/AIStrategicArea.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <sstream>

#include "AI/AILandingZone.h"
#include "AI/IAISettings.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIStrategicEntity/SideSAI.h"
#include "AIStrategicEntity/StrategicAreaView.h"
#include "AIStrategicEntity/StrategicAreaWorld.h"
#include "AIUtils/BoxTools.h"
#include "AIUtils/Curves.h"
#include "AIUtils/InstallAtStart.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/Random.h"

namespace tovi::tw {

using ai::MapStatus;
using kov2::DebugMessage;
using kov2::DTAssert;
using kov2::DTDebug;
using kov2::Vec2;
using kov2::Vec3;

namespace {

constexpr const char* c_areaSource = "AIStrategicEntity\\AIStrategicArea";
constexpr int32_t c_controlPointType = int32_t(ai::StrategicObjectType::ControlPoint);
// Random points orderBot tries in an area before it falls back to the stored order position.
constexpr int c_positionTries = 20;

std::string posText(const Vec2& p)
{
    std::ostringstream text;
    text << p.x << "/" << p.y;
    return text.str();
}

float distance(const Vec2& a, const Vec2& b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)); }

// Guards the shifts on the 32-bit masks: shifting by a negative count or by 32 or more is
// undefined.
bool typeBit(int32_t type) { return type >= 0 && type <= 31; }

// Without settings or groups each type falls into group 0, which exists because groupCount answers
// at least 1.
int32_t vehicleGroupOf(int32_t vehicleType)
{
    const IAISettings* settings = IAISettings::getInstance();
    return settings != nullptr && settings->getNumberOfVehicleGroups() > 0 ? settings->getVehicleGroup(vehicleType) : 0;
}

} // namespace

AIStrategicArea::AIStrategicArea(std::string name, const Vec2& topLeft, const Vec2& centre, float basicTemperature)
    : AIStrategicObject(basicTemperature), m_topLeftCorner(topLeft), m_name(std::move(name))
{
    setCentre(centre);
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    // One order position per search map, preset to the centre, so getOrderPosition has an answer
    // before a position is set for a vehicle.
    m_orderPositions.assign(size_t(pathfinding != nullptr ? std::max(0, pathfinding->getNSearchMaps()) : 0), centre);
    // The route tables are sized once, here, so the vehicle groups must be known before areas are
    // made.
    for (auto& groups : m_routes)
        groups.resize(size_t(groupCount()));
    // The radius is half the diagonal, so the starting circle reaches the corners: corner 0/0 and
    // centre 30/40 give 50 for both sides.
    const float radius = distance(topLeft, centre);
    m_radius = {radius, radius};
    m_vehicleSearchRadius = radius;
}

std::unique_ptr<IAIStrategicArea> AIStrategicArea::make(const std::string& name, const Vec2& topLeft,
                                                        const Vec2& centre, float basicTemperature)
{
    return std::make_unique<AIStrategicArea>(name, topLeft, centre, basicTemperature);
}

int32_t AIStrategicArea::groupCount() const
{
    const IAISettings* settings = IAISettings::getInstance();
    const int32_t groups = settings != nullptr ? settings->getNumberOfVehicleGroups() : 0;
    // At least one group, so that group 0 has a route table even without settings; at most 32,
    // because groups are also bits of a 32-bit mask.
    return std::clamp(groups, 1, 32);
}

// ---- what the manager and the AI ask ----

float AIStrategicArea::score(const Vec3& position, float value) const { return value * getAttraction(position, 1); }

bool AIStrategicArea::hasObjectTypeFlag(int32_t type) const
{
    return typeBit(type) && (uint32_t(m_objectTypeFlags) & (1u << type)) != 0;
}

// The link is one way, from this area to the other. Null and other implementations of the
// interface are ignored, as the lists hold the concrete type. Duplicates are not filtered.
void AIStrategicArea::addNeighbour(IAIStrategicArea* area)
{
    if (auto* other = dynamic_cast<AIStrategicArea*>(area))
        m_neighbours.push_back(other);
}

void AIStrategicArea::addNeighbourOf(IAIStrategicArea* area)
{
    if (auto* other = dynamic_cast<AIStrategicArea*>(area))
        m_neighbourOf.push_back(other);
}

void AIStrategicArea::removeNeighboursAndLandingZones()
{
    m_neighbours.clear();
    m_landingZones.clear();
}

// Setting the control point bit searches for the point at once. A type outside 0 to 31 changes
// nothing and answers the present mask.
int32_t AIStrategicArea::addObjectTypeFlag(int32_t type)
{
    if (!typeBit(type))
        return m_objectTypeFlags;
    m_objectTypeFlags |= int32_t(1u << type);
    if (type == c_controlPointType)
        lookUpControlPoint();
    return m_objectTypeFlags;
}

int32_t AIStrategicArea::setObjectTypeFlags(int32_t mask)
{
    m_objectTypeFlags = mask;
    if (hasObjectTypeFlag(c_controlPointType))
        lookUpControlPoint();
    return m_objectTypeFlags;
}

int32_t AIStrategicArea::removeObjectTypeFlag(int32_t type)
{
    if (typeBit(type))
        m_objectTypeFlags ^= int32_t(1u << type);
    return m_objectTypeFlags;
}

bool AIStrategicArea::setOrderPosition(int32_t vehicle, const Vec2& position)
{
    if (vehicle < 0 || size_t(vehicle) >= m_orderPositions.size())
        return false;
    m_orderPositions[size_t(vehicle)] = position;
    return true;
}

Vec2 AIStrategicArea::getOrderPosition(int32_t vehicle, int32_t side) const
{
    if (vehicle >= 0 && size_t(vehicle) < m_orderPositions.size())
        return m_orderPositions[size_t(vehicle)];
    return getCentre(side);
}

void AIStrategicArea::removeObjectiveTemperature(float value)
{
    // A negative total is reported but kept, so what is removed should match what was added.
    m_objectiveTemperature -= value;
    if (m_objectiveTemperature < 0.0f)
        DebugMessage(DTAssert, c_areaSource, __LINE__, "m_objectiveTemperature >= 0.f")
            << "Area " << m_name << " has negative objective temprature.";
}

void AIStrategicArea::resetPlayState()
{
    resetStatus();
    IStrategicAreaWorld& world = AI::strategicAreaWorld();
    for (int32_t side = 1; side <= 2; ++side) {
        clearAvailableAttackers(side);
        clearAvailableDefenders(side);
    }
    for (int32_t side = 1; side <= 2; ++side)
        world.releaseAreaBots(side, m_index);
}

// The map plane is the world's x and z, so the y of a Vec2 in this class holds a world z.
float AIStrategicArea::getAttraction(const Vec3& position, int32_t side) const
{
    return getAttractionAtDistance(distance(Vec2(position.x, position.z), getCentre(side)), side);
}

bool AIStrategicArea::isLandingZoneUnit(int32_t vehicleType) const
{
    return typeBit(vehicleType) && (uint32_t(m_landingZoneUnits) & (1u << vehicleType)) != 0;
}

// ---- flags, groups and settings ----

int32_t AIStrategicArea::addAllowedVehicleGroupByName(const std::string& name)
{
    const IAISettings* settings = IAISettings::getInstance();
    const int32_t group = settings != nullptr ? settings->getVehicleGroupId(name) : -1;
    if (group < 0) {
        // The mask stays as it was: an unknown group allows nothing more.
        DebugMessage(DTAssert, "AI\\AISettings", __LINE__, "groupIter != m_namesToVehicleGroups.end()")
            << name << " is an unknown group.";
        return m_allowedVehicleGroups;
    }
    return addAllowedVehicleGroup(group);
}

// Permission is kept per group: allowing one type allows the other types of its group as well.
int32_t AIStrategicArea::addAllowedVehicleType(int32_t vehicleType)
{
    return addAllowedVehicleGroup(vehicleGroupOf(vehicleType));
}

bool AIStrategicArea::isAllowedVehicleType(int32_t vehicleType) const
{
    return isAllowedGroup(vehicleGroupOf(vehicleType));
}

bool AIStrategicArea::isTakeable(int32_t side) const { return isSide(side) && m_takeable[slot(side)]; }

void AIStrategicArea::setTakeable(int32_t side, bool on)
{
    if (isSide(side))
        m_takeable[slot(side)] = on;
}

void AIStrategicArea::lookUpControlPoint()
{
    // The box is built with side 1's centre, as in isInside, so the search and the later check in
    // checkControlPoint cover the same rectangle.
    m_controlPoint = AI::strategicAreaWorld().findControlPoint(m_topLeftCorner, getFarCorner(1));
}

void AIStrategicArea::checkControlPoint()
{
    if (m_controlPoint == -1)
        return;
    // Points are addressed by their place in the level's list: once one is
    // destroyed the index may name nothing, or another point elsewhere.
    Vec2 position;
    if (!AI::strategicAreaWorld().getControlPointPosition(m_controlPoint, position) || !isInside(position))
        m_controlPoint = -1;
}

// ---- geometry ----

bool AIStrategicArea::isInside(const Vec2& p) const { return AI::isPointInBox(p, m_topLeftCorner, getFarCorner(1)); }

bool AIStrategicArea::setPositionCentre(const Vec2& centre)
{
    DebugMessage(DTDebug, c_areaSource, __LINE__) << "pos:" << centre.x << " " << centre.y;
    setCentre(centre);
    return true;
}

// Width, depth and far corner are computed from the corner on each call and follow at once; the
// radius is stored and stays as it was.
bool AIStrategicArea::setTopLeftCorner(const Vec2& corner)
{
    m_topLeftCorner = corner;
    return true;
}

// The box is kept as a corner and a centre, so the size is twice the gap between them: corner x 10
// and centre x 30 give 40. A centre below the corner gives a negative size.
float AIStrategicArea::getWidth(int32_t side) const { return 2.0f * (getCentre(side).x - m_topLeftCorner.x); }
float AIStrategicArea::getDepth(int32_t side) const { return 2.0f * (getCentre(side).y - m_topLeftCorner.y); }

Vec2 AIStrategicArea::getFarCorner(int32_t side) const
{
    // Mirrors the corner through the centre: corner x 10 and centre x 30 give 50.
    const Vec2 centre = getCentre(side);
    return Vec2(2.0f * centre.x - m_topLeftCorner.x, 2.0f * centre.y - m_topLeftCorner.y);
}

void AIStrategicArea::randomPosition(int32_t side, float scale, Vec2& out) const
{
    const float w = getWidth(side);
    const float d = getDepth(side);
    const Vec2 c = getCentre(side);
    // Drawing into named values fixes the order, x before y. As constructor arguments in
    // parentheses the two draws could be evaluated in either order, and a given random sequence
    // might yield other points.
    const float r1 = kov2::sharedRandom.nextFloat();
    const float r2 = kov2::sharedRandom.nextFloat();
    out = Vec2(c.x + r1 * w * scale - w / 2.0f, c.y + r2 * d * scale - d / 2.0f);
}

// Falls off with the square of the distance: radius 50 at distance 5 gives 2. Up to distance 1 the
// radius itself is the answer, which meets the curve at 1 and avoids a division by zero.
float AIStrategicArea::getAttractionAtDistance(float d, int32_t side) const
{
    const float radius = getRadius(side);
    return d <= 1.0f ? radius : radius / (d * d);
}

// ---- neighbours ----

bool AIStrategicArea::isNeighbour(const AIStrategicArea* area) const
{
    return std::find(m_neighbours.begin(), m_neighbours.end(), area) != m_neighbours.end();
}

bool AIStrategicArea::isNeighbourOf(const AIStrategicArea* area) const
{
    return std::find(m_neighbourOf.begin(), m_neighbourOf.end(), area) != m_neighbourOf.end();
}

// Looks along the links leaving this area; hasNeighbourOfWithStatus looks at the areas recorded as
// linking to it. Without links both answer false.
bool AIStrategicArea::hasNeighbourWithStatus(MapStatus status, int32_t side) const
{
    return std::any_of(m_neighbours.begin(), m_neighbours.end(),
                       [&](const AIStrategicArea* a) { return a->getStatus(side) == status; });
}

bool AIStrategicArea::hasNeighbourOfWithStatus(MapStatus status, int32_t side) const
{
    return std::any_of(m_neighbourOf.begin(), m_neighbourOf.end(),
                       [&](const AIStrategicArea* a) { return a->getStatus(side) == status; });
}

// ---- landing zones ----

std::string AIStrategicArea::attachLandingZone(const std::string& name)
{
    // The zone remains the property of others; the area keeps a pointer to it. Attaching the same
    // name twice lists the zone twice.
    AILandingZoneManager* zones = AILandingZoneManager::getInstance();
    AILandingZone* zone = zones != nullptr ? zones->findZone(name) : nullptr;
    if (zone == nullptr) {
        DebugMessage(DTAssert, c_areaSource, __LINE__, "landingZone != 0") << name << " is an unknown landing zone.";
        return "No zone by that name found";
    }
    m_landingZones.push_back(zone);
    return zone->getName();
}

std::string AIStrategicArea::listLandingZones() const
{
    std::string text;
    for (const AILandingZone* zone : m_landingZones)
        text += zone->getName() + "\n";
    return text;
}

AILandingZone* AIStrategicArea::getLandingZone(int32_t index) const
{
    return index >= 0 && size_t(index) < m_landingZones.size() ? m_landingZones[size_t(index)] : nullptr;
}

// A miss is marked twice, by the null result and by index -1, so a caller may test either.
AILandingZone* AIStrategicArea::findLandingZone(int32_t id, int32_t& index) const
{
    for (size_t i = 0; i < m_landingZones.size(); ++i)
        if (m_landingZones[i]->getId() == id) {
            index = int32_t(i);
            return m_landingZones[i];
        }
    index = -1;
    return nullptr;
}

AILandingZone* AIStrategicArea::nearestLandingZone(const Vec2& position) const
{
    AILandingZone* nearest = nullptr;
    // The start value also limits the search: a zone whose squared distance is 1.0e9 or more is
    // not chosen. Of equally near zones the first attached wins, and without a match the answer is
    // null.
    float best = 1.0e9f;
    for (AILandingZone* zone : m_landingZones) {
        const float d = zone->squaredDistance(position);
        if (d < best) {
            best = d;
            nearest = zone;
        }
    }
    return nearest;
}

int32_t AIStrategicArea::addLandingZoneUnit(int32_t vehicleType)
{
    if (typeBit(vehicleType))
        m_landingZoneUnits |= int32_t(1u << vehicleType);
    return m_landingZoneUnits;
}

// ---- per-side state ----

void AIStrategicArea::updateForces(int32_t side, bool& ownershipChanged)
{
    // Set before the side test, so an invalid side still leaves a defined answer.
    ownershipChanged = false;
    if (!isSide(side))
        return;
    const size_t s = slot(side);
    IStrategicAreaWorld& world = AI::strategicAreaWorld();

    m_assignedStrength[s] = 0;
    // A stale index is dropped first, so that an area flagged for a control point searches again
    // in the same pass and the status below rests on a current point.
    checkControlPoint();
    if (hasObjectTypeFlag(c_controlPointType) && m_controlPoint == -1)
        lookUpControlPoint();
    // Slot 0 of a bot's strengths is used while the area is in attack mode, slot 1 otherwise;
    // gatherBots and dropBot choose in the same way.
    const size_t strengthSlot = m_attackMode[s] ? 0 : 1;
    for (int32_t botId : m_assignedUnits[s]) {
        std::array<float, 2> unit{};
        // The sum is cut to a whole number after each bot, not once at the end: two bots of 2.6
        // give 2, then 4, not 5.
        if (world.getBotStrengths(botId, unit))
            m_assignedStrength[s] = int32_t(float(m_assignedStrength[s]) + unit[strengthSlot]);
    }

    std::array<float, 6> battleSums{}, battleCounts{};
    std::array<float, 2> strategicSums{}, strategicCounts{};
    m_requiredStrength[s] = 0;
    float total = 0.0f, staticTotal = 0.0f, friendly = 0.0f, enemy = 0.0f;
    int32_t friendlyCount = 0, enemyCount = 0;
    // The status before this pass. It decides which strategic strength the requirement adds up,
    // even if ownership changes further down.
    const bool owned = m_status[s] == MapStatus::Owned;

    std::vector<StrategicObjectFacts> objects;
    world.collectObjects(side, m_topLeftCorner, getFarCorner(side), objects);
    for (const StrategicObjectFacts& object : objects) {
        const float v = object.value;
        // Each collected object warms the area, whichever team it has. Units are left out of the
        // static temperature, and those failing unitCheck add nothing beyond this line.
        total += v * object.weight;
        if (!object.isUnit) {
            staticTotal += v * object.weight;
            continue;
        }
        if (!object.unitCheck)
            continue;
        float q = 0.0f;
        for (float b : object.battleStrengths)
            q += b;
        // Decides who can change ownership: airborne units do not count unless they are secondary,
        // though their strength is still added below.
        const bool counts = object.isSecondary || !object.isAirborne;
        // A unit that is on neither the own nor the enemy side has added to the temperature and
        // does nothing more.
        if (world.isOwnSide(side, object.team)) {
            friendlyCount += counts ? 1 : 0;
            friendly += q * v;
        } else if (world.isEnemySide(side, object.team)) {
            enemyCount += counts ? 1 : 0;
            enemy += q * v;
            for (size_t i = 0; i < 6; ++i)
                battleSums[i] += object.battleStrengths[i];
            // The strengths go into all six sums, but the unit is counted once, under its combat
            // type; a type outside 0 to 5 is not counted.
            if (object.combatType >= 0 && object.combatType < 6)
                battleCounts[size_t(object.combatType)] += 1.0f;
            strategicSums[0] += object.strategicStrengths[0];
            strategicSums[1] += object.strategicStrengths[1];
            strategicCounts[owned ? 0 : 1] += 1.0f;
            m_requiredStrength[s] =
                int32_t(float(m_requiredStrength[s]) + (owned ? object.strategicStrengths[1] : object.strategicStrengths[0]));
        }
    }

    // Without strength on either side the share is 0, which avoids dividing zero by zero. Friendly
    // 30 against enemy 10 gives 0.75.
    m_friendlyShare[s] = friendly + enemy > 0.0f ? friendly / (friendly + enemy) : 0.0f;
    m_temperature[s] = total + m_basicTemperature;
    m_staticTemperature[s] = staticTotal + m_basicTemperature;
    m_enemyStrength[s] = enemy;
    m_friendlyStrength[s] = friendly;

    const MapStatus old = m_status[s];
    // Without a control point the status changes only when one side alone has counting units and
    // may take the area. A contested or empty area keeps its status, so units moving out do not
    // give it up.
    if (m_controlPoint == -1) {
        if (friendlyCount > 0 || enemyCount > 0) {
            if (m_takeable[s] && friendlyCount > 0 && enemyCount == 0)
                m_status[s] = MapStatus::Owned;
            else if (m_takeable[1 - s] && enemyCount > 0 && friendlyCount == 0)
                m_status[s] = MapStatus::Hostile;
        }
    } else {
        // With a control point its team decides and units do not matter. Team 0 leaves a Neutral
        // area neutral, but turns one that was Owned into Hostile.
        const int32_t team = world.getControlPointTeam(m_controlPoint);
        if (team == side)
            m_status[s] = MapStatus::Owned;
        else if (team != 0)
            m_status[s] = MapStatus::Hostile;
        else if (m_status[s] != MapStatus::Neutral)
            m_status[s] = MapStatus::Hostile;
    }
    // Reports only a change into or out of Owned; Neutral becoming Hostile answers false.
    ownershipChanged = (old == MapStatus::Owned) != (m_status[s] == MapStatus::Owned);

    StrengthRecord& battle = m_enemyBattleStrengths[s];
    battle.values = battleSums;
    battle.counts = battleCounts;
    StrengthRecord& strategic = m_enemyStrategicStrengths[s];
    // The record has six places but only two strategic values exist; the rest are zeroed.
    // getAttackCost reads the second.
    strategic.values = {strategicSums[0], strategicSums[1], 0, 0, 0, 0};
    strategic.counts = {strategicCounts[0], strategicCounts[1], 0, 0, 0, 0};

    // The margin uses the status just decided. An owned area asks for twice the enemy sum;
    // elsewhere the factor shrinks as the smoothed friendly share grows, from 2.5 where the curve
    // gives 0 to 1.25 where it gives 1. The sum is raised to at least 1 first, so an owned area
    // without enemies still asks for 2.
    const float f = m_status[s] == MapStatus::Owned ? 2.0f : (2.0f - AI::curveSmoothStep(m_friendlyShare[s])) * 1.25f;
    m_requiredStrength[s] = int32_t(float(std::max(1, m_requiredStrength[s])) * f);
}

// Works on the temperatures updateForces left and scales them in place, so run it once after each
// update; a second run would apply the factors again.
float AIStrategicArea::applyStrategy(const float* statusModifiers, float specificModifier, int32_t side)
{
    if (!isSide(side))
        return 0.0f;
    const size_t s = slot(side);
    const float start = m_temperature[s];
    auto scale = [&](float factor) {
        m_temperature[s] *= factor;
        m_staticTemperature[s] *= factor;
    };
    if (statusModifiers != nullptr) {
        // The factors of the flagged types multiply: types with 2.0 and 1.5 give 3.0. The array
        // must hold entries 0 to 20 and those of the status types read below. A null array skips
        // both steps, but the specific modifier still applies.
        for (int32_t type = 0; type <= 20; ++type)
            if (hasObjectTypeFlag(type))
                scale(statusModifiers[type]);
        switch (m_status[s]) {
        case MapStatus::Owned:
            // An owned area counts as front as soon as one neighbour is hostile to this side,
            // otherwise as safe.
            scale(statusModifiers[hasNeighbourWithStatus(MapStatus::Hostile, side) ? int32_t(ai::StrategicObjectType::Front)
                                                                                   : int32_t(ai::StrategicObjectType::Safe)]);
            break;
        case MapStatus::Hostile: scale(statusModifiers[int32_t(ai::StrategicObjectType::Enemy)]); break;
        case MapStatus::Neutral: scale(statusModifiers[int32_t(ai::StrategicObjectType::Neutral)]); break;
        default: break;
        }
    }
    scale(specificModifier);
    // Added after the scaling, so the strategy's factors do not change it: temperature 10, factor
    // 3 and objective 5 give 35, not 45.
    m_temperature[s] += m_objectiveTemperature;
    m_staticTemperature[s] += m_objectiveTemperature;
    const AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
    if (manager != nullptr && manager->isDebugEnabled())
        DebugMessage(DTDebug, c_areaSource, __LINE__)
            << "Strategic area " << m_name << " started on " << start << " got temperature " << m_temperature[s]
            << " and static temperature " << m_staticTemperature[s] << " for side " << side << ".";
    return m_temperature[s];
}

float AIStrategicArea::getDefenceValue(int32_t side) const
{
    // Only owned areas are worth defending. Enemy strength 10 and temperature 20 give 60, raised
    // to 90 beside a hostile area or to 75 beside a neutral one; a hostile neighbour takes
    // precedence and the two factors do not combine.
    if (getStatus(side) != MapStatus::Owned)
        return 0.0f;
    float value = 2.0f * (getEnemyStrength(side) + getTemperature(side));
    if (hasNeighbourWithStatus(MapStatus::Hostile, side))
        value *= 1.5f;
    else if (hasNeighbourWithStatus(MapStatus::Neutral, side))
        value *= 1.25f;
    return value;
}

float AIStrategicArea::getAttackCost(int32_t side) const
{
    return 1.5f * getEnemyStrategicStrengths(side).values[1] * (getFriendlyShare(side) + 1.0f);
}

float AIStrategicArea::getAttackValue(int32_t side) const
{
    float a = 0.0f;
    // An area counts as a target only if it is not owned and borders an owned one. Otherwise the
    // gain stays 0 and the result is the negated cost. With temperature 100, a neutral but no
    // hostile neighbour and cost 90, the value is 150 - 90 = 60.
    if (getStatus(side) != MapStatus::Owned && hasNeighbourWithStatus(MapStatus::Owned, side)) {
        a = getTemperature(side);
        if (!hasNeighbourWithStatus(MapStatus::Hostile, side))
            a *= hasNeighbourWithStatus(MapStatus::Neutral, side) ? 1.5f : 1.25f;
    }
    return a - getAttackCost(side);
}

// ---- routes ----

void AIStrategicArea::invalidateRoutes(int32_t side)
{
    // Marks the tables only; the search runs again at the next refreshRoutes, so several changes
    // in between cost one search.
    if (!isSide(side))
        return;
    for (GroupRoutes& group : m_routes[slot(side)])
        group.dirty = true;
}

// Searches outwards from this area over the neighbour links for one vehicle group. An area may be
// handled several times, as a cheaper way replaces an earlier one. Side and group must be valid,
// which refreshRoutes ensures. The tables are emptied first, so a group not allowed here ends up
// with no sources.
void AIStrategicArea::computeRoutes(int32_t side, int32_t group)
{
    GroupRoutes& tables = m_routes[slot(side)][size_t(group)];
    tables.routes.clear();
    tables.costs.clear();
    tables.sorted.clear();
    const int32_t mask = int32_t(1u << group);
    if (!allowsAnyVehicleGroup(mask))
        return;
    struct Entry {
        AIStrategicArea* area;
        AIStrategicArea* from;
        float cost;
    };
    // The start needs an empty route: the first step puts this area in front of it, giving a route
    // that holds just this area.
    tables.routes[this] = Route();
    std::deque<Entry> queue{Entry{this, this, 0.0f}};
    while (!queue.empty()) {
        const Entry entry = queue.front();
        queue.pop_front();
        // A cost that is not a number (centres from a bad script) would never
        // compare as reached and the walk would not end.
        if (!entry.area->allowsAnyVehicleGroup(mask) || std::isnan(entry.cost))
            continue;
        // Going on only for a strictly lower cost ends the walk around loops, and of equally cheap
        // ways it keeps the first found.
        auto known = tables.costs.find(entry.area);
        if (known != tables.costs.end() && known->second <= entry.cost)
            continue;
        const Vec2 centre = entry.area->getCentre(side);
        for (AIStrategicArea* next : entry.area->m_neighbours) {
            const MapStatus status = next->getStatus(side);
            // The factor applies to the area being entered: a distance of 100 costs 500 into a
            // hostile area and 110 into a neutral one, so routes bend around the enemy unless the
            // detour is over five times as long.
            const float f = status == MapStatus::Neutral ? 1.1f : status == MapStatus::Hostile ? 5.0f : 1.0f;
            queue.push_back(Entry{next, entry.area, entry.cost + distance(next->getCentre(side), centre) * f});
        }
        tables.costs[entry.area] = entry.cost;
        // A copy, since the predecessor keeps its own route. Putting the area in front makes a
        // route read from the source to this area: if C was reached through B, its route is C, B,
        // this. orderBot relies on that order.
        Route route = tables.routes[entry.from];
        route.insert(route.begin(), entry.area);
        tables.routes[entry.area] = std::move(route);
    }
    for (const auto& [area, cost] : tables.costs)
        tables.sorted.emplace_back(cost, const_cast<AIStrategicArea*>(area));
    // Sources must be in order of rising cost, so that the gather methods meet the cheapest first.
    std::stable_sort(tables.sorted.begin(), tables.sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

void AIStrategicArea::refreshRoutes(int32_t side)
{
    if (!isSide(side))
        return;
    // The merged list is rebuilt on each call, even when no table was dirty; the costly search is
    // limited to dirty groups.
    std::vector<MergedSource>& merged = m_merged[slot(side)];
    merged.clear();
    std::vector<GroupRoutes>& groups = m_routes[slot(side)];
    for (size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].dirty) {
            groups[g].dirty = false;
            computeRoutes(side, int32_t(g));
        }
        const uint32_t bit = 1u << g;
        for (const auto& source : groups[g].sorted) {
            const float cost = source.first;
            AIStrategicArea* const area = source.second;
            // Inserting before the first entry that is not cheaper keeps the list sorted. If
            // groups 0 and 2 reach an area at cost 40 and group 1 at 60, it has two entries: cost
            // 40 with mask 5 and cost 60 with mask 2.
            auto at = std::find_if(merged.begin(), merged.end(), [&](const MergedSource& m) { return m.cost >= cost; });
            // An area reached by two groups at the same cost is one entry;
            // another area at that cost keeps an entry of its own.
            auto same = at;
            while (same != merged.end() && same->cost == cost && same->area != area)
                ++same;
            if (same != merged.end() && same->cost == cost)
                same->groups |= bit;
            else
                merged.insert(at, MergedSource{bit, area, cost});
        }
    }
}

const std::vector<AIStrategicArea::MergedSource>& AIStrategicArea::getMergedSources(int32_t side) const
{
    // The result is a reference, so an invalid side needs an empty list that outlives the call.
    static const std::vector<MergedSource> none;
    return isSide(side) ? m_merged[slot(side)] : none;
}

const AIStrategicArea::Route* AIStrategicArea::getRoute(int32_t side, int32_t group,
                                                        const AIStrategicArea* source) const
{
    // Null means an invalid side or group, or a source with no route for that group. The pointer
    // refers into the table and does not survive the next computeRoutes for it.
    if (!isSide(side) || group < 0 || size_t(group) >= m_routes[slot(side)].size())
        return nullptr;
    const auto& routes = m_routes[slot(side)][size_t(group)].routes;
    auto found = routes.find(source);
    return found != routes.end() ? &found->second : nullptr;
}

// ---- orders ----

Vec2 AIStrategicArea::randomInside(int32_t side, const char* expression) const
{
    Vec2 p;
    randomPosition(side, 0.8f, p);
    // A point outside is reported with the caller's expression but still returned, so the bot gets
    // an order in either case.
    if (!isInside(p))
        DebugMessage(DTAssert, c_areaSource, __LINE__, expression) << posText(p);
    return p;
}

void AIStrategicArea::landingLog(int32_t vehicle, int32_t vehicleType, const std::string& objectName) const
{
    DebugMessage(DTDebug, c_areaSource, __LINE__)
        << "Landing in " << m_index << "  " << m_name << " v " << vehicle << " e " << vehicleType << " " << objectName;
}

// Turns a route into one movement order. The tests run in a fixed order: bots that are not mobile,
// then airborne ones, then landings, then plain ground movement. An empty route means this area
// itself, as reorderPresentBot uses it.
void AIStrategicArea::orderBot(int32_t side, const Route& route, int32_t botId)
{
    if (!isSide(side))
        return;
    IStrategicAreaWorld& world = AI::strategicAreaWorld();
    StrategicUnit unit;
    if (!world.getBotUnit(botId, unit))
        return;
    if (!unit.isUnit)
        DebugMessage(DTAssert, c_areaSource, __LINE__, "info->isUnit()") << botId << " bot has no unit plugin.";

    std::vector<AIStrategicArea*> visited;
    if (route.empty())
        visited.push_back(this);
    else if (route.size() == 1)
        visited.push_back(route.front());
    else
        visited.assign(route.begin() + 1, route.end());
    const char* insideExpression = route.empty() ? "this->isInside(randomizedPos)"
                                                 : "static_cast<AIStrategicArea*>(*chainIter)->isInside(randomizedPos)";

    if (!unit.isMobile) {
        std::vector<AreaWaypoint> waypoints;
        float radius = 0.0f;
        for (AIStrategicArea* area : visited) {
            const Vec2 p = area->randomInside(side, insideExpression);
            waypoints.push_back(AreaWaypoint{p.x, world.getTerrainHeight(p.x, p.y) + 25.0f, p.y, area->getIndex()});
            // Overwritten for each area, so the order carries the radius of the last one, the
            // destination.
            radius = area->getRadius(side) * 0.25f;
        }
        world.orderGotoAreas(botId, radius, 2, waypoints);
        return;
    }
    if (unit.isAirborne) {
        std::vector<Vec3> positions;
        float radius = 0.0f;
        for (AIStrategicArea* area : visited) {
            const Vec2 c = area->getCentre(side);
            // Airborne units get the area centres, 75 above the terrain, without random points or
            // a check for valid ground. The arrival radius is the last area's, at most 40.
            positions.emplace_back(c.x, world.getTerrainHeight(c.x, c.y) + 75.0f, c.y);
            radius = std::min(40.0f, area->getRadius(side));
        }
        world.orderMoveTo(botId, radius, 120.0f, 50.0f, 2, positions);
        return;
    }

    if (!unit.isPhysical)
        DebugMessage(DTAssert, c_areaSource, __LINE__, "info->isPhysical()") << botId << " bot has no physical plugin.";
    const float s = 2.0f * unit.size;
    const int32_t v = unit.vehicle;
    const int32_t u = unit.vehicleType;
    const Vec2 from(unit.position.x, unit.position.z);
    // With a single area to visit there is no way to cover first, so the landing is ordered
    // directly. Without an attached zone in reach of the search the bot goes on to the ordinary
    // waypoints.
    if (visited.size() == 1 && visited.front()->isLandingZoneUnit(u)) {
        AIStrategicArea* area = visited.front();
        if (AILandingZone* zone = area->nearestLandingZone(from)) {
            area->landingLog(v, u, unit.objectName);
            world.orderBeachLanding(botId, *zone, s, v);
            return;
        }
    }
    std::vector<AreaWaypoint> waypoints;
    float radius = 1.0f;
    for (AIStrategicArea* area : visited) {
        // The first area on the way where this type lands ends the route: the waypoints gathered
        // so far lead to the beach and later areas are left out. The zone is the one nearest to
        // the bot's present position, not to the last waypoint.
        if (area->isLandingZoneUnit(u)) {
            if (AILandingZone* zone = area->nearestLandingZone(from)) {
                area->landingLog(v, u, unit.objectName);
                world.orderMoveToBeachLanding(botId, *zone, radius, v, 3, waypoints);
                return;
            }
        }
        Vec2 p;
        bool valid = false;
        for (int i = 0; i < c_positionTries && !valid; ++i) {
            p = area->randomInside(side, insideExpression);
            valid = world.isValidPosition(v, p);
        }
        // After the random tries fail, the stored order position for this vehicle is used. If that
        // is not valid either it is reported, but it still becomes the waypoint so that the chain
        // has no gap.
        if (!valid) {
            p = area->getOrderPosition(v, side);
            if (!world.isValidPosition(v, p))
                DebugMessage(DTAssert, c_areaSource, __LINE__,
                             "IAIPathfinding::getInstance()->isValidPosition(vehicle, randomizedPos)")
                    << "Area: " << area->getName() << " v " << v << " e " << u << " " << unit.objectName << " @ "
                    << posText(p);
        }
        waypoints.push_back(AreaWaypoint{p.x, world.getTerrainHeight(p.x, p.y) + 25.0f, p.y, area->getIndex()});
        // A quarter of the area's radius plus twice the unit's size: radius 80 and size 5 give 20
        // + 10 = 30. Again the last area's value is the one sent.
        radius = area->getRadius(side) * 0.25f + s;
    }
    world.orderGotoAreas(botId, radius, 2, waypoints);
}

// Serves both gather methods. With untilStrong it books until the required strength is met and
// answers -1 - count; otherwise it stops at maxCount. A plain count means the sources ran out or,
// in the second mode, the limit was reached. The side must be valid.
int32_t AIStrategicArea::gatherBots(int32_t side, int32_t maxCount, bool untilStrong)
{
    const size_t s = slot(side);
    IStrategicAreaWorld& world = AI::strategicAreaWorld();
    // Must come before the copy of the merged list below, which it rebuilds.
    refreshRoutes(side);
    int32_t count = 0;
    const bool attackers = m_attackMode[s];
    const size_t strengthSlot = attackers ? 0 : 1;
    // A copy: each booking takes the bot out of its source's set.
    const std::vector<MergedSource> sources = m_merged[s];
    for (const MergedSource& entry : sources) {
        // The ids are copied as well, because bookBot changes the set they come from.
        const std::vector<int32_t> bots(entry.area->getAvailableUnits(attackers, side).begin(),
                                        entry.area->getAvailableUnits(attackers, side).end());
        for (int32_t botId : bots) {
            StrategicUnit unit;
            if (!world.getBotUnit(botId, unit) || !unit.isUnit)
                continue;
            const int32_t group = vehicleGroupOf(unit.vehicleType);
            // The entry holds for the groups in its mask only. A bot of another group may still be
            // taken from the same area through a later entry at that group's own cost.
            if (group < 0 || group > 31 || (entry.groups & (1u << group)) == 0)
                continue;
            const Route* route = getRoute(side, group, entry.area);
            if (route == nullptr)
                DebugMessage(DTAssert, c_areaSource, __LINE__, "routesIter != m_routes[side - 1][group].end()")
                    << "Ouch, that's not good: " << entry.area->getIndex();
            if (entry.area->bookBot(attackers, side, botId)) {
                // When filling up to the requirement, a bot last ordered to this area is booked
                // without a new order, so it keeps its way and its random waypoints. gatherUnits
                // gives the order regardless. A missing route becomes an empty one, which leads
                // straight to this area.
                if (!untilStrong || world.getLastOrderedArea(side, botId) != m_index)
                    orderBot(side, route != nullptr ? *route : Route(), botId);
                m_assignedStrength[s] = int32_t(float(m_assignedStrength[s]) + unit.strategicStrengths[strengthSlot]);
                world.recordBooking(side, *entry.area, *this, botId, attackers);
                ++count;
                if (!untilStrong && count >= maxCount)
                    return count;
            }
            // Checked after each bot, so one may carry the sum past the goal: required 100,
            // assigned 60 and bots of 30 give 90, then 120, and the answer is -3 for two bots.
            if (untilStrong && m_assignedStrength[s] >= m_requiredStrength[s])
                return -1 - count;
        }
    }
    return count;
}

bool AIStrategicArea::gatherForces(int32_t side, int32_t& count)
{
    count = 0;
    if (!isSide(side))
        return false;
    // Nothing is booked when the strength already suffices; the answer is then true with count 0.
    if (m_assignedStrength[slot(side)] >= m_requiredStrength[slot(side)])
        return true;
    // A negative result marks that the requirement was met: -1 - count.
    const int32_t result = gatherBots(side, 0, true);
    // Undoes the coding: -3 means met with two bots and -1 met with none, which a plain negated
    // count could not tell from 0.
    count = result < 0 ? -1 - result : result;
    return result < 0;
}

int32_t AIStrategicArea::gatherUnits(int32_t maxCount, int32_t side)
{
    if (!isSide(side) || maxCount <= 0)
        return 0;
    return gatherBots(side, maxCount, false);
}

bool AIStrategicArea::dropBot(int32_t side)
{
    if (!isSide(side))
        return false;
    const size_t s = slot(side);
    // False means the area is short of strength and can spare nobody. True says only that the
    // requirement is covered, not that a bot was dropped.
    if (m_requiredStrength[s] > m_assignedStrength[s])
        return false;
    IStrategicAreaWorld& world = AI::strategicAreaWorld();
    const bool attackers = m_attackMode[s];
    int32_t candidate = -1;
    bool candidatePresent = false;
    int32_t minimum = 1000000000;
    BotSet& assigned = m_assignedUnits[s];
    for (auto it = assigned.begin(); it != assigned.end();) {
        const int32_t botId = *it;
        StrategicUnit unit;
        if (!world.getBotUnit(botId, unit)) {
            // Bots the world no longer knows are removed while walking; erase gives the next
            // iterator, so the loop must not advance again.
            it = assigned.erase(it);
            continue;
        }
        ++it;
        if (!unit.isUnit)
            continue;
        const float value = unit.strategicStrengths[attackers ? 0 : 1];
        const bool present = isPresent(botId, side);
        // Bots still on their way are preferred for dropping: once one is the candidate, those
        // already present are passed over.
        if (present && candidate != -1 && !candidatePresent)
            continue;
        // Within the same group the weakest wins. An absent bot also replaces a present candidate
        // that is weaker: present 5, then absent 20, leaves the absent one.
        if (value < float(minimum) || (!present && (candidate == -1 || candidatePresent))) {
            candidate = botId;
            candidatePresent = present;
            minimum = int32_t(value);
        }
    }
    // The test for a positive requirement also protects the division below from zero.
    if (candidate != -1 && m_requiredStrength[s] > 0) {
        const int32_t remainder = m_assignedStrength[s] - minimum;
        if (float(remainder / m_requiredStrength[s]) >= 1.1f) {
            m_assignedStrength[s] = remainder;
            DebugMessage(DTDebug, c_areaSource, __LINE__)
                << m_index << " " << m_name << " dropped Bot : " << candidate << " @ " << world.getAITime();
            world.dropAssignedBot(side, *this, candidate);
        }
    }
    return true;
}

// Gives a bot already here a fresh place in this area through an empty route. An absent bot is
// reported but still ordered; one that is unknown, not mobile or no unit answers false and gets no
// order.
bool AIStrategicArea::reorderPresentBot(int32_t side, int32_t botId)
{
    if (!isPresent(botId, side))
        DebugMessage(DTAssert, c_areaSource, __LINE__, "presentIter != m_presentUnits[side -1].end()")
            << "Bot " << botId << " is not present in " << m_index;
    StrategicUnit unit;
    if (!AI::strategicAreaWorld().getBotUnit(botId, unit) || !unit.isMobile || !unit.isUnit)
        return false;
    orderBot(side, Route(), botId);
    return true;
}

namespace AI {
// Connects this implementation to the interfaces the rest of the AI uses. A bot spawner world set
// earlier is kept, while the two factories and the area view are replaced on each call.
void installStrategicAreas()
{
    setStrategicAreaFactory(&AIStrategicArea::make);
    setStrategicAreaView(&strategicAreaView());
    setSAIFactory(&makeSideSAI);
    if (botSpawnerWorld() == nullptr)
        setBotSpawnerWorld(&gameBotSpawnerWorld());
}
} // namespace AI

namespace {
// Linking the library installs the factory.
const AI::InstallAtStart s_installAreas([] { AI::installStrategicAreas(); });
} // namespace

} // namespace tovi::tw
