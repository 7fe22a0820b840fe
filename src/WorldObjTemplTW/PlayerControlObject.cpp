/*
 * Runs the positions of a vehicle: who sits in each, what each one controls, and how its crew gets
 * in and out. A position without a parent is the root: its init numbers all positions before it
 * builds the cameras, the position map and the spawn points, which rest on those ids. Entering and
 * leaving report to the root, which keeps the occupant count and the team, and its timed check
 * deals out damage for abandonment, leaving the playable area and diving too deep. The free
 * functions at the end pick a position to enter and are published through a table of function
 * pointers.
 */
#include "WorldObjTemplTW/PlayerControlObject.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/World/EditorState.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/ISpawnPoint.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/EntryPoint.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"
#include "Engine/WorldObjTemplVehicle/FloatingBundle.h"
#include "Engine/WorldObject/ILodObject.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "WorldObjTemplTW/FireArms.h"
#include "WorldObjTemplTW/GameEnumerations.h"
#include "WorldObjTemplTW/ObjectSpawner.h"
#include "WorldObjTemplTW/PlayerControlObjectNetworkable.h"
#include "WorldObjTemplTW/SeatObject.h"
#include "WorldObjTemplTW/SonarObject.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::kov2::world {

namespace {

constexpr int32_t c_eventPlayerEntered = 2;
constexpr int32_t c_eventStop = 5;
constexpr int32_t c_eventDestroyed = 21;
// Posted to itself by a destroyed position: its crew leaves at the end of the tick.
constexpr int32_t c_messageEjectCrew = 0x50430001;
const char* const c_playerControlObjectSource = "WorldObjTemplTW\\PlayerControlObject";

constexpr int32_t c_materialDestroysVehicle = 99;
constexpr float c_destroyingDamage = 1e10f;
// Starting distance of both searches in findNearestEntryPoint, so that the first candidate in
// reach beats it.
constexpr float c_noBest = 100000.0f;

// Goes by the interface, so another class that implements it counts as well: exit() finds a
// soldier's own position this way. asVehiclePosition is narrower and goes by the template class.
IPlayerControlObject* asPosition(IObject* object)
{
    return object != nullptr ? static_cast<IPlayerControlObject*>(object->queryInterface(IPlayerControlObject::c_iid))
                             : nullptr;
}

bool isPositionObject(IObject* object) { return hasTemplateClass(object, PlayerControlObjectTemplate::c_classId); }

PlayerControlObject* asVehiclePosition(IObject* object)
{
    return isPositionObject(object) ? static_cast<PlayerControlObject*>(object) : nullptr;
}

// The object and its descendants, breadth first.
template <class Visit>
void breadthFirst(IObject* from, Visit&& visit)
{
    // Siblings are visited before the children of either: a root with A and B, where A holds A1,
    // gives root, A, B, A1. Position numbers and the order of equal camera ids follow from this.
    std::deque<IObject*> pending{from};
    while (!pending.empty()) {
        IObject* object = pending.front();
        pending.pop_front();
        visit(object);
        for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
            pending.push_back(child);
    }
}

// The descendants of a position that belong to it: no other position is entered.
template <class Visit>
void ownDescendants(IObject* position, Visit&& visit)
{
    for (IObject* child = position->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (asPosition(child) != nullptr)
            continue;
        // The visitor steers the walk: true goes on below the child, false leaves its subtree out.
        // collectWeapons returns false at a weapon, so nothing nested inside a weapon is listed.
        if (visit(child))
            ownDescendants(child, visit);
    }
}

bool isControlledPartClass(uint32_t classId)
{
    return classId == c_templateClassCamera || classId == c_templateClassWing || classId == c_templateClassEngine ||
           classId == c_templateClassFloatingBundle || classId == c_templateClassRotationalBundle;
}

bool isWeaponClass(uint32_t classId)
{
    return classId == FireArmsTemplate::c_classId || classId == c_templateClassHandFireArms || classId == c_templateClassFireArmsBundle;
}

bool isAiPlayer(IPlayer* player) { return player != nullptr && player->testFlags(c_playerIsAi); }

// Team 0 means no team. A player who is not a game player gets it, and findNearestEntryPoint lets
// everyone into a vehicle of team 0.
int32_t playerTeam(IPlayer* player)
{
    IGamePlayer* gamePlayer = asGamePlayer(player);
    return gamePlayer != nullptr ? gamePlayer->getGameTeam() : 0;
}

// An object without armor counts as not destroyed.
bool armorDestroyed(IObject* object)
{
    auto* armor = static_cast<IArmor*>(findArmor(object));
    return armor != nullptr && armor->isDestroyed();
}

void damageThroughServer(IObject* target, float amount)
{
    if (auto* damage = queryInterfaceAs<IServerDamage>(getGameServer()))
        damage->applyDamage(target, amount, -1, -1, -1, Vec3(), -1, false, true);
}

// The entry point template's radius, 3 for anything else.
float entryRadiusOf(IObject* entryPoint)
{
    auto* t = dynamic_cast<EntryPointTemplate*>(entryPoint->getTemplate());
    return t != nullptr ? t->m_entryRadius : 3.0f;
}

// The vehicle's team: the team of the position at the vehicle's root.
int32_t vehicleTeamOf(IObject* object)
{
    IPlayerControlObject* root = asPosition(getRootParent(object));
    return root != nullptr ? root->getVehicleTeam() : 0;
}

// The object, its children and its following siblings, depth first.
void dumpObjectIds(IObject* object)
{
    for (; object != nullptr; object = object->getNextSibling()) {
        DebugMessage(DTWarning, c_playerControlObjectSource, __LINE__) << "QXV: object Id " << object->getId();
        dumpObjectIds(object->getFirstChild());
    }
}

} // namespace

// ---- template ----

IObjectTemplate* PlayerControlObjectTemplate::queryImplementation(uint32_t classId)
{
    return classId == c_classId ? this : BundleTemplate::queryImplementation(classId);
}

IObject* PlayerControlObjectTemplate::createObject() { return new PlayerControlObject(this); }

void PlayerControlObjectTemplate::setSoldierExitLocation(const Vec3& position, const Vec3& rotation)
{
    m_exitPosition = position;
    m_exitRotation = rotation;
}

