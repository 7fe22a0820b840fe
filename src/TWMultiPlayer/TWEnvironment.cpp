/*
 * Answers the AI's questions about the world: which units and cover are near, whether a line or a
 * shot is blocked, how high the ground is, where bots can spawn and which points of a body can be
 * aimed at. Searches for records run over information grids, those of side 0 and of the asking
 * side, narrowed by small filter classes; other queries go to the engine's global managers, which
 * may be absent and then yield a neutral value. Handles name a side's record of an object, so the
 * same object is reached by different handles from different sides. Apart from the aimer, which is
 * set up anew for each ballistic check, the methods work on their arguments and the world's
 * current state.
 */
#include "TWMultiPlayer/TWEnvironment.h"

#include <algorithm>

#include "AI/AIDebugRenderer.h"
#include "AI/AIInformationGrid.h"
#include "AI/AIMain.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AIStrategicObjectManager.h"
#include "AI/IAISettings.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationAccessors.h"
#include "AI/InformationManager.h"
#include "AI/SAI.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/BoxTools.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomBase/SkeletonCollisionMesh.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Random.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPhysicsSystem.h"
#include "Engine/World/ObjectLookup.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerRounds.h"
#include "TWSpawnSystem/TWSpawnPoint.h"
#include "TWSpawnSystem/TWSpawnPointManager.h"
#include "WorldObjTemplTW/ControlPoint.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::tw {

using kov2::DebugMessage;
using kov2::DTAssert;
using kov2::Vec2;
using kov2::Vec3;
using kov2::world::IObject;
using kov2::world::ControlPoint;
using kov2::world::getSpawnPointManager;
using kov2::world::SpawnGroup;
using kov2::world::TWSpawnPointManager;

namespace {

constexpr const char* c_environmentSource = "TWMultiPlayer\\TWEnvironment";

// Linking the game gives the AI its environment.
struct InstallEnvironment {
    // Runs during static initialisation, whose order across translation units is not fixed, so it
    // must not rely on objects another unit constructs.
    InstallEnvironment() { AI::setEnvironmentFactory(&TWEnvironment::create); }
};
const InstallEnvironment s_installEnvironment;

Information* informationOf(uint32_t handle)
{
    return informationManager != nullptr ? informationManager->getInformation(handle) : nullptr;
}

// The object's record on its own side.
Information* ownInformation(AIObject* object)
{
    // The handle is looked up with the object's own side; another side's handle would lead to that
    // side's record instead.
    return object != nullptr ? informationOf(object->getInformation(object->getSide())) : nullptr;
}

bool isUnitRecord(const Information& info) { return info.getAIObject() != nullptr && info.getAIObject()->isUnit(); }

// Compares addresses, so it leaves out exactly one record and asks nothing about the type of the
// others.
class NotThisFilter final : public AIInformationFilter {
public:
    explicit NotThisFilter(const Information* excluded) : m_excluded(excluded) {}
    bool accept(const Information& info) const override { return &info != m_excluded; }

private:
    const Information* m_excluded;
};

class UnitFilter final : public AIInformationFilter {
public:
    bool accept(const Information& info) const override { return isUnitRecord(info); }
};

class UnitOfSideFilter final : public AIInformationFilter {
public:
    explicit UnitOfSideFilter(int32_t side) : m_side(side) {}
    bool accept(const Information& info) const override
    {
        return info.getOwnerSide() == m_side && isUnitRecord(info);
    }

private:
    int32_t m_side;
};

// Units of other sides that a player occupies (the unit, its primary or a
// secondary of it): empty vehicles are no enemies.
class EnemyUnitFilter final : public AIInformationFilter {
public:
    explicit EnemyUnitFilter(int32_t side) : m_side(side) {}
    bool accept(const Information& info) const override
    {
        if (info.getOwnerSide() == m_side || !isUnitRecord(info))
            return false;
        AIObject* object = info.getAIObject();
        // The handle is fetched for this very record, since an object has one for each side that
        // knows it.
        return AI::findVehicle(object->getHandleOf(&info), m_side);
    }

private:
    int32_t m_side;
};

// Cover a side may use: objects with cover information that are structures
// (always usable), or that belong to the side or to none while nobody
// occupies them and they are not destroyed.
class UsableCoverFilter final : public AIInformationFilter {
public:
    explicit UsableCoverFilter(int32_t side) : m_side(side) {}
    bool accept(const Information& info) const override
    {
        // The ai::IT values are bit numbers, hence the shift before the test.
        if ((info.getTypes() & (1 << ai::ITCover)) == 0)
            return false;
        if (info.getPlugIn(IPIIndexCover) == nullptr) {
            DebugMessage(kov2::DTWarning, c_environmentSource, __LINE__)
                << "Object has no cover plugin but is of type ITCover";
            return false;
        }
        // Tested before the side, so a structure counts as cover even when another side owns it.
        if ((info.getTypes() & (1 << ai::ITStructure)) != 0)
            return true;
        const int32_t side = info.getOwnerSide();
        // Side 0 is no side. The owner is compared first, which spares foreign objects the
        // occupation and armour lookups.
        return (side == m_side || side == 0) && !isOccupied(info) && !isDestroyed(info);
    }

private:
    static bool isOccupied(const Information& info)
    {
        return info.getPlugIn(IPIIndexUnit) != nullptr && AI::getUnitValue(info);
    }
    static bool isDestroyed(const Information& info)
    {
        IObject* object = info.getAIObject() != nullptr ? info.getAIObject()->getObject() : nullptr;
        auto* armor = object != nullptr ? static_cast<kov2::world::IArmor*>(kov2::world::findArmor(object)) : nullptr;
        // An object without armour, or a record without an object, counts as not destroyed.
        return armor != nullptr && armor->isDestroyed();
    }

