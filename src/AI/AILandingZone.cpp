/*
 * Keeps rectangular landing zones on the ground plane and picks random points along their sides
 * for vehicles to approach and land at. The manager owns the zones in creation order, while its
 * name index and active zone merely point into that list. Waypoints reach a zone by its id, which
 * is its position in the list, through a finder the manager registers when constructed.
 * Throughout, the y of a Vec2 carries the world's z.
 */
#include "AI/AILandingZone.h"

#include <algorithm>
#include <sstream>

#include "AIPathFinding/AIInterfaces.h"
#include "AIUtils/AISingleton.h"
#include "AIUtils/BoxTools.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/Random.h"

namespace tovi::tw {

using kov2::Vec2;

namespace {

constexpr const char* c_landingZoneSource = "AI\\AILandingZone";
constexpr int c_landingTries = 20;

std::ostream& writePos(std::ostream& out, const Vec2& p) { return out << p.x << "/" << p.y; }

} // namespace

// Any two opposite corners will do: (10, 2) and (4, 8) give a minimum of (4, 2) and a maximum of
// (10, 8).
AILandingZone::AILandingZone(std::string name, int32_t id, const Vec2& a, const Vec2& b,
                             ai::LandingZoneDirection direction)
    : m_min(std::min(a.x, b.x), std::min(a.y, b.y)),
      m_max(std::max(a.x, b.x), std::max(a.y, b.y)),
      m_direction(direction),
      m_name(std::move(name)),
      m_id(id)
{
}

bool AILandingZone::containsPosition(const Vec2& p) const { return AI::isPointInBox(p, m_min, m_max); }

float AILandingZone::squaredDistance(const Vec2& p) const
{
    if (containsPosition(p))
        return 0.0f;
    const Vec2 middle = AI::midPoint2d(m_min, m_max);
    // Starts at the middle so that it holds a defined point even if the helper leaves it
    // unchanged.
    Vec2 exit = middle;
    AI::findBoxExitPoint(m_min, m_max, Vec2(p.x - middle.x, p.y - middle.y), middle, exit);
    const float dx = p.x - exit.x;
    const float dz = p.y - exit.y;
    return dx * dx + dz * dz;
}

// A positive offset moves the point from its side into the zone, a negative one out of it: with a
// minimum x of 100, LZXMin and offset 5 give x = 105. Both random numbers are drawn even where a
// side uses one, so each call advances the shared generator equally. Other directions give a point
// anywhere in the rectangle and ignore the offset.
Vec2 AILandingZone::edgePoint(int32_t direction, float offset) const
{
    // The x draw comes first, as for every random position of the AI.
    const float rx = kov2::sharedRandom.nextFloat();
    const float rz = kov2::sharedRandom.nextFloat();
    const float x = m_min.x + rx * (m_max.x - m_min.x);
    const float z = m_min.y + rz * (m_max.y - m_min.y);
    switch (direction) {
    case ai::LZXMin: return Vec2(m_min.x + offset, z);
    case ai::LZXMax: return Vec2(m_max.x - offset, z);
    case ai::LZZMin: return Vec2(x, m_min.y + offset);
    case ai::LZZMax: return Vec2(x, m_max.y - offset);
    default: return Vec2(x, z);
    }
}

// Unlike the landing and approach points, this one is not checked for the vehicle, so it succeeds
// at the first draw.
bool AILandingZone::getBeachPoint(int32_t, Vec2& out) const
{
    out = edgePoint(m_direction, 0.0f);
    return true;
}

bool AILandingZone::getLandingPoint(int32_t vehicle, Vec2& out, float offset) const
{
    // Steps two on in the numbering of the sides and wraps at four, so 3 becomes 1; renumbering
    // the enum would change the side chosen. A direction outside the four sides becomes
    // LZUndefined, which makes edgePoint use the whole rectangle.
    const int32_t landSide =
        m_direction >= ai::LZXMin && m_direction <= ai::LZZMax ? AI::positiveModulo(m_direction + 2, 4) : ai::LZUndefined;
    return validEdgePoint(landSide, vehicle, out, offset);
}

bool AILandingZone::getApproachPoint(int32_t vehicle, Vec2& out, float distance) const
{
    return validEdgePoint(m_direction, vehicle, out, distance);
}

bool AILandingZone::validEdgePoint(int32_t direction, int32_t vehicle, Vec2& out, float offset) const
{
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    for (int i = 0; i < c_landingTries; ++i) {
        out = edgePoint(direction, offset);
        if (pathfinding != nullptr && pathfinding->isValidPosition(vehicle, out))
            return true;
    }
    // After twenty failed tries, or without pathfinding, out still receives a fresh point, but an
    // unchecked one; false tells the caller so.
    out = edgePoint(direction, offset);
    return false;
}

AILandingZoneManager* AILandingZoneManager::s_instance = nullptr;

namespace {

// Landing waypoints find their zone by id when they use it.
const WaypointLandingZone* zoneById(int32_t id)
{
    const AILandingZoneManager* zones = AILandingZoneManager::getInstance();
    return zones != nullptr ? zones->getZone(id) : nullptr;
}

} // namespace

AILandingZoneManager::AILandingZoneManager()
{
    AI::becomeInstance(s_instance, this, c_landingZoneSource, "s_instance == 0", "Singleton already created");
    // The finder looks up the instance at each call instead of holding this manager, so after the
    // manager is gone it yields null.
    AI::setLandingZoneFinder(&zoneById);
}

AILandingZoneManager::~AILandingZoneManager() { AI::leaveInstance(s_instance, this); }

bool AILandingZoneManager::clearAll()
{
    // The active pointer and the name index refer to zones that m_zones owns, so they are emptied
    // before the zones are destroyed. Ids start at 0 again afterwards.
    m_active = nullptr;
    m_byName.clear();
    m_zones.clear();
    return true;
}

void AILandingZoneManager::createLandingZone(const std::string& name, const Vec2& a, const Vec2& b,
                                             ai::LandingZoneDirection direction)
{
    // The id is the list size before the zone is added, which is what lets getZone use an id as an
    // index; removing single zones would break that.
    m_zones.push_back(std::make_unique<AILandingZone>(name, int32_t(m_zones.size()), a, b, direction));
    m_active = m_zones.back().get();
    // With a duplicate name the index keeps the earlier zone. The new one still exists, is active
    // and can be reached by id, but findZone returns the first.
    if (!m_byName.emplace(name, m_active).second)
        kov2::DebugMessage(kov2::DTAssert, c_landingZoneSource, __LINE__, "res") << "Could not add new landing zone " << name;
}

std::string AILandingZoneManager::setActiveZone(const std::string& name)
{
    // An unknown name leaves no zone active, and the returned text is then c_inactiveText.
    m_active = findZone(name);
    return getActiveZoneName();
}

std::string AILandingZoneManager::getActiveZoneName() const
{
    return m_active != nullptr ? m_active->getName() : std::string(c_inactiveText);
}

AILandingZone* AILandingZoneManager::getZone(int32_t index) const
{
    return index >= 0 && size_t(index) < m_zones.size() ? m_zones[size_t(index)].get() : nullptr;
}

AILandingZone* AILandingZoneManager::findZone(const std::string& name) const
{
    auto found = m_byName.find(name);
    return found != m_byName.end() ? found->second : nullptr;
}

// Where zones overlap, the one created first wins; zone is set to null when none contains the
// position.
bool AILandingZoneManager::findZoneContaining(const kov2::Vec3& position, AILandingZone*& zone) const
{
    for (const auto& candidate : m_zones)
        if (candidate->containsPosition(position)) {
            zone = candidate.get();
            return true;
        }
    zone = nullptr;
    return false;
}

// Writes one line per zone with name, corners and direction number, such as "north 0/0 10/20 2".
std::string AILandingZoneManager::listZones() const
{
    std::ostringstream text;
    for (const auto& zone : m_zones) {
        text << zone->getName() << " ";
        writePos(text, zone->getMinCorner()) << " ";
        writePos(text, zone->getMaxCorner()) << " " << int32_t(zone->getBeachDirection()) << "\n";
    }
    return text.str();
}

} // namespace tovi::tw