void PlayerControlObjectTemplate::setSubmarineData(float usage, float fill, float damage, float periscopeMin,
                                                   float periscopeMax, float maxDepth, float maxDepthDamage)
{
    m_oxygenUsageRate = usage;
    m_oxygenFillRate = fill;
    m_oxygenDamageRate = damage;
    m_periscopeMinDepth = periscopeMin;
    m_periscopeMaxDepth = periscopeMax;
    m_maxDepth = maxDepth;
    m_maxDepthDamageRate = maxDepthDamage;
}

// The rotation comes from the template, while the place is a parameter, so that callers can try a
// raised or mirrored exit with the same facing.
Mat4 PlayerControlObjectTemplate::exitMatrix(const Vec3& position) const
{
    Mat4 m;
    m.setIdentity();
    m.setRotationYawPitchRoll(m_exitRotation);
    m.setRow(3, position);
    return m;
}

bool PlayerControlObjectTemplate::save(IStream* stream)
{
    if (!BundleTemplate::save(stream))
        return false;
    std::string text;
    LineWriter line(text);
    if (m_pcoId != -1)
        line.number("ObjectTemplate.setPcoId", m_pcoId);
    for (int32_t id : m_pcoPosIds)
        line.number("ObjectTemplate.addPcoPosId", id);
    if (m_artPos)
        line.flag("ObjectTemplate.artPos");
    if (m_subPos)
        line.flag("ObjectTemplate.subPos");
    if (m_sonarPos)
        line.flag("ObjectTemplate.sonarPos");
    // Position and rotation share one line, six numbers in the parameter order of
    // setSoldierExitLocation.
    std::string exit;
    ConsoleType<Vec3>::format(exit, m_exitPosition);
    exit += ' ';
    ConsoleType<Vec3>::format(exit, m_exitRotation);
    line.text("ObjectTemplate.setSoldierExitLocation", exit);
    line.number("ObjectTemplate.GUIIndex", m_guiIndex);
    line.value("ObjectTemplate.setVehicleCategory", m_vehicleCategory);
    // A new template's type has no name: its line would not load again.
    if (m_vehicleType != VTUnknown)
        line.value("ObjectTemplate.setVehicleType", m_vehicleType);
    // The maximum depth decides for the whole group: at -1 none of the seven values is written,
    // otherwise all of them are, in the parameter order of setSubmarineData.
    if (m_maxDepth != -1.0f) {
        std::string values;
        for (float v : {m_oxygenUsageRate, m_oxygenFillRate, m_oxygenDamageRate, m_periscopeMinDepth,
                        m_periscopeMaxDepth, m_maxDepth, m_maxDepthDamageRate}) {
            if (!values.empty())
                values += ' ';
            formatConsoleFloat(values, v);
        }
        line.text("rem ***", values);
        line.text("ObjectTemplate.submarineData", values);
    }
    line.boolean("ObjectTemplate.disableSpawnPointsOnEnter", m_disableSpawnPointsOnEnter);
    if (m_destroyOnExit)
        line.flag("ObjectTemplate.DestroyOnExit");
    if (m_cameraDelayTime > 0.0f)
        line.number("ObjectTemplate.cameraDelayTime", m_cameraDelayTime);
    if (m_cameraDelayDistance != 0.0f)
        line.number("ObjectTemplate.cameraDelayDistance", m_cameraDelayDistance);
    if (m_vehicleCameraShake != -1)
        line.number("ObjectTemplate.vehicleCameraShake", static_cast<int32_t>(m_vehicleCameraShake));
    if (m_vehicleFov != 0.0f)
        line.number("ObjectTemplate.vehicleFov", m_vehicleFov);
    if (m_forwardMod > 0.0f)
        line.number("ObjectTemplate.forwardMod", m_forwardMod);
    return writeBlock(stream, text);
}

// ---- construction ----

PlayerControlObject::PlayerControlObject(PlayerControlObjectTemplate* objectTemplate) : Bundle(objectTemplate)
{
    // May still be -1, which means unnumbered; the root's init then gives the position a free id.
    m_pcoId = objectTemplate->m_pcoId;
    m_altExitPosition = objectTemplate->m_altSoldierExitPosition;
    // Oxygen runs from 0 (empty) to 1 (full).
    if (objectTemplate->isSubmarine())
        m_oxygen = 1.0f;
    setFlags(OFInUpdateList | OFUpdate, 0);
}

PlayerControlObject::~PlayerControlObject() = default;

IBase* PlayerControlObject::queryInterface(uint32_t iid)
{
    if (iid == IPlayerControlObject::c_iid)
        return static_cast<IPlayerControlObject*>(this);
    return Bundle::queryInterface(iid);
}

// ---- init ----

void PlayerControlObject::init()
{
    Bundle::init();
    // Only the root walks the whole vehicle. The numbering has to come first: collectCameras
    // matches a camera to its position by id and m_positions is keyed by id, so positions still at
    // -1 would be taken for one another.
    if (m_parent == nullptr) {
        numberPositions();
        breadthFirst(this, [this](IObject* object) {
            if (PlayerControlObject* position = asVehiclePosition(object))
                collectCameras(position);
        });
        // The map and the watch's ids are emptied together. An id left over from the old map could
        // make a later death erase an entry of the new one.
        m_positions.clear();
        m_partsWatch.forgetPositions();
        breadthFirst(this, [this](IObject* object) {
            // The first position with an id keeps the entry. A second one with the same id is not
            // noted with the watch either, so its death leaves the entry of the first in place.
            if (IPlayerControlObject* position = asPosition(object))
                if (m_positions.emplace(position->getPcoId(), position).second)
                    m_partsWatch.notePosition(object->getId(), position->getPcoId());
        });
        collectSpawnPoints();
    }
    collectWeapons();
    collectControlledParts();
    m_partsWatch.watch();
    initAiObject();
    if (IObjectManager* objects = objectManager)
        objects->addControllableObject(this);
}