    int32_t m_side;
};

// World objects that carry an AI object the caller's filter accepts; root
// objects only, as AI objects sit on the roots.
class AIObjectCarrierFilter final : public kov2::world::ObjectFlagFilter {
public:
    explicit AIObjectCarrierFilter(const AIObjectFilter* filter)
        : ObjectFlagFilter(kov2::world::OFIsRoot), m_filter(filter)
    {
    }
    // A null filter accepts any object that carries an AI object.
    bool accept(IObject* object) override
    {
        AIObject* carried = AI::aiObjectOf(object);
        return carried != nullptr && (m_filter == nullptr || m_filter->accept(*carried));
    }

private:
    const AIObjectFilter* m_filter;
};

// Objects that can block a line: with AI objects only (thin lines) or any
// (swept spheres), never an ignored object or a part of one.
class BlockingFilter final : public kov2::world::ObjectFlagFilter {
public:
    BlockingFilter(const std::vector<IObject*>& ignored, bool aiObjectsOnly)
        : ObjectFlagFilter(0), m_ignored(ignored), m_aiObjectsOnly(aiObjectsOnly)
    {
    }
    bool accept(IObject* object) override
    {
        // Roots are compared, so ignoring one part, such as a turret, ignores the whole vehicle it
        // belongs to.
        IObject* root = kov2::world::rootOf(object);
        for (IObject* ignored : m_ignored)
            if (ignored != nullptr && kov2::world::rootOf(ignored) == root)
                return false;
        return !m_aiObjectsOnly || aiObjectOf(root) != nullptr;
    }

private:
    // Only a reference to the caller's list is kept, so the filter must not outlive it;
    // isLineBlocked uses it within one call.
    const std::vector<IObject*>& m_ignored;
    bool m_aiObjectsOnly;
};

// Still returns null after the assertion message, so the terrain queries below each carry their
// own fallback.
kov2::geom::ITerrain* terrain()
{
    if (kov2::geom::terrainBase == nullptr)
        DebugMessage(DTAssert, c_environmentSource, __LINE__, "kov2::geom::terrainBase != 0") << "No terrain present!";
    return kov2::geom::terrainBase;
}

} // namespace

TWEnvironment::TWEnvironment() = default;

std::unique_ptr<IAIEnvironment> TWEnvironment::create() { return std::make_unique<TWEnvironment>(); }

// ---- grids ----

AIInformationGrid* TWEnvironment::getInformationGrid(int32_t side, bool unit)
{
    // A side without a grid is reported and gives null; gridsFor then leaves that grid out and the
    // search goes on with the other.
    AIInformationGrid* grid = AI::informationGrid(side, unit);
    if (grid == nullptr)
        DebugMessage(DTAssert, c_environmentSource, __LINE__,
                     unit ? "0 <= side && side < m_unitInformationGridVec.size()"
                          : "0 <= side && side < m_noneUnitInformationGridVec.size()")
            << "Invalid side ID " << side;
    return grid;
}

// The side picks whose knowledge is read, not whose units are found: a search for side 2 reads
// grids 0 and 2, and the records there may belong to its enemies. Filtering by owner is the
// filters' work.
std::vector<AIInformationGrid*> TWEnvironment::gridsFor(int32_t side, bool unit)
{
    std::vector<AIInformationGrid*> grids;
    for (int32_t s : {0, side})
        if (AIInformationGrid* grid = getInformationGrid(s, unit))
            grids.push_back(grid);
    return grids;
}

// Distance is measured in the ground plane, x and z, so height does not matter. Results are
// appended, which lets callers gather several searches in one list.
void TWEnvironment::findInRadius(std::vector<uint32_t>& out, const Vec3& position, float radius, int32_t side,
                                 bool unit, const AIInformationFilter* filter)
{
    for (AIInformationGrid* grid : gridsFor(side, unit))
        grid->collectInRadius(position.x, position.z, radius, out, filter);
}

// The y of both corners is the world's z.
void TWEnvironment::findInBox(std::vector<uint32_t>& out, const Vec2& min, const Vec2& max, int32_t side, bool unit,
                              const AIInformationFilter* filter)
{
    for (AIInformationGrid* grid : gridsFor(side, unit))
        grid->collectInBox(min.x, min.y, max.x, max.y, out, filter);
}

// An object without a record on its own side adds nothing, and the list keeps what it had.
void TWEnvironment::findInRadiusOfObject(std::vector<uint32_t>& out, float radius, AIObject* object, int32_t side,
                                         bool unit, const AIInformationFilter* filter)
{
    if (Information* info = ownInformation(object))
        findInRadius(out, info->getPosition(), radius, side, unit, filter);
}

// The list is cleared before the record is looked up, so an object without one gives an empty
// result. The object itself is not filtered out and can appear among its friends.
void TWEnvironment::findFriendlyUnitsNear(std::vector<uint32_t>& out, const Vec3& position, AIObject* object)
{
    out.clear();
    Information* info = ownInformation(object);
    if (info == nullptr)
        return;
    const UnitOfSideFilter filter(info->getOwnerSide());
    findInRadius(out, position, 40.0f, info->getOwnerSide(), true, &filter);
}

void TWEnvironment::findUnitsNear(std::vector<uint32_t>& out, const Vec3& position, float radius, int32_t side,
                                  const Information* excluded)
{
    out.clear();
    // With a record to exclude, the filter drops just that one; without, it demands unit records.
    // Both read the unit grids.
    if (excluded != nullptr) {
        const NotThisFilter filter(excluded);
        findInRadius(out, position, radius, side, true, &filter);
    } else {
        const UnitFilter filter;
        findInRadius(out, position, radius, side, true, &filter);
    }
}

