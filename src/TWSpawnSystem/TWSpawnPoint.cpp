/*
 * Turns spawn point templates into world objects that join a numbered group and judge whether a
 * player may enter the world at their place. The template holds the settings; the object copies
 * its spawn id and delay when constructed but reads the rest from the template when needed.
 * Initialising files the point with the manager, moving it or changing its flags notifies the
 * group, and destroying it takes it out again. canSpawn and findVehicleToEnter share one radius
 * rule, so the test and the later choice of vehicle search alike.
 */
#include "TWSpawnSystem/TWSpawnPoint.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IGame.h"
#include "Engine/WorldObjTemplBase/SpawnPoint.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWSpawnSystem/SpawnServices.h"
#include "TWSpawnSystem/TWSpawnPointManager.h"

namespace tovi::kov2::world {

namespace {

const char* const c_twSpawnPointSource = "TWSpawnSystem\\TWSpawnPointTemplate";

// Numbers 0 to 127 pass the check in createObject; 128 is the first one reported as too big.
constexpr int32_t c_groupCount = 128;
constexpr float c_aiSearchRadius = 15.0f;
constexpr float c_humanSearchRadius = 5.0f;

} // namespace

// ---- TWSpawnPointTemplate ----

IObjectTemplate* TWSpawnPointTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return SimpleObjectTemplate::queryImplementation(classId);
}

IObject* TWSpawnPointTemplate::createObject()
{
    if (m_group == -1)
        DebugMessage(DTError, c_twSpawnPointSource, __LINE__) << "No SpawnGroup set";
    if (m_group >= c_groupCount)
        DebugMessage(DTError, c_twSpawnPointSource, __LINE__) << "Spawngroup to big " << getName();
    return new TWSpawnPoint(this);
}

bool TWSpawnPointTemplate::save(IStream* stream)
{
    if (!SimpleObjectTemplate::save(stream))
        return false;
    // The spawn lines are gathered in one string and written as a single block, after the base
    // class has written its own lines.
    std::string text;
    SpawnPointTemplate::appendSpawnLines(text, m_spawnRotation, m_spawnPositionOffset, m_spawnPreventionDelay,
                                         m_spawnId);
    LineWriter line(text);
    line.number("ObjectTemplate.setGroup", m_group);
    line.boolean("ObjectTemplate.setEnterOnSpawn", m_enterOnSpawn);
    line.boolean("ObjectTemplate.setAIEnterOnSpawn", m_aiEnterOnSpawn);
    line.boolean("ObjectTemplate.setSpawnAsParaTroper", m_spawnAsParaTroper);
    return writeBlock(stream, text);
}

// ---- TWSpawnPoint ----

TWSpawnPoint::TWSpawnPoint(TWSpawnPointTemplate* objectTemplate)
    : SimpleObject(objectTemplate), m_spawnId(objectTemplate->m_spawnId),
      m_spawnPreventionDelay(objectTemplate->m_spawnPreventionDelay),
      m_lastSpawnTime(-static_cast<double>(objectTemplate->m_spawnPreventionDelay))
{
    // Checked only at construction, so a point made while dummies are off gets no geometry from
    // here later.
    TWSpawnPointManager* manager = getSpawnPointManager();
    if (manager != nullptr && manager->isShowingDummies())
        setObjectGeometry(this, "soldier_spawn");
}

IBase* TWSpawnPoint::queryInterface(uint32_t iid)
{
    // The object has two bases, so the cast selects the ISpawnPoint part that a caller asking for
    // this interface expects.
    if (iid == ISpawnPoint::c_iid)
        return static_cast<ISpawnPoint*>(this);
    return SimpleObject::queryInterface(iid);
}

void TWSpawnPoint::init()
{
    SimpleObject::init();
    TWSpawnPointManager* manager = getSpawnPointManager();
    if (manager == nullptr) {
        DebugMessage(DTWarning, c_twSpawnPointSource, __LINE__)
            << "No game spawn point manager: spawn point id" << getId() << " is in no spawn group";
        return;
    }
    // The group must exist before the point is added to it.
    manager->getOrCreateGroup(getGroupNumber());
    manager->addSpawnPoint(this);
}

void TWSpawnPoint::destroy()
{
    // Leaves the group before the base class tears the object down, so the manager still receives
    // an intact point.
    if (TWSpawnPointManager* manager = getSpawnPointManager())
        manager->removeSpawnPoint(this);
    else
        DebugMessage(DTWarning, c_twSpawnPointSource, __LINE__)
            << "No game spawn point manager: spawn point id" << getId() << " left no spawn group";
    SimpleObject::destroy();
}