// Works in two passes, so that ids given by templates are all known before a free one is handed
// out. Positions with the ids -1, 0, -1, 2 in walk order end up as 1, 0, 3, 2: the first gap after
// 0 is 1, and the next after 2 is 3.
void PlayerControlObject::numberPositions()
{
    std::vector<IPlayerControlObject*> visiting;
    std::map<int32_t, IPlayerControlObject*> taken;
    breadthFirst(this, [&](IObject* object) {
        if (IPlayerControlObject* position = asPosition(object)) {
            visiting.push_back(position);
            if (position->getPcoId() != -1)
                taken.emplace(position->getPcoId(), position);
        }
    });
    int32_t next = 0;
    for (IPlayerControlObject* position : visiting) {
        if (position->getPcoId() != -1)
            continue;
        while (taken.count(next) != 0)
            ++next;
        position->setPcoId(next);
        taken.emplace(next, position);
    }
}

// Called on the root, for one position at a time: it walks the whole vehicle and keeps the cameras
// whose nearest position above has this position's id. A camera under a nested position therefore
// goes to the nested one and not to the outer one as well.
void PlayerControlObject::collectCameras(PlayerControlObject* position)
{
    CameraList& cameras = position->m_cameras;
    cameras.clear();
    breadthFirst(this, [&](IObject* object) {
        auto* camera = static_cast<ICamera*>(object->queryInterface(ICamera::c_iid));
        if (camera == nullptr)
            return;
        IPlayerControlObject* owner = asPosition(object->getParent());
        for (IObject* o = object->getParent(); owner == nullptr && o != nullptr; o = o->getParent())
            owner = asPosition(o);
        if (owner == nullptr || owner->getPcoId() != position->getPcoId())
            return;
        // Keeps the list sorted by camera id: 2 added to 1 and 4 goes in before 4. Equal ids stay
        // in walk order, since only a larger id stops the search.
        auto larger = std::find_if(cameras.begin(), cameras.end(), [camera](ICamera* other) {
            return other->getCameraId() > camera->getCameraId();
        });
        cameras.insert(larger, camera);
    });
    position->m_cameraIndex = 0;
}

void PlayerControlObject::collectSpawnPoints()
{
    m_spawnPoints.clear();
    breadthFirst(this, [this](IObject* object) {
        if (object == this || !hasTemplateClass(object, c_templateClassGameSpawnPoint))
            return;
        if (getRootParent(object) != this)
            DebugMessage(DTError, c_playerControlObjectSource, __LINE__) << " fel";
        m_spawnPoints.push_back(object);
    });
}

void PlayerControlObject::collectWeapons()
{
    m_weapons.clear();
    ownDescendants(this, [this](IObject* object) {
        if (!isWeaponClass(templateClassOf(object)))
            return true;
        // This order is the index that getWeapon takes. When a weapon dies, the watch erases it
        // and those behind it move down by one, so an index must not be kept for long.
        m_weapons.push_back(object);
        return false;
    });
}

void PlayerControlObject::collectControlledParts()
{
    m_controlledParts.clear();
    m_controlledPartIds.clear();
    // A position that is itself of a controlled class lists itself and nothing below it.
    // handlePlayerInput skips that entry, as it would otherwise call itself without end.
    if (isControlledPartClass(templateClassOf(this))) {
        m_controlledParts.push_back(this);
    } else {
        std::deque<IObject*> pending;
        for (IObject* child = getFirstChild(); child != nullptr; child = child->getNextSibling())
            pending.push_back(child);
        while (!pending.empty()) {
            IObject* object = pending.front();
            pending.pop_front();
            // Another position keeps its own parts: neither it nor anything below it is taken
            // here.
            if (asPosition(object) != nullptr)
                continue;
            if (isControlledPartClass(templateClassOf(object))) {
                m_controlledParts.push_back(object);
                // The walk stops at a controlled part. A camera under a rotational bundle, for
                // one, is not listed beside the bundle.
                continue;
            }
            for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
                pending.push_back(child);
        }
    }
    // The ids run parallel to the parts, index for index. Whatever adds or removes a part has to
    // change both lists, as addControlledPart and removeControlledPart do.
    for (const ObjectRef& part : m_controlledParts)
        m_controlledPartIds.push_back(static_cast<int32_t>(part.id()));
}

// ---- the interface's small operations ----

void PlayerControlObject::setPcoId(int32_t id)
{
    // The first id stays for good: one set by the template cannot be replaced through this call.
    if (m_pcoId == -1)
        m_pcoId = id;
}

void PlayerControlObject::selectCamera(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(m_cameras.size()))
        return;
    m_cameraIndex = index;
}

void PlayerControlObject::nextCamera()
{
    // A position without cameras has nothing to wrap around.
    if (m_cameras.empty())
        return;
    // The remainder wraps the last camera round to the first: with three cameras, index 2 goes to
    // (2 + 1) % 3 = 0.
    selectCamera((m_cameraIndex + 1) % static_cast<int32_t>(m_cameras.size()));
}

ICamera* PlayerControlObject::getCurrentCamera()
{
    // Without cameras even index 0 is out of range, so the result is null.
    if (m_cameraIndex < 0 || m_cameraIndex >= static_cast<int32_t>(m_cameras.size()))
        return nullptr;
    return *std::next(m_cameras.begin(), m_cameraIndex);
}

// In a vehicle of one of the tank types, a position other than the root hands control to the root
// for as long as nobody sits there. Once the root is occupied, or for other types, a position
// answers with itself. The type is read from this position's own template, not from the root's.
IPlayerControlObject* PlayerControlObject::getControllingPosition()
{
    bool tank = std::find(std::begin(c_tankTypes), std::end(c_tankTypes), pcoTemplate()->m_vehicleType) !=
                std::end(c_tankTypes);
    IPlayerControlObject* root = asPosition(getRootParent(this));
    if (tank && root != nullptr && root != this && !root->isOccupied())
        return root;
    return this;
}

IObject* PlayerControlObject::getWeapon(int32_t index)
{
    if (index < 0 || index >= getWeaponCount()) {
        DebugMessage(DTError, c_playerControlObjectSource, __LINE__) << "getWeapon out of range, " << index << " size:" << getWeaponCount();
        return nullptr;
    }
    return m_weapons[static_cast<size_t>(index)];
}

// Called on the root for whichever position was entered, so the count covers the whole vehicle.
// The latest to enter sets the team.
void PlayerControlObject::addOccupant(int32_t team)
{
    ++m_occupantCount;
    m_vehicleTeam = team;
}