void TWEnvironment::findAroundObject(std::vector<uint32_t>& out, AIObject* object)
{
    Information* info = ownInformation(object);
    if (info == nullptr)
        return;
    // Clearing the list is left to findUnitsNear.
    findUnitsNear(out, info->getPosition(), 50.0f, info->getOwnerSide(), nullptr);
}

void TWEnvironment::findEnemyUnitsNear(std::vector<uint32_t>& out, AIObject* object, float radius)
{
    Information* info = ownInformation(object);
    if (info == nullptr)
        return;
    // The flag describes the searching object, not its targets; AI::enemySearchRadius works out
    // the radius to search from it and the given range.
    const bool air = (info->getTypes() & (1 << ai::ITAir)) != 0;
    const EnemyUnitFilter filter(info->getOwnerSide());
    findInRadiusOfObject(out, AI::enemySearchRadius(radius, air), object, info->getOwnerSide(), true, &filter);
}

void TWEnvironment::findCoverInRange(AIObject* object, std::vector<uint32_t>& out)
{
    if (object == nullptr)
        return;
    // The range comes from the mobile plug-in's template. An object without either searches with
    // radius 0.
    auto* mobile = static_cast<AIObjectMobile*>(object->getPlugIn(PKMobile));
    const float range = mobile != nullptr && mobile->getTemplate() != nullptr
                            ? mobile->getTemplate()->m_coverSearchRadius
                            : 0.0f;
    const UsableCoverFilter filter(object->getSide());
    // Cover can be a unit, such as an empty vehicle, or a fixed object, so both kinds of grid are
    // searched and the second call adds to the first one's results.
    findInRadiusOfObject(out, range, object, object->getSide(), true, &filter);
    findInRadiusOfObject(out, range, object, object->getSide(), false, &filter);
}

// The object manager applies the caller's filter through the carrier filter while it gathers
// visible objects, so the loop below only translates them to AI objects. Results are appended.
void TWEnvironment::findAIObjectsNear(std::vector<AIObject*>& out, const kov2::Frustum& frustum,
                                      const AIObjectFilter* filter)
{
    if (kov2::world::objectManager == nullptr)
        return;
    AIObjectCarrierFilter carriers(filter);
    kov2::world::ObjectList found;
    kov2::world::objectManager->getVisibleObjects(frustum, found, &carriers, true, 0.0f);
    out.reserve(out.size() + found.size());
    for (IObject* object : found)
        if (AIObject* carried = AI::aiObjectOf(object))
            out.push_back(carried);
}

// ---- lines ----

bool TWEnvironment::isLineBlocked(const Vec3& from, const Vec3& to, const std::vector<IObject*>& ignored, bool thick,
                                  float, bool)
{
    // Left unnormalised: its length is the distance to the target, so the tests below end at to
    // and ignore what lies behind it.
    const Vec3 direction(to.x - from.x, to.y - from.y, to.z - from.z);
    kov2::geom::IVectorCollider* collider =
        kov2::geom::terrainBase != nullptr
            ? kov2::queryInterfaceAs<kov2::geom::IVectorCollider>(kov2::geom::terrainBase)
            : nullptr;
    // Without a terrain collider the failure is reported, but objects are still tested.
    if (collider == nullptr) {
        DebugMessage(DTAssert, c_environmentSource, __LINE__, "terrainCollider")
            << "Terrain doesn't implement IVectorCollider";
    } else {
        kov2::Mat4 world;
        world.setIdentity();
        Vec3 normal;
        Vec3 position;
        float auxiliary = 0.0f;
        float penetration = 0.0f;
        float distance = 0.0f;
        // The terrain is tested first, and a hit there settles the answer without a search through
        // the objects.
        if (collider->collide(0, world, from, direction, normal, position, auxiliary, penetration, distance, nullptr))
            return true;
    }
    if (kov2::world::objectManager == nullptr)
        return false;
    // A line that is not thick is blocked only by objects with an AI object; a thick one by any
    // object outside the ignored list.
    BlockingFilter filter(ignored, !thick);
    IObject* hit = nullptr;
    Vec3 position;
    Vec3 normal;
    return kov2::world::objectManager->intersectSegment(hit, position, normal, from, direction, &filter);
}

// ---- control points ----

IObject* TWEnvironment::controlPoint(int32_t index)
{
    // A missing object manager gives null quietly, while an index outside the list is reported
    // first.
    if (kov2::world::objectManager == nullptr)
        return nullptr;
    const kov2::world::ObjectList& points = kov2::world::objectManager->getControlPoints();
    // The sign is tested before the cast, which would turn -1 into a very large unsigned number.
    if (index < 0 || size_t(index) >= points.size()) {
        DebugMessage(DTAssert, c_environmentSource, __LINE__,
                     "controlPoint < controlPoints.size() && controlPoint >= 0")
            << "Illegal control point: " << index;
        return nullptr;
    }
    return points[size_t(index)];
}

namespace {

ControlPoint* asControlPoint(IObject* object)
{
    // A null object passes through without a message, so a lookup that controlPoint has already
    // reported is not reported twice.
    auto* point = dynamic_cast<ControlPoint*>(object);
    if (object != nullptr && point == nullptr)
        DebugMessage(DTAssert, c_environmentSource, __LINE__,
                     "iObj->getTemplate()->getClassID() == kov2::world::CID_ControlPointTemplate")
            << "Not a control point.";
    return point;
}

} // namespace

int32_t TWEnvironment::countControlPointsOfTeam(int32_t team)
{
    if (kov2::world::objectManager == nullptr)
        return 0;
    int32_t count = 0;
    for (IObject* object : kov2::world::objectManager->getControlPoints())
        if (ControlPoint* point = asControlPoint(object); point != nullptr && point->getControlTeam() == team)
            ++count;
    return count;
}