void TWSpawnPoint::touchOwnGroup()
{
    if (TWSpawnPointManager* manager = getSpawnPointManager())
        manager->touchGroup(getGroupNumber());
}

// The base class applies the change first; the group is marked afterwards, so a recomputation sees
// the new state.
void TWSpawnPoint::setFlags(uint32_t set, uint32_t clear)
{
    SimpleObject::setFlags(set, clear);
    touchOwnGroup();
}

void TWSpawnPoint::setAbsolutePosition(const Vec3& position)
{
    SimpleObject::setAbsolutePosition(position);
    touchOwnGroup();
}

bool TWSpawnPoint::placeObject(IObject* object)
{
    if (object == nullptr)
        return false;
    object->setAbsolutePosition(getAbsolutePosition());
    return true;
}

bool TWSpawnPoint::isSpawnPrevented()
{
    IGame* game = getCurrentGame();
    double now = game != nullptr ? game->getGameTime() : 0.0;
    // The constructor sets the last spawn time to minus the delay. With a delay of 10 the sum is
    // -10 + 10 = 0, and 0 > 0 is false, so a new point is free even at clock 0.
    return m_lastSpawnTime + m_spawnPreventionDelay > now;
}

// With only m_aiEnterOnSpawn set, an AI gets 15 and a human -1. With m_enterOnSpawn set, an AI
// gets 15 and a human 5. With neither, both get -1, meaning no vehicle is involved.
float TWSpawnPoint::vehicleSearchRadius(bool isAI) const
{
    const TWSpawnPointTemplate& t = *spawnTemplate();
    if (t.m_aiEnterOnSpawn && isAI)
        return c_aiSearchRadius;
    if (!t.m_enterOnSpawn)
        return -1.0f;
    return isAI ? c_aiSearchRadius : c_humanSearchRadius;
}

// The prevention delay is not part of this test; a caller that cares about it must ask
// isSpawnPrevented as well.
bool TWSpawnPoint::canSpawn(bool isAI, int32_t team)
{
    if (!m_enabled)
        return false;
    // On a destroyed carrier.
    auto* armor = static_cast<IArmor*>(findArmor(static_cast<IObject*>(this)));
    if (armor != nullptr && armor->isDestroyed())
        return false;
    const Vec3 position = getAbsolutePosition();
    IGame* game = getCurrentGame();
    CombatArea area{0.0f, 0.0f, terrainSizeX(), terrainSizeZ()};
    if (game != nullptr && game->getUseActiveCombatArea())
        area = game->getActiveCombatArea();
    // The borders themselves are inside.
    if (position.x < area.minX || position.z < area.minZ || position.x > area.minX + area.width ||
        position.z > area.minZ + area.depth)
        return false;
    // Without a game server the damage material is unknown and this test is skipped.
    if (IGameServer* server = getGameServer())
        if (terrainMaterial(position.x, position.z) == static_cast<int32_t>(server->getMaterialToGiveDamage()))
            return false;
    const float minHeight = spawnTemplate()->m_minSpawnHeight;
    if (minHeight != TWSpawnPointTemplate::c_noMinSpawnHeight) {
        // Height counts from the higher of ground and water. With ground 20, water 35, the point
        // at 40 and a minimum of 10, the clearance is 40 - 35 = 5 and the point is refused.
        float ground = std::max(terrainHeight(position.x, position.z), terrainWaterLevel(position.x, position.z));
        if (position.y - ground < minHeight)
            return false;
    }
    // A negative radius means the player enters on foot, so nothing more is needed. Otherwise a
    // free entry point is required, and none in range refuses the spawn.
    float radius = vehicleSearchRadius(isAI);
    if (radius < 0.0f)
        return true;
    return findEntryPoint(position, team, radius, 0) != nullptr;
}

IObject* TWSpawnPoint::findVehicleToEnter(bool isAI, int32_t team)
{
    float radius = vehicleSearchRadius(isAI);
    if (radius < 0.0f)
        return nullptr;
    // Searches afresh and keeps nothing from canSpawn, so the result can be null even after a
    // successful test if the entry point was taken in between.
    IObject* entryPoint = findEntryPoint(getAbsolutePosition(), team, radius, 0);
    return entryPoint != nullptr ? getRootParent(entryPoint) : nullptr;
}

} // namespace tovi::kov2::world