void PlayerControlObject::removeOccupant()
{
    --m_occupantCount;
    // A count below zero is pulled back to 0. At -1 the next occupant would bring it to 0 and not
    // to 1.
    if (m_occupantCount <= 0) {
        m_occupantCount = 0;
        // With the template's flag set an empty vehicle keeps its last team, and
        // findNearestEntryPoint goes on refusing it to other teams.
        if (!pcoTemplate()->m_dontClearTeamOnExit)
            m_vehicleTeam = 0;
    }
}

void PlayerControlObject::addControlledPart(IObject* part)
{
    // A part is listed once at most, so one call of handlePlayerInput reaches it once.
    if (part == nullptr || std::any_of(m_controlledParts.begin(), m_controlledParts.end(),
                                       [part](const ObjectRef& kept) { return kept.get() == part; }))
        return;
    m_controlledParts.push_back(part);
    m_controlledPartIds.push_back(static_cast<int32_t>(part->getId()));
}

void PlayerControlObject::removeControlledPart(IObject* part)
{
    auto found = std::find_if(m_controlledParts.begin(), m_controlledParts.end(),
                              [part](const ObjectRef& kept) { return part != nullptr && kept.get() == part; });
    if (found == m_controlledParts.end())
        return;
    // The id goes first: its index is worked out from the iterator, which erasing the part makes
    // invalid.
    m_controlledPartIds.erase(m_controlledPartIds.begin() + (found - m_controlledParts.begin()));
    m_controlledParts.erase(found);
}

// Sets the full time and restarts the countdown from it. A value of -1 switches the abandonment
// check off.
void PlayerControlObject::setAbandonTime(float seconds)
{
    m_abandonTime = seconds;
    m_abandonCountdown = seconds;
}

float PlayerControlObject::getDepth()
{
    IPhysicsNode* node = physicsNodeOf(this);
    return node != nullptr ? node->getDepthInWater() : 0.0f;
}

void PlayerControlObject::getPeriscopeDepths(float& minimum, float& maximum)
{
    minimum = pcoTemplate()->m_periscopeMinDepth;
    maximum = pcoTemplate()->m_periscopeMaxDepth;
}

PositionMap& PlayerControlObject::getPositions()
{
    // Every position answers with the vehicle's map, which the root keeps.
    PlayerControlObject* root = rootPosition();
    return root != nullptr ? root->m_positions : m_positions;
}

PlayerControlObject* PlayerControlObject::rootPosition() { return asVehiclePosition(getRootParent(this)); }

// ---- entering and leaving ----

void PlayerControlObject::markHumanOccupant(bool present)
{
    // A switched level of detail (an interior) shows while a human sits inside.
    if (auto* holder = queryInterfaceAs<ILodObject>(findSwitchedLod(this)))
        if (ILodSelector* selector = holder->getLodSelector())
            selector->setCompareValue(present ? 1.0f : 0.0f);
    // The sonar is updated only while a human sits here. setFlags takes the bits to set first and
    // the bits to clear second, so the two arguments are opposites.
    if (IObject* sonar = findChildByTemplateType(this, SonarObjectTemplate::c_classId, PlayerControlObjectTemplate::c_classId))
        sonar->setFlags(present ? uint32_t(OFInUpdateList) : 0u, present ? 0u : uint32_t(OFInUpdateList));
}

// The points belong to the root, but the decision is made by the template of the position that is
// entered or left. A position without m_disableSpawnPointsOnEnter leaves the vehicle's spawn
// points as they are.
void PlayerControlObject::setSpawnPointsActive(bool on)
{
    PlayerControlObject* root = rootPosition();
    if (root == nullptr || !pcoTemplate()->m_disableSpawnPointsOnEnter)
        return;
    for (const ObjectRef& point : root->m_spawnPoints)
        if (auto* spawnPoint = point.as<ISpawnPoint>())
            spawnPoint->setSpawnEnabled(on);
}

void PlayerControlObject::resetFloatingBundles()
{
    if (!pcoTemplate()->m_subPos || getGameServer() == nullptr)
        return;
    breadthFirst(getRootParent(this), [](IObject* object) {
        if (auto* bundle = dynamic_cast<FloatingBundle*>(object))
            bundle->resetDive();
    });
}

void PlayerControlObject::enter(IPlayer* player, int32_t force)
{
    // A non-zero force gets past the occupied mark. exit() relies on that when it puts the player
    // back into the soldier's own position.
    if (player == nullptr || (m_occupied && force == 0))
        return;
    m_player = RefPtr<IPlayer>::share(player);
    // Has to be read before setVehicle below makes this position the player's vehicle: until then
    // it is the soldier he comes from, whom exit() needs to put him back.
    m_soldier = RefPtr<IObject>::share(player->getVehicle());
    IObject* soldier = m_soldier.get();
    const PlayerControlObjectTemplate& t = *pcoTemplate();
    IObject* root = getRootParent(this);
    // Replaces the velocity rather than adding to it: with an m_forwardMod of 20 and an unscaled
    // matrix the body moves at 20 along the root's third axis, whatever it did before.
    if (t.m_forwardMod > 0.0f)
        if (IPhysicsNode* node = physicsNodeOf(this))
            node->setVelocity(root->getAbsoluteMatrix().getRow(2) * t.m_forwardMod);
    // There are two ways to sit. A seat object takes the player over; without one the soldier
    // becomes a direct child and is flagged OFRemoved. exit() makes the same choice, so that each
    // way is undone by its counterpart.
    auto* seat = dynamic_cast<SeatObject*>(findChildByTemplateType(this, SeatObjectTemplate::c_classId, t.c_classId));
    if (seat != nullptr) {
        seat->seatPlayer(player);
    } else if (soldier != nullptr) {
        addChild(soldier);
        if (auto* tw = dynamic_cast<TWSoldier*>(soldier))
            tw->sitInVehicle(0, std::string(), std::string());
        soldier->setFlags(OFRemoved, 0);
    }
    DebugMessage(DTDebug, c_playerControlObjectSource, __LINE__) << "Enter PCO just before lodObj" << getName();
    if (!isAiPlayer(player))
        markHumanOccupant(true);
    if (!player->setVehicle(this, m_pcoId)) {
        m_player.reset();
        return;
    }
    // Set once the player has accepted the vehicle. The root's occupant count below is raised
    // after this point too, so a refused entry is not counted.
    m_occupied = true;
    // The soldier's whole hierarchy stops being dynamic while he rides; exit() sets the flag
    // again.
    if (soldier != nullptr)
        setFlagsRecursive(soldier, 0, OFDynamic);
    if (IPhysicsNode* node = physicsNodeOf(root))
        node->wakeUp();
    tellAiSide(root, playerTeam(player));
    tellAiSide(soldier, playerTeam(player));
    if (PlayerControlObject* rootPco = rootPosition())
        rootPco->addOccupant(playerTeam(player));
    else
        DebugMessage(DTError, c_playerControlObjectSource, __LINE__) << "QXV: rootObject is not a pco!!!";
    setSpawnPointsActive(false);
    for (IObject* weapon : m_weapons)
        if (auto* arms = dynamic_cast<FireArms*>(weapon))
            arms->setSpawnSuppressed(false);
}