void TWEnvironment::getControlPoint(int32_t index, Vec3& position, float& radius)
{
    // Both outputs are set before the lookup, so a failed one leaves the origin and radius 0
    // rather than the caller's old values.
    position = Vec3(0.0f, 0.0f, 0.0f);
    radius = 0.0f;
    if (ControlPoint* point = asControlPoint(controlPoint(index))) {
        // Where it stands in the world: its own position is relative to its parent.
        position = point->getAbsolutePosition();
        radius = point->controlPointTemplate()->m_radius;
    }
}

int32_t TWEnvironment::getControlPointTeam(int32_t index)
{
    ControlPoint* point = asControlPoint(controlPoint(index));
    // A failed lookup gives 0, which a caller cannot tell from a point whose control team is 0.
    return point != nullptr ? point->getControlTeam() : 0;
}

// The first point in list order wins when several lie in the box. The result is an index
// controlPoint accepts, or -1 when none does.
int32_t TWEnvironment::findControlPointInBox(const Vec2& lower, const Vec2& centre)
{
    if (kov2::world::objectManager == nullptr)
        return -1;
    const kov2::world::ObjectList& points = kov2::world::objectManager->getControlPoints();
    for (size_t i = 0; i < points.size(); ++i) {
        ControlPoint* point = asControlPoint(points[i]);
        // Skipped entries still count in i, so the returned index matches the manager's list.
        if (point == nullptr)
            continue;
        const Vec3 p = point->getAbsolutePosition();
        if (AI::isPointInBoxAroundCentre(Vec2(p.x, p.z), lower, centre))
            return int32_t(i);
    }
    return -1;
}

// ---- terrain ----

float TWEnvironment::getTerrainHeight(float x, float z)
{
    kov2::geom::ITerrain* ground = terrain();
    return ground != nullptr ? ground->getHeight(x, z) : 0.0f;
}

// Negative below the ground. At y 12.5 over ground at 10 the result is 2.5; without terrain the
// ground is taken as 0 and the result is 12.5.
float TWEnvironment::getHeightAboveTerrain(const Vec3& position)
{
    kov2::geom::ITerrain* ground = terrain();
    return ground != nullptr ? position.y - ground->getHeight(position.x, position.z) : position.y;
}

int32_t TWEnvironment::getTerrainMaterial(float x, float z)
{
    kov2::geom::ITerrain* ground = terrain();
    return ground != nullptr ? ground->getMaterial(x, z) : 0;
}

void TWEnvironment::getTerrainNormal(float x, float z, Vec3& normal)
{
    // Straight up stands as the answer when there is no terrain.
    normal = Vec3(0.0f, 1.0f, 0.0f);
    if (kov2::geom::ITerrain* ground = terrain())
        ground->getNormal(x, z, normal);
}

float TWEnvironment::getTerrainHeightAndNormal(float x, float z, Vec3& normal)
{
    normal = Vec3(0.0f, 1.0f, 0.0f);
    kov2::geom::ITerrain* ground = terrain();
    return ground != nullptr ? ground->getHeightAndNormal(x, z, normal) : 0.0f;
}

float TWEnvironment::getTerrainSlope(float x, float z)
{
    kov2::geom::ITerrain* ground = terrain();
    return ground != nullptr ? ground->getSlope(x, z) : 0.0f;
}

float TWEnvironment::getWaterLevel(float x, float z)
{
    kov2::geom::ITerrain* ground = terrain();
    return ground != nullptr ? ground->getWaterLevel(x, z) : 0.0f;
}