Mat4 PlayerControlObject::inVehicleFrame(const Mat4& local)
{
    Mat4 world;
    // Local comes first and the vehicle second, as the translation sits in row 3. The other way
    // round the exit offset would not turn with the vehicle.
    world.setProduct(local, getAbsoluteMatrix());
    return world;
}

bool PlayerControlObject::exitPlaceIsFree(const Vec3& location)
{
    // Aims half a unit above the exit, along the vehicle's own up axis: an exit at (2, 0, 0) is
    // tested at (2, 0.5, 0). The segment starts at this position, so something standing between
    // the vehicle and the exit blocks it as well.
    Mat4 exit = inVehicleFrame(pcoTemplate()->exitMatrix(location + Vec3(0.0f, 0.5f, 0.0f)));
    Vec3 from = getAbsolutePosition();
    Vec3 to = exit.getTranslation();
    if (objectManager == nullptr)
        return true;
    ObjectList along;
    objectManager->getObjectsAlongSegment(from, to - from, along, nullptr, false);
    IObject* root = getRootParent(this);
    for (IObject* object : along) {
        // Three kinds of object do not block: those that cannot collide, parts of this same
        // vehicle, which the segment starts inside, and soldiers. The first other one settles the
        // answer.
        if ((object->getFlags() & OFCollidable) == 0 || getRootParent(object) == root ||
            hasTemplateClass(object, c_templateClassSoldier))
            continue;
        return false;
    }
    return true;
}

bool PlayerControlObject::canExit()
{
    const PlayerControlObjectTemplate& t = *pcoTemplate();
    if (t.m_subPos) {
        Mat4 exit = inVehicleFrame(t.exitMatrix(t.m_exitPosition + Vec3(0.0f, 0.5f, 0.0f)));
        Vec3 point = exit.getTranslation();
        // A submarine position cannot be left while the water stands above the raised exit point.
        // In an upright vehicle with water at 10, an exit at 9.6 is tested as 10.1 and allowed,
        // while one at 9.4 is tested as 9.9 and refused.
        if (geom::terrainBase != nullptr && geom::terrainBase->getWaterLevel(point.x, point.z) > point.y)
            return false;
    }
    if (!t.m_hasRestrictedExit || exitPlaceIsFree(t.m_exitPosition))
        return true;
    Vec3 mirrored(-t.m_exitPosition.x, t.m_exitPosition.y, t.m_exitPosition.z);
    // An alternative of all zeros counts as not given and is replaced by the exit mirrored across
    // the vehicle's length: (2, 0, 1) becomes (-2, 0, 1).
    if (m_altExitPosition == Vec3()) {
        DebugMessage(DTWarning, c_playerControlObjectSource, __LINE__) << "Has no alt pos";
        m_altExitPosition = mirrored;
    }
    if (!exitPlaceIsFree(mirrored))
        return false;
    // More than a query: this choice is kept for the next exit(), which uses the alternative place
    // and then clears it. An exit() without canExit() before it has nothing to tell it that the
    // normal side is blocked.
    m_useAltExit = true;
    return true;
}

void PlayerControlObject::exit(int32_t keepPlayer)
{
    // Held in locals, because the members are reset further down while the player and the soldier
    // are still being worked on.
    RefPtr<IPlayer> player = m_player;
    RefPtr<IObject> soldierHold = m_soldier;
    IObject* soldier = soldierHold.get();
    auto* ownPosition = soldier != nullptr ? asPosition(soldier) : nullptr;
    // The player goes back to his soldier before anything is taken apart. A soldier who is no
    // position himself is entered as id 0.
    if (player && soldier != nullptr)
        player->setVehicle(soldier, ownPosition != nullptr ? ownPosition->getPcoId() : 0);
    const PlayerControlObjectTemplate& t = *pcoTemplate();
    auto* seat = dynamic_cast<SeatObject*>(findChildByTemplateType(this, SeatObjectTemplate::c_classId, t.c_classId));
    if (seat != nullptr) {
        // A soldier who is no longer a child of this position is left where he is; the parent test
        // below guards that for vehicles without a seat.
        seat->releaseSoldier();
    } else if (soldier != nullptr && soldier->getParent() == this) {
        removeChild(soldier);
        soldier->setFlags(0, OFRemoved);
    }
    if (!isAiPlayer(player.get()))
        markHumanOccupant(false);
    Vec3 location = t.m_hasRestrictedExit && m_useAltExit ? m_altExitPosition : t.m_exitPosition;
    m_useAltExit = false;
    Mat4 exitWorld = inVehicleFrame(t.exitMatrix(location));
    if (soldier != nullptr) {
        // Done after he has left the seat or the parent, so that the exit place is his own world
        // position. He becomes dynamic only once he stands there.
        soldier->setAbsoluteMatrix(exitWorld);
        setFlagsRecursive(soldier, OFDynamic, 0);
        if (IPhysicsNode* node = physicsNodeOf(soldier))
            node->wakeUp();
    }
    if (PlayerControlObject* root = rootPosition())
        root->removeOccupant();
    if (player) {
        m_lastPlayerId = player->getId();
        IGame* game = getCurrentGame();
        m_lastExitTime = game != nullptr ? game->getGameTime() : 0.0;
        // The soldier is a position of his own, and the player now occupies that one. The second
        // test keeps a position from entering itself.
        if (ownPosition != nullptr && ownPosition != this)
            ownPosition->enter(player.get(), 1);
    }
    if (keepPlayer == 0)
        m_player.reset();
    // Restarts the armor's peak height at the exit, so that a height from before or during the
    // ride does not stay on record.
    if (soldier != nullptr)
        if (auto* armor = static_cast<IArmor*>(soldier->getComponent(c_iidArmor, c_iidArmor)))
            armor->setPeakHeight(exitWorld.getTranslation().y);
    // With keepPlayer set the position keeps both its player and the occupied mark, so the next
    // enter() needs force.
    m_occupied = keepPlayer != 0;
    m_soldier.reset();
    setSpawnPointsActive(true);
    resetFloatingBundles();
    // Comes last: with the crew out and the occupied mark gone, the destroyed event finds nobody
    // left to eject.
    if (t.m_destroyOnExit && getGameServer() != nullptr)
        damageThroughServer(this, c_destroyingDamage);
}

// Parts the player from the position without moving the soldier: no exit place is used, and he
// stays in the seat or under this parent. The soldier's own position lets go of the player too.
// Use exit() where he should step out.
IObject* PlayerControlObject::releasePlayer()
{
    if (!isAiPlayer(m_player.get()))
        markHumanOccupant(false);
    if (auto* soldierPosition = asPosition(m_soldier.get()))
        soldierPosition->releasePlayer();
    if (m_player) {
        m_lastPlayerId = m_player->getId();
        IGame* game = getCurrentGame();
        m_lastExitTime = game != nullptr ? game->getGameTime() : 0.0;
    }
    m_player.reset();
    if (PlayerControlObject* root = rootPosition())
        root->removeOccupant();
    m_occupied = false;
    setSpawnPointsActive(true);
    resetFloatingBundles();
    // The soldier stays recorded: the caller decides what becomes of it.
    return m_soldier.get();
}

// ---- periodic check ----

void PlayerControlObject::updateInGroup(float dt, uint32_t updateFlags)
{
    if (m_parent == nullptr) {
        m_checkTime += dt;
        if (m_checkTime >= c_checkPeriod) {
            // The time that really passed is handed on, not the period, so that rates per second
            // hold at any frame time. Were the period 1, frames of 0.3 would run the check with
            // 1.2.
            float elapsed = m_checkTime;
            m_checkTime = 0.0f;
            runPeriodicCheck(elapsed);
        }
    }
    Bundle::updateInGroup(dt, updateFlags);
}

void PlayerControlObject::runPeriodicCheck(float elapsed)
{
    if (getGameServer() != nullptr) {
        if (m_abandonCountdown != -1.0f)
            checkAbandonment(elapsed);
        checkPlayableArea(elapsed);
    }
    // Stands outside the server test, so the oxygen also changes where there is no game server.
    if (pcoTemplate()->isSubmarine() && physicsNodeOf(this) != nullptr)
        checkSubmarine(elapsed);
}

// Three things keep a vehicle: being near its spawner, a living player on foot inside its bounding
// radius, or an occupied position. The last looks in m_positions, which init fills at the root,
// where this check runs.
bool PlayerControlObject::isKeptFromAbandonment()
{
    if (objectManager != nullptr && m_spawnerId != -1) {
        // Within its spawner's Distance a spawned vehicle is never abandoned.
        auto* spawner = dynamic_cast<ObjectSpawner*>(objectManager->getObjectById(static_cast<uint32_t>(m_spawnerId)));
        if (spawner != nullptr && (spawner->getAbsolutePosition() - getAbsolutePosition()).length() <
                                      spawner->spawnerTemplate()->m_distance)
            return true;
    }
    const Vec3& own = getAbsolutePosition();
    float radius = getBoundingRadius();
    if (playerManager != nullptr)
        for (IPlayer* player : playerManager->getPlayers()) {
            IGamePlayer* gamePlayer = asGamePlayer(player);
            // A player on foot has a soldier as his vehicle. One who sits in something else does
            // not count, however near he is.
            IObject* vehicle = player->getVehicle();
            if (gamePlayer == nullptr || !gamePlayer->isAlive() || !hasTemplateClass(vehicle, c_templateClassSoldier))
                continue;
            if ((vehicle->getAbsolutePosition() - own).lengthSquared() < radius * radius)
                return true;
        }
    for (auto& [id, position] : m_positions)
        if (position->isOccupied())
            return true;
    return false;
}

// A kept vehicle starts over with the full time. With a time of 10 and checks one second apart,
// the tenth check in a row brings the countdown to 0 and does the first damage; each later one
// adds damage equal to the seconds passed, until someone returns.
void PlayerControlObject::checkAbandonment(float elapsed)
{
    if (isKeptFromAbandonment()) {
        m_abandonCountdown = m_abandonTime;
        return;
    }
    // Stopping at 0 matters twice: the comparison below looks for exactly 0, and a countdown that
    // fell to -1 would read as switched off.
    m_abandonCountdown = std::max(0.0f, m_abandonCountdown - elapsed);
    if (m_abandonCountdown == 0.0f)
        damageThroughServer(this, elapsed);
}

void PlayerControlObject::checkPlayableArea(float elapsed)
{
    IGame* game = getCurrentGame();
    CombatArea area;
    // An active combat area takes precedence over the terrain's size. With neither there is no
    // border to check.
    if (game != nullptr && game->getUseActiveCombatArea()) {
        area = game->getActiveCombatArea();
    } else if (geom::terrainBase != nullptr) {
        area.width = geom::terrainBase->getSizeX();
        area.depth = geom::terrainBase->getSizeZ();
    } else {
        return;
    }
    const Vec3& p = getAbsolutePosition();
    float damage = pcoTemplate()->m_damageForBeingOutSideWorld * elapsed;
    // Height plays no part, and the border itself is inside: with minX 100 and width 50, x = 150
    // is allowed and 151 is not.
    bool outside = p.x < area.minX || p.z < area.minZ || p.x > area.minX + area.width || p.z > area.minZ + area.depth;
    if (outside) {
        damageThroughServer(this, damage);
        return;
    }
    // Inside the area, ground of the server's damaging material hurts at the same rate. The return
    // above keeps a vehicle from paying for both in one check.
    IGameServer* server = getGameServer();
    if (server != nullptr && geom::terrainBase != nullptr &&
        geom::terrainBase->getMaterial(p.x, p.z) == static_cast<int32_t>(server->getMaterialToGiveDamage()))
        damageThroughServer(this, damage);
}