namespace {

// The first part of the object, depth first, whose geometry can be hit.
IObject* collisionPart(IObject* part, kov2::geom::IVectorCollider*& collider)
{
    if (part == nullptr)
        return nullptr;
    // The collider goes back through the reference together with the part, so the two match; each
    // part visited overwrites it until one can be hit.
    collider = kov2::queryInterfaceAs<kov2::geom::IVectorCollider>(kov2::world::findObjectGeometry(part));
    if (collider != nullptr)
        return part;
    for (IObject* child = part->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (IObject* found = collisionPart(child, collider))
            return found;
    return nullptr;
}

// Faces of this material do not carry vehicles.
constexpr int32_t c_vehicleFallThroughMaterial = 110;

} // namespace

// Looks for a static object near the bot whose surface lies under the point, and falls back to the
// terrain. True means that an object carries the point; height and normal are filled in either
// way, and boxSize is the box radius of the bot's equipment, or 0.
bool TWEnvironment::getSurfaceHeight(Bot* bot, float x, float z, float& height, Vec3& normal, float& boxSize)
{
    Information* info = bot != nullptr ? informationOf(bot->getCurrentEquipment()) : nullptr;
    auto* physical = info != nullptr ? static_cast<PhysicalInformation*>(info->getPlugIn(IPIIndexPhysical)) : nullptr;
    boxSize = physical != nullptr ? physical->getBoxRadius() : 0.0f;
    bool found = false;
    Vec3 candidate;
    Vec3 candidateNormal;
    if (info != nullptr) {
        const bool soldier = (info->getTypes() & (1 << ai::ITSoldier)) != 0;
        // The probe runs from one box radius above the bot's height to one below it. At height 20
        // with a radius of 3 it covers 23 down to 17, so a roof high above or a floor far below is
        // not found.
        const Vec3 top(x, info->getPosition().y + boxSize, z);
        const Vec3 probe(0.0f, -2.0f * boxSize, 0.0f);
        for (uint32_t handle : bot->collectNearbyStaticObjects()) {
            Information* near = informationOf(handle);
            IObject* object = near != nullptr && near->getAIObject() != nullptr ? near->getAIObject()->getObject()
                                                                                 : nullptr;
            kov2::geom::IVectorCollider* collider = nullptr;
            IObject* part = collisionPart(object, collider);
            if (part == nullptr)
                continue;
            Vec3 hitNormal;
            float auxiliary = 0.0f;
            float penetration = 0.0f;
            float distance = 0.0f;
            int32_t material = -1;
            // The hit point is written straight into candidate, even for a face that is skipped
            // next, so candidate means something only once found is set.
            if (!collider->collide(0, part->getAbsoluteMatrix(), top, probe, hitNormal, candidate, auxiliary,
                                   penetration, distance, &material))
                continue;
            // The exception is for vehicles: a soldier still stands on such a face.
            if (!soldier && material == c_vehicleFallThroughMaterial)
                continue;
            candidateNormal = hitNormal;
            found = true;
            // The first accepted hit ends the search, so the order of the nearby objects decides,
            // not the height of their surfaces.
            break;
        }
    }
    Vec3 groundNormal;
    const float ground = getTerrainHeightAndNormal(x, z, groundNormal);
    // An object's surface counts when it is level with the ground or above it. A surface at 21
    // over ground at 20 gives 21 and true; one at 19 gives 20 and false.
    if (found && candidate.y >= ground) {
        height = candidate.y;
        normal = candidateNormal;
        return true;
    }
    height = ground;
    normal = groundNormal;
    return false;
}

// Hands the event's position and two values to the AI's queue; without a running AI the event is
// dropped.
void TWEnvironment::addAIEvent(const AIEvent& event)
{
    if (AIMain* main = AIMain::getInstance())
        main->queueImpactEffect(event.position, event.valueA, event.valueB);
}

// ---- spawn groups, physics, damage ----

std::vector<int32_t> TWEnvironment::getSpawnGroupsOfTeam(int32_t team)
{
    TWSpawnPointManager* manager = getSpawnPointManager();
    return manager != nullptr ? manager->getGroupIdsOfTeam(team) : std::vector<int32_t>();
}

Vec3 TWEnvironment::getSpawnGroupPosition(int32_t group)
{
    TWSpawnPointManager* manager = getSpawnPointManager();
    // Group 0 means no group and is not looked up, here and in the other spawn queries.
    SpawnGroup* found = manager != nullptr && group != 0 ? manager->getGroup(group) : nullptr;
    // The origin stands in for a missing group, so callers should know that the group exists
    // before they use the position.
    return found != nullptr ? found->getPosition() : Vec3(0.0f, 0.0f, 0.0f);
}

float TWEnvironment::getGravity()
{
    // Downward is negative, which is why isBallisticPathClear adds the gravity term to the height.
    return kov2::world::physicsSystem != nullptr ? kov2::world::physicsSystem->getGravity() : -9.81f;
}

namespace {

// The template id of the item the bot's soldier holds, by which a kill
// names its weapon; -1 without one.
int32_t heldWeaponOf(const Bot* bot)
{
    // The bot must not be null; giveDamage checks that before it calls.
    kov2::world::IPlayer* player =
        kov2::world::playerManager != nullptr ? kov2::world::playerManager->getPlayerById(bot->getPlayerId()) : nullptr;
    // In a vehicle the player's object is no soldier, the cast gives null and the result is -1.
    auto* soldier = player != nullptr ? dynamic_cast<kov2::world::TWSoldier*>(player->getVehicle()) : nullptr;
    IObject* item = soldier != nullptr ? soldier->getItem(soldier->getActiveItemIndex()) : nullptr;
    return item != nullptr && item->getTemplate() != nullptr ? int32_t(item->getTemplate()->getId()) : -1;
}

} // namespace

// Damage goes through the server's damage interface with the bot's player id, team and held
// weapon. Without a game it is skipped silently; a missing server, target or attacker is logged
// and skipped.
void TWEnvironment::giveDamage(IObject* target, Bot* attacker, float amount)
{
    if (kov2::world::getCurrentGame() == nullptr)
        return;
    kov2::world::IGameServer* server = kov2::world::getGameServer();
    if (server == nullptr || target == nullptr || attacker == nullptr) {
        DebugMessage(kov2::DTWarning, c_environmentSource, __LINE__)
            << "avoided null pointer crash in TWEnvironment::giveDamage()..";
        return;
    }
    if (auto* damage = kov2::queryInterfaceAs<kov2::world::IServerDamage>(server))
        damage->applyDamage(target, amount, attacker->getPlayerId(), attacker->getTeam(), heldWeaponOf(attacker),
                            Vec3(0.0f, 0.0f, 0.0f), -1, false, true);
}

// ---- the rest ----

void TWEnvironment::findObjectsE(std::vector<uint32_t>& out, int32_t, int32_t)
{
    // The list comes back empty on each call; the parameters after it are unused.
    out.clear();
    DebugMessage(DTAssert, c_environmentSource, __LINE__, "false") << "Don't use this, doesn't work.";
}

// Gives the handles under which the object's own side knows its secondaries, not those of the
// secondaries' sides.
void TWEnvironment::getSecondaryHandles(std::vector<uint32_t>& out, AIObject* object)
{
    out.clear();
    if (object == nullptr)
        return;
    // The iterator is the walk's state, passed by reference to both calls, so it must live across
    // the whole loop.
    int32_t iterator = -1;
    for (AIObject* secondary = object->getFirstSecondary(iterator); secondary != nullptr;
         secondary = object->getNextSecondary(iterator))
        out.push_back(secondary->getInformation(object->getSide()));
}

// Takes each record the two grids report, unfiltered, and appends it to the list.
void TWEnvironment::findInFrustum(std::vector<uint32_t>& out, const AIFrustum& frustum, int32_t side, bool unit,
                                  float)
{
    for (AIInformationGrid* grid : gridsFor(side, unit))
        grid->collectInFrustum(frustum, out, nullptr);
}

int32_t TWEnvironment::getTeamTickets(int32_t team)
{
    // The cast also gives null when there is no game or when the current game is not a server, and
    // the tickets then read as 0.
    auto* server = dynamic_cast<GameServer*>(kov2::world::getCurrentGame());
    return server != nullptr ? server->rounds().getTickets(team) : 0;
}

bool TWEnvironment::isSpawnGroupUsable(int32_t team, int32_t group)
{
    TWSpawnPointManager* manager = getSpawnPointManager();
    SpawnGroup* found = manager != nullptr && group != 0 ? manager->getGroup(group) : nullptr;
    // The group must belong to the team, must not be reserved for humans and must be usable now.
    // The cheap tests come before the call.
    return found != nullptr && found->team == team && !found->onlyForHuman && found->isUsable(true);
}

// ---- memories and the strategic AI ----

namespace {

// The side of the bot's equipment, else its team.
int32_t sideOf(Bot* bot)
{
    Information* info = bot != nullptr ? informationOf(bot->getCurrentEquipment()) : nullptr;
    // The equipment's owner goes before the bot's team, so the two can differ while it uses
    // something another side owns. A null bot has side 0.
    return info != nullptr ? info->getOwnerSide() : (bot != nullptr ? bot->getTeam() : 0);
}

SAI* strategicAIOf(Bot* bot)
{
    AIMain* main = AIMain::getInstance();
    return bot != nullptr && main != nullptr ? main->getSAI(sideOf(bot)) : nullptr;
}

} // namespace

const std::vector<FireRecord>& TWEnvironment::getBotFireRecords(Bot* bot)
{
    // The base class answers for a null bot, which also gives the returned reference something to
    // refer to.
    return bot != nullptr ? bot->getFireRecords() : IAIEnvironment::getBotFireRecords(bot);
}

const SAIStrategicMap* TWEnvironment::getFriendlyStrategicMap(Bot* bot)
{
    SAI* sai = strategicAIOf(bot);
    return sai != nullptr ? sai->getFriendlyMap() : nullptr;
}

const SAIStrategicMap* TWEnvironment::getEnemyStrategicMap(Bot* bot)
{
    SAI* sai = strategicAIOf(bot);
    return sai != nullptr ? sai->getEnemyMap() : nullptr;
}

float TWEnvironment::getAreaFigure(int32_t figure, int32_t area, int32_t side)
{
    AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
    const IAIStrategicArea* found = manager != nullptr ? manager->getArea(area) : nullptr;
    // An area that cannot be found gets the base class's figure instead of a value made up here.
    return found != nullptr ? found->getFigure(figure, side) : IAIEnvironment::getAreaFigure(figure, area, side);
}

float TWEnvironment::getAreaFigureOfBot(int32_t figure, Bot* bot)
{
    SAI* sai = strategicAIOf(bot);
    // A strategic AI is found only for a bot that is not null, so the bot can be used here without
    // a further test. Without one, area -1 goes to getAreaFigure.
    const int32_t area = sai != nullptr ? sai->getBotArea(bot->getBotNumber()) : -1;
    return getAreaFigure(figure, area, sideOf(bot));
}

// ---- ballistics ----

bool TWEnvironment::isBallisticPathClear(IObject* weapon, const Vec3& from, const Vec3& to,
                                         const std::vector<IObject*>& ignored)
{
    // A weapon that is null, has no fire arm component or has no template gives false: a path that
    // cannot be worked out counts as not clear.
    WeaponFireArm* arm = weapon != nullptr ? dynamic_cast<WeaponFireArm*>(weapon->getComponent(
                                                 WeaponFireArm::c_iid, WeaponFireArm::c_iid))
                                           : nullptr;
    if (arm == nullptr || arm->getTemplate() == nullptr)
        return false;
    const float gravity = getGravity();
    const float speed = arm->getMuzzleSpeed();
    // The aimer is a member and keeps its settings, so speed, drag and gravity are all set again
    // before the solution for this weapon.
    m_aimer.setMuzzleSpeed(speed);
    m_aimer.setDrag(arm->getTemplate()->m_drag);
    m_aimer.setGravity(arm->getGravityFactor() * gravity);
    const Vec3 offset = to - from;
    const float now = AI::aiTimeNow();
    // The same offset at two times a tenth of a second apart describes a target that does not move
    // relative to the weapon.
    m_aimer.addSample(offset, Vec3(0.0f, 0.0f, 0.0f), now - 0.1f);
    m_aimer.addSample(offset, Vec3(0.0f, 0.0f, 0.0f), now);
    Vec3 direction;
    Vec3 predicted;
    float impact = 0.0f;
    // No solution means that the shot cannot reach the target, which is also reported as not
    // clear.
    if (!m_aimer.solve(now, 0.5f, false, direction, predicted, impact))
        return false;
    // The top of the check: where the shot stands after its flight time
    // under the world's gravity, from the weapon.
    const float flight = impact - now;
    // Dividing by the length makes the speed right even if the direction is not of unit length.
    const Vec3 velocity = direction * (speed / direction.length());
    // The straight flight plus half of gravity times the time squared. With gravity -10 and a
    // flight of 2 s the term is -20, which puts the point 20 below the straight line.
    const Vec3 apex = weapon->getAbsolutePosition() + velocity * flight + Vec3(0.0f, 0.5f * gravity * flight * flight, 0.0f);
    if (IAIDebugRenderer* debug = IAIDebugRenderer::getInstance()) {
        // Black, kept for ten seconds.
        debug->addLine(from, apex, 0u, 10.0f);
        debug->addLine(apex, to, 0u, 10.0f);
    }
    // The curved path is checked as two straight lines that meet at this point. Both are thin, so
    // only terrain and objects with an AI object block them.
    if (isLineBlocked(from, apex, ignored, false, 0.0f, true))
        return false;
    return !isLineBlocked(apex, to, ignored, false, 0.0f, true);
}

// ---- points on objects ----

namespace {

// The object and every part below it that has a geometry, parents first.
void collectGeometryParts(IObject* part, std::vector<IObject*>& out)
{
    if (part == nullptr)
        return;
    if (part->getComponent(kov2::world::c_iidGeometry, kov2::world::c_iidGeometry) != nullptr)
        out.push_back(part);
    for (IObject* child = part->getFirstChild(); child != nullptr; child = child->getNextSibling())
        collectGeometryParts(child, out);
}

// trunc(r (count - 1) + 0.5) for r in (0, 1]: an index below count.
uint32_t randomIndex(uint32_t count, bool rounded)
{
    // A count of 0 gives 0 as well, which is no valid index, so callers test for an empty list
    // first.
    if (count <= 1)
        return 0;
    const float r = kov2::sharedRandom.nextFloat();
    // With count 5 and r 0.7 the product is 2.8: rounded it gives 3, otherwise 2.
    const uint32_t index = uint32_t(r * float(count - 1) + (rounded ? 0.5f : 0.0f));
    // Guards the upper end, where float arithmetic on a large count could round up to count
    // itself.
    return index < count ? index : count - 1;
}

// A random point of the part's collision mesh at its coarsest level, in the
// part's frame; false without triangles or vertices.
bool randomMeshPoint(IObject* part, Vec3& point)
{
    auto* geometry = part->getComponent(kov2::world::c_iidGeometry, kov2::world::c_iidGeometry);
    auto* lods = geometry != nullptr ? kov2::queryInterfaceAs<kov2::geom::ICollisionLods>(geometry) : nullptr;
    if (lods == nullptr)
        return false;
    // The level is changed on the mesh object itself, not on a copy, so it is remembered here and
    // put back below. A return added between the two would leave the mesh at its coarsest level.
    const int32_t kept = lods->getCollisionLod();
    if (lods->getCollisionLodCount() > 0)
        lods->setCollisionLod(lods->getCollisionLodCount() - 1);
    // Counts and pointers are read after the switch, because they describe the level set at that
    // moment.
    const uint32_t vertexCount = lods->getVertexCount();
    const kov2::geom::BspVertex* vertices = lods->getVertices();
    const uint32_t faceCount = lods->getFaceCount();
    const kov2::geom::CollisionFace* faces = lods->getFaces();
    bool found = false;
    if (faces != nullptr && faceCount > 0 && vertices != nullptr) {
        const kov2::geom::CollisionFace& face = faces[randomIndex(faceCount, true)];
        // A face naming a vertex the mesh lacks is no surface.
        if (face.vertices[0] < vertexCount && face.vertices[1] < vertexCount && face.vertices[2] < vertexCount) {
            float u = kov2::sharedRandom.nextFloat();
            float v = kov2::sharedRandom.nextFloat();
            // u and v span a parallelogram of which the triangle is one half. A point in the other
            // half is mirrored back, which keeps the spread even: 0.7 and 0.6 become 0.3 and 0.4.
            if (u + v > 1.0f) {
                u = 1.0f - u;
                v = 1.0f - v;
            }
            const Vec3& a = vertices[face.vertices[0]].position;
            const Vec3& b = vertices[face.vertices[1]].position;
            const Vec3& c = vertices[face.vertices[2]].position;
            point = a + (b - a) * u + (c - a) * v;
            found = true;
        }
    } else if (vertices != nullptr && vertexCount > 0) {
        // A mesh without faces still offers its vertices. A mesh whose chosen face is invalid does
        // not come here and yields no point.
        point = vertices[randomIndex(vertexCount, true)].position;
        found = true;
    }
    // A mesh without collision levels (a weapon's drawn part) has none to go back to.
    if (lods->getCollisionLodCount() > 0)
        lods->setCollisionLod(kept);
    return found;
}

} // namespace

// Picks a random part with geometry, then a random point on its mesh. When either step fails,
// world stays at the object's position and local at the origin.
void TWEnvironment::getRandomSurfacePoint(Vec3& world, Vec3& local, AIObject* object)
{
    world = Vec3(0.0f, 0.0f, 0.0f);
    local = Vec3(0.0f, 0.0f, 0.0f);
    if (object == nullptr)
        return;
    // The object itself, not a record: an object of no side has none.
    world = object->getPosition();
    IObject* body = object->getObject();
    // Also stays empty when there is no body, so the return below comes before the body is used.
    std::vector<IObject*> parts;
    collectGeometryParts(body, parts);
    if (parts.empty())
        return;
    IObject* part = parts[randomIndex(uint32_t(parts.size()), true)];
    Vec3 point;
    if (!randomMeshPoint(part, point))
        return;
    kov2::Mat4 inverse;
    // This inverse holds for a matrix of rotation and translation only.
    inverse.setInverseOrthonormal(body->getAbsoluteMatrix());
    // The mesh point goes from the part's frame to the world and from there to the body's frame,
    // so local can be followed with the body's matrix alone, whichever part it came from.
    world = part->getAbsoluteMatrix().transformPoint(point);
    local = inverse.transformPoint(world);
}

// Gives a soldier's skeleton mesh vertices, or false for any other object. The points belong to
// the mesh and are only borrowed. soldier is set even on failure, so callers must go by the
// result.
bool TWEnvironment::bodyPoints(AIObject* object, IObject*& soldier, const kov2::geom::BspVertex*& points,
                               uint32_t& count)
{
    soldier = object != nullptr ? object->getObject() : nullptr;
    if (dynamic_cast<kov2::world::TWSoldier*>(soldier) == nullptr)
        return false;
    auto* mesh = soldier->getComponent(kov2::world::c_iidGeometry, kov2::geom::ISkeletonCollisionMesh::c_iid);
    auto* lods = mesh != nullptr ? kov2::queryInterfaceAs<kov2::geom::ICollisionLods>(mesh) : nullptr;
    const kov2::geom::BspVertex* vertices = lods != nullptr ? lods->getVertices() : nullptr;
    if (vertices == nullptr || lods->getVertexCount() == 0)
        return false;
    points = vertices;
    count = lods->getVertexCount();
    return true;
}

bool TWEnvironment::getRandomBodyPoint(Vec3& world, Vec3& local, AIObject* object, int32_t& index)
{
    IObject* soldier = nullptr;
    const kov2::geom::BspVertex* points = nullptr;
    uint32_t count = 0;
    if (!bodyPoints(object, soldier, points, count))
        return false;
    // The index goes back to the caller, who can pass it to getBodyPoint later to follow the same
    // point as the soldier moves.
    index = int32_t(randomIndex(count, false));
    return getBodyPoint(world, local, object, index);
}

bool TWEnvironment::getBodyPoint(Vec3& world, Vec3& local, AIObject* object, int32_t index)
{
    IObject* soldier = nullptr;
    const kov2::geom::BspVertex* points = nullptr;
    uint32_t count = 0;
    // The count is fetched anew on each call, so an index kept from earlier is checked against the
    // mesh as it is now.
    if (!bodyPoints(object, soldier, points, count) || index < 0 || uint32_t(index) >= count)
        return false;
    local = points[index].position;
    // The vertices are in the soldier's own frame, so one transform gives the world position.
    world = soldier->getAbsoluteMatrix().transformPoint(local);
    return true;
}

kov2::geom::IGeometryInstance* TWEnvironment::getFirstGeometry(IObject* object)
{
    // A null object is reported like a failed assertion, then answered with null.
    if (object == nullptr) {
        DebugMessage(DTAssert, c_environmentSource, __LINE__, "obj") << "obj";
        return nullptr;
    }
    return AI::firstGeometry(object);
}

// ---- spawning bots ----

namespace {

// found is set even when the group offers no spawn point, so a caller can tell a missing group
// from a group without a point.
kov2::world::TWSpawnPoint* botSpawnPoint(int32_t group, SpawnGroup*& found)
{
    TWSpawnPointManager* manager = getSpawnPointManager();
    found = manager != nullptr && group != 0 ? manager->getGroup(group) : nullptr;
    return found != nullptr ? dynamic_cast<kov2::world::TWSpawnPoint*>(found->chooseSpawnPoint(true)) : nullptr;
}

} // namespace

bool TWEnvironment::isSpawnGroupVehicleSpawn(int32_t group)
{
    SpawnGroup* found = nullptr;
    kov2::world::TWSpawnPoint* point = botSpawnPoint(group, found);
    // Either of the template's two flags is enough.
    return point != nullptr && (point->spawnTemplate()->m_enterOnSpawn || point->spawnTemplate()->m_aiEnterOnSpawn);
}

// Gives the side's handle of the vehicle a bot would enter at the group's chosen spawn point. A
// missing group gives 0; a group without a point, a vehicle or an AI object on it gives
// c_noHandle.
uint32_t TWEnvironment::getSpawnVehicleHandle(int32_t group, int32_t side)
{
    SpawnGroup* found = nullptr;
    kov2::world::TWSpawnPoint* point = botSpawnPoint(group, found);
    if (found == nullptr)
        return 0;
    // The vehicle is sought for the group's own team, while side only picks the handle returned
    // below.
    IObject* vehicle = point != nullptr ? point->findVehicleToEnter(true, found->team) : nullptr;
    AIObject* ai = vehicle != nullptr ? AI::aiObjectOf(vehicle) : nullptr;
    return ai != nullptr ? ai->getInformation(side) : c_noHandle;
}

// The round logic does the spawning, by player id; outside a game server nothing happens.
void TWEnvironment::spawnBot(Bot* bot)
{
    auto* server = dynamic_cast<GameServer*>(kov2::world::getCurrentGame());
    if (server != nullptr && bot != nullptr)
        server->rounds().spawnPlayerById(bot->getPlayerId());
}

namespace {
// Null for a null bot, without a player manager, or when the id leads to no TWPlayer.
TWPlayer* playerOfBot(Bot* bot)
{
    if (bot == nullptr || kov2::world::playerManager == nullptr)
        return nullptr;
    return TWPlayer::from(kov2::world::playerManager->getPlayerById(bot->getPlayerId()));
}
} // namespace

int32_t TWEnvironment::getBotSpawnGroup(Bot* bot)
{
    TWPlayer* player = playerOfBot(bot);
    // 0 is also what the other spawn queries take for no group.
    return player != nullptr ? player->getSpawnGroup() : 0;
}

// The team's kits are numbered by kit type (game.setKit <team> <type> <template>).
void TWEnvironment::setBotSpawnGroupAndKit(Bot* bot, int32_t group, int32_t kitType)
{
    TWPlayer* player = playerOfBot(bot);
    if (player == nullptr)
        return;
    player->setSpawnGroup(group);
    // A negative type keeps the kit the player has; the spawn group is set in either case.
    if (kitType >= 0)
        player->setKit(kitType);
}

} // namespace tovi::tw