// Depth damage and oxygen are separate: a boat below its maximum depth is damaged even with full
// oxygen. The oxygen turns on the periscope's maximum depth: at or above it the supply fills,
// below it the supply drains.
void PlayerControlObject::checkSubmarine(float elapsed)
{
    const PlayerControlObjectTemplate& t = *pcoTemplate();
    float depth = getDepth();
    if (depth > t.m_maxDepth)
        damageThroughServer(this, t.m_maxDepthDamageRate * elapsed);
    if (depth <= t.m_periscopeMaxDepth) {
        m_oxygen = std::min(1.0f, m_oxygen + t.m_oxygenFillRate * elapsed);
        return;
    }
    // With a usage rate of 0.1 a full supply lasts ten seconds under water.
    m_oxygen -= t.m_oxygenUsageRate * elapsed;
    if (m_oxygen >= 0.0f)
        return;
    // Held at 0, so that filling starts at once when the boat comes up and does not first have to
    // make up a debt. Until then each check hurts every soldier found anywhere in the vehicle's
    // hierarchy.
    m_oxygen = 0.0f;
    breadthFirst(this, [&](IObject* object) {
        if (hasTemplateClass(object, c_templateClassSoldier))
            damageThroughServer(object, t.m_oxygenDamageRate * elapsed);
    });
}

// ---- input, events, collisions ----

void PlayerControlObject::handlePlayerInput(IPlayer* player, const io::PlayerInput* input, float dt)
{
    // The soldier gets his input first, even in a destroyed vehicle; weapons and parts are cut off
    // by the test that follows.
    if (IObject* soldier = m_soldier.get())
        soldier->handlePlayerInput(player, input, dt);
    if (isDestroyed())
        return;
    for (IObject* weapon : m_weapons)
        if (auto* arms = dynamic_cast<FireArms*>(weapon))
            arms->updateDeviation();
    for (const ObjectRef& kept : m_controlledParts)
        if (IObject* part = kept.get(); part != nullptr && part != this)
            part->handlePlayerInput(player, input, dt);
}

void PlayerControlObject::handleEvent(int32_t type, const void* data)
{
    // Only the player events carry a player; others carry data of their own.
    bool playerEvent = type >= c_eventPlayerEntered && type <= c_eventStop;
    auto* player = playerEvent ? static_cast<IPlayer*>(const_cast<void*>(data)) : nullptr;
    IGame* game = getCurrentGame();
    // Runs before the crew is ejected, while m_player is still set. The flag tells the game
    // whether the player sits in this very position or has another vehicle by now.
    if (type == c_eventDestroyed && m_player && game != nullptr && m_player->getVehicle() != nullptr)
        game->killPlayerInVehicle(m_player.get(), m_player->getVehicle() == this);
    // A player event about someone who sits in a position with another id ends here and does not
    // reach the base class.
    if (player != nullptr && type != c_eventDestroyed) {
        IPlayerControlObject* occupied = asPosition(player->getVehicle());
        if (occupied != nullptr && occupied->getPcoId() != m_pcoId)
            return;
    }
    if (type == c_eventDestroyed && getGameServer() != nullptr && m_occupied) {
        // The game's damage rules still look for the crew in this vehicle
        // after the armor's event: the crew leaves at the end of the tick.
        if (objectManager != nullptr)
            objectManager->postMessage(this, c_messageEjectCrew, 0.0f);
        else
            ejectDestroyedCrew();
    }
    // The message posted above comes back as an event type and goes no further than this.
    if (type == c_messageEjectCrew) {
        ejectDestroyedCrew();
        return;
    }
    Bundle::handleEvent(type, data);
}

// Gets the crew out of a destroyed position and then has the game remove the soldier's body.
void PlayerControlObject::ejectDestroyedCrew()
{
    // The crew may have left between the posting of the message and its arrival.
    if (!m_occupied)
        return;
    // Held across the exit, so that the game's removal finds it whole.
    RefPtr<IObject> soldier = m_soldier;
    if (m_player && m_player->getVehicle() == this) {
        exit(0);
    } else {
        // A player the game has killed meanwhile is elsewhere already.
        releasePlayer();
        // releasePlayer leaves the soldier where he sits, so the seat or the parent link is undone
        // here, as exit() would have done.
        auto* seat = dynamic_cast<SeatObject*>(
            findChildByTemplateType(this, SeatObjectTemplate::c_classId, PlayerControlObjectTemplate::c_classId));
        if (seat != nullptr)
            seat->releaseSoldier();
        else if (soldier && soldier->getParent() == this)
            removeChild(soldier.get());
        m_soldier.reset();
    }
    // The soldier has to be out of the hierarchy by now, so that he is removed on his own and not
    // as part of the vehicle.
    if (soldier)
        if (auto* removal = queryInterfaceAs<IObjectRemoval>(getCurrentGame()))
            removal->destroyObjects(soldier.get());
}

bool PlayerControlObject::handleCollision(IObject* other, const Vec3* velocity, const Vec3* normal,
                                          const Vec3* relativePosition, int32_t ownMaterial, int32_t otherMaterial)
{
    // Hitting this material ends the collision here in either case, but the destroying damage is
    // given only where there is a game server.
    if (otherMaterial == c_materialDestroysVehicle) {
        if (getGameServer() != nullptr)
            damageThroughServer(this, c_destroyingDamage);
        return true;
    }
    // The obstacle is told through event 0 and the base class does not handle the hit.
    if (hasTemplateClass(other, c_templateClassObstacle)) {
        other->handleEvent(0, nullptr);
        return true;
    }
    return Bundle::handleCollision(other, velocity, normal, relativePosition, ownMaterial, otherMaterial);
}

// ---- leaving the world ----

void PlayerControlObject::removeFromWorld()
{
    // Takes back the registration made in init.
    if (objectManager != nullptr)
        objectManager->removeControllableObject(this);
    Bundle::removeFromWorld();
}

void PlayerControlObject::destroy()
{
    // A position numbered 0 that has a parent may be sitting inside another one. The nearest
    // position above is emptied first, and before Bundle::destroy, while the parents can still be
    // followed upwards.
    if (m_pcoId == 0 && m_parent != nullptr) {
        IPlayerControlObject* above = nullptr;
        for (IObject* o = m_parent; above == nullptr && o != nullptr; o = o->getParent())
            above = asPosition(o);
        if (above != nullptr && above->isOccupied())
            above->exit(0);
    }
    Bundle::destroy();
}

// The root takes the base class's networkable. A position below it gets one of its own, provided
// its template names networkable info; a failure is logged and the position goes on without.
void PlayerControlObject::createNetworkable()
{
    if (m_parent == nullptr) {
        Bundle::createNetworkable();
        return;
    }
    if (getTemplate()->getNetworkableInfo().empty())
        return;
    if (!world::createNetworkable(this, PlayerControlObjectNetworkable::c_classId))
        DebugMessage(DTDebug, c_playerControlObjectSource, __LINE__) << "Failed to create PlayerControlObjectNetworkable";
}

void PlayerControlObject::debugDump() { dumpObjectIds(this); }

// ---- choosing a position ----

IPlayerControlObject* findNearestEntryPoint(const Vec3& position, int32_t team, float radius, int32_t mode,
                                            IPlayerControlObject** outOccupied)
{
    // Mode 0 accepts entry points within the search radius, mode 1 within each entry point's own
    // radius; another mode finds nothing. No result is given while the object editor is active.
    if (isObjectEditorActive() || objectManager == nullptr)
        return nullptr;
    ObjectList found;
    objectManager->getObjectsInSphere(position, radius, found, nullptr);
    IPlayerControlObject* best = nullptr;
    IObject* bestEntry = nullptr;
    float bestDistance = c_noBest;
    float nearestOccupied = c_noBest;
    for (IObject* entry : found) {
        if (!hasTemplateClass(entry, EntryPointTemplate::c_classId) || armorDestroyed(entry))
            continue;
        auto* target = static_cast<IPlayerControlObject*>(findPlayerControlObject(entry));
        if (target == nullptr)
            continue;
        float distance = (entry->getAbsolutePosition() - position).length();
        float entryRadius = entryRadiusOf(entry);
        // An occupied position is never the result. The nearest one is reported through
        // outOccupied, which stays untouched when there is none, so the caller has to set it
        // beforehand.
        if (target->isOccupied()) {
            bool inRange = mode == 0 || (mode == 1 && distance < entryRadius);
            if (outOccupied != nullptr && inRange && distance < nearestOccupied) {
                nearestOccupied = distance;
                *outOccupied = target;
            }
            continue;
        }
        // Hundredths: two entry points a few millimetres apart count as equally near.
        float truncated = static_cast<float>(static_cast<int32_t>(distance * 100.0f)) * 0.01f;
        // Distances of 1.238 and 1.231 both count as 1.23 here and go to the tie rule below.
        bool qualifies = (mode == 0 && truncated < radius) || (mode == 1 && truncated < entryRadius);
        if (!qualifies || truncated > bestDistance)
            continue;
        // In a tie the parity of the template id decides: a best entry with an odd id stays, one
        // with an even id gives way to the later find.
        if (truncated == bestDistance && bestEntry != nullptr &&
            (bestEntry->getTemplate()->getId() & 1) != 0)
            continue;
        // The team is tested before the best is replaced, so a nearer vehicle of another team does
        // not hide a usable one farther off.
        int32_t vehicleTeam = vehicleTeamOf(entry);
        if (vehicleTeam != 0 && vehicleTeam != team)
            continue;
        best = target;
        bestEntry = entry;
        bestDistance = truncated;
    }
    return best;
}

IPlayerControlObject* canEnterPosition(IObject* object, const Vec3& position, float radius, bool useEntryRadius)
{
    if (isObjectEditorActive() || object == nullptr)
        return nullptr;
    auto* target = static_cast<IPlayerControlObject*>(findPlayerControlObject(object));
    if (target == nullptr || target->isOccupied() || armorDestroyed(object))
        return nullptr;
    // The position interface is not itself an object, so the way to the object leads through
    // queryInterface.
    auto* targetObject = static_cast<IObject*>(static_cast<IBase*>(target)->queryInterface(c_iidObject));
    IObject* entry = findChildByTemplateType(targetObject, EntryPointTemplate::c_classId,
                                             PlayerControlObjectTemplate::c_classId);
    // A position without an entry point cannot be entered, however near the player is.
    if (entry == nullptr)
        return nullptr;
    if (useEntryRadius)
        radius = entryRadiusOf(entry);
    // Compares squares, which saves the root, and includes the edge: with radius 3 a distance of
    // exactly 3 gives 9 <= 9 and is accepted. The distance is taken to the object passed in, not
    // to the entry point found below its position.
    return (position - object->getAbsolutePosition()).lengthSquared() <= radius * radius ? target : nullptr;
}

// Whatever is not a vehicle position can be left at any time. For one that is, canExit() may also
// record the alternative side for the exit that follows.
bool canExitVehicle(IObject* object)
{
    PlayerControlObject* position = asVehiclePosition(object);
    return position == nullptr || position->canExit();
}

} // namespace tovi::kov2::world

namespace tovi::kov2::world {

float exitSpeedModOf(IObject* object)
{
    constexpr float c_otherVehicles = 0.7f;
    PlayerControlObject* position = asVehiclePosition(object);
    return position != nullptr ? position->pcoTemplate()->m_exitSpeedMod : c_otherVehicles;
}

// Has to run before other code asks for these services through the table, which holds plain
// function pointers.
void installVehicleServices()
{
    VehicleServices& services = vehicleServices();
    services.findNearestEntryPoint = &findNearestEntryPoint;
    services.canExit = &canExitVehicle;
    services.exitSpeedMod = &exitSpeedModOf;
}

} // namespace tovi::kov2::world
