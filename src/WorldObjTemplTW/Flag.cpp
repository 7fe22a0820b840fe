/*
 * Runs capture the flag on the server as two cooperating objects. A FlagBase creates its Flag and,
 * while that flag is at home, looks for team mates bringing in another flag and then for an enemy
 * to take its own. Once the flag is away the base waits and the Flag's own update takes over: it
 * follows its carrier, or lies on the ground until a touch or the countdown moves it. The base's
 * at-home mark decides which of the two acts. They find each other by object id, and takes and
 * drops pass through gamePickUpFlag and gameDropFlag, which report them before the flag changes.
 */
#include "WorldObjTemplTW/Flag.h"

#include <algorithm>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/EventLogger.h"
#include "TWGame/GameApplication.h"
#include "TWSpawnSystem/SpawnServices.h"
#include "WorldObjTemplTW/GameObjectServices.h"

namespace tovi::kov2::world {

namespace {

const char* const c_flagSource = "WorldObjTemplTW\\Flag";
constexpr float c_radiansToDegrees = 57.29578f;
// A lying flag rests this far above the ground.
constexpr float c_lyingHeight = 1.5f;
// Update flag bit 4: the tick is a replay, nothing of the game changes.
constexpr uint32_t c_skipUpdateFlag = 0x4;

std::vector<Flag*>& allFlags()
{
    // Function-local, so the list exists by the time the first flag is added. It owns nothing: a
    // flag's constructor adds the pointer and its destructor takes it out.
    static std::vector<Flag*> flags;
    return flags;
}

IPlayer* playerWithId(int32_t id) { return playerManager != nullptr && id != -1 ? playerManager->getPlayerById(id) : nullptr; }

void logFlagEvent(const char* name, IPlayer* player)
{
    tw::IGameApplication* app = tw::getGameApplication();
    tw::EventLogger* log = app != nullptr ? app->getEventLogger() : nullptr;
    if (log == nullptr || !log->isOpen())
        return;
    log->beginEvent(name, player);
    log->endEvent();
}

// The nearest living player within the radius of the position whose team is
// (own) or is not (!own) the team; ties keep the first.
const LivingPlayer* nearestPlayer(const std::vector<LivingPlayer>& players, const Vec3& position, float radius,
                                  int32_t team, bool own)
{
    // Points into the caller's vector, so the result is good only while that vector lives
    // unchanged.
    const LivingPlayer* best = nullptr;
    float bestDistance = radius;
    for (const LivingPlayer& p : players) {
        if ((p.team == team) != own)
            continue;
        const float d = distanceBetween(p.object->getAbsolutePosition(), position);
        // A player exactly on the radius counts, but a later one must be strictly closer to
        // replace him. With radius 2 and distances 2, 1.5 and 1.5, the first is accepted, the
        // second replaces him and the third is passed over.
        if (d <= bestDistance && (best == nullptr || d < bestDistance)) {
            best = &p;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

// ---- FlagTemplate ----

FlagTemplate::FlagTemplate() { setItemIndex(c_flagSlot); }

IObjectTemplate* FlagTemplate::queryImplementation(uint32_t classId)
{
    // createFlag asks with this class id to turn away a flagTemplate name that belongs to another
    // kind of template.
    return classId == c_classId ? this : ItemTemplate::queryImplementation(classId);
}

IObject* FlagTemplate::createObject() { return new Flag(this); }

// ---- Flag ----

Flag::Flag(FlagTemplate* objectTemplate) : Item(objectTemplate), m_returnCountdown(objectTemplate->m_timeToReSpawn)
{
    setFlags(OFInUpdateList | OFDynamic, 0);
    allFlags().push_back(this);
}

// Without this, carriedBy would read a destroyed flag.
Flag::~Flag() { std::erase(allFlags(), this); }

const std::vector<Flag*>& Flag::all() { return allFlags(); }

Flag* Flag::carriedBy(IPlayer* player)
{
    if (player == nullptr)
        return nullptr;
    for (Flag* flag : allFlags())
        if (flag->m_carrierId == player->getId())
            return flag;
    return nullptr;
}

void Flag::setBase(FlagBase* base) { m_baseId = base != nullptr ? static_cast<int32_t>(base->getId()) : -1; }

FlagBase* Flag::getBase() { return dynamic_cast<FlagBase*>(objectWithId(m_baseId)); }

void Flag::returnHome()
{
    // Without a base there is no place to go: the flag stays where it is and only the countdown
    // starts afresh.
    if (FlagBase* base = getBase())
        base->returnFlag();
    m_returnCountdown = flagTemplate()->m_timeToReSpawn;
}

int32_t Flag::pickUp(IPlayer* player, IObject* soldier)
{
    IGamePlayer* gamePlayer = asGamePlayer(player);
    // Refused before anything changes, so the flag keeps its carrier id and the base its at-home
    // mark.
    if (gamePlayer == nullptr || !gamePlayer->isAlive())
        return 0;
    const int32_t result = Item::pickUp(player, soldier);
    // The flag keeps its carrier itself, whether or not the soldier has a slot for it.
    m_carrierId = player->getId();
    m_returnCountdown = flagTemplate()->m_timeToReSpawn;
    // Clearing the mark ends the base's capture check and lets this flag's own update run past its
    // early return.
    if (FlagBase* base = getBase())
        base->setFlagAtHome(false);
    if (auto hook = gameObjectHooks().scoreEvent)
        hook(player, GSEFlagTheft);
    return result;
}

int32_t Flag::drop(IPlayer* player, IObject* soldier)
{
    const int32_t result = Item::drop(player, soldier);
    // Cleared for a capture and a loss alike; a stale id would make the next update treat the flag
    // as still carried.
    m_carrierId = -1;
    IGamePlayer* gamePlayer = asGamePlayer(player);
    // Being alive is all that tells a capture from a loss here, so a dying player's flag must be
    // dropped once isAlive has turned false.
    if (gamePlayer != nullptr && gamePlayer->isAlive()) {
        if (auto hook = gameObjectHooks().scoreEvent)
            hook(player, GSEFlagCapture);
        returnHome();
    } else {
        layDown(soldier);
    }
    return result;
}

void Flag::layDown(IObject* soldier)
{
    Vec3 at = soldier != nullptr ? soldier->getAbsolutePosition() : getAbsolutePosition();
    // Only x and z come from the soldier. One who dies at height 80 over terrain at 20 leaves the
    // flag at 21.5.
    at.y = terrainHeight(at.x, at.z) + c_lyingHeight;
    setAbsolutePosition(at);
    m_returnCountdown = flagTemplate()->m_timeToReSpawn;
}

void Flag::updateInGroup(float dt, uint32_t updateFlags)
{
    Item::updateInGroup(dt, updateFlags);
    if ((updateFlags & c_skipUpdateFlag) != 0 || !isGameServer())
        return;
    FlagBase* base = getBase();
    // While the flag is at home, FlagBase::captureAndTake handles the taking, so the flag must not
    // do it a second time.
    if (base != nullptr && base->isFlagAtHome())
        return;
    if (m_carrierId != -1) {
        m_returnCountdown = flagTemplate()->m_timeToReSpawn;
        IPlayer* carrier = playerWithId(m_carrierId);
        IObject* carried = carrier != nullptr ? carrier->getVehicle() : nullptr;
        if (carried == nullptr) {
            // A carrier who left the game drops the flag where it is.
            m_carrierId = -1;
            layDown(nullptr);
        } else if (getParent() == nullptr) {
            // A flag with no parent is moved to the carrier's object by hand on each tick.
            setAbsolutePosition(carried->getAbsolutePosition());
        }
        return;
    }
    m_returnCountdown -= dt;
    // Exactly zero still waits for another tick. The template's default time of -1 is below zero
    // from the start, so such a flag goes home on its first lying tick.
    if (m_returnCountdown < 0.0f) {
        returnHome();
        return;
    }
    const std::vector<LivingPlayer> players = livingPlayers();
    const Vec3 here = getAbsolutePosition();
    const float radius = flagTemplate()->m_radius;
    // The flag's own team is asked first, so a team mate within the radius returns it even when an
    // enemy stands closer.
    if (const LivingPlayer* own = nearestPlayer(players, here, radius, getItemTeam(), true)) {
        returnHome();
        if (auto hook = gameObjectHooks().scoreEvent)
            hook(own->player, GSEFlagReturn);
        return;
    }
    if (const LivingPlayer* enemy = nearestPlayer(players, here, radius, getItemTeam(), false))
        gamePickUpFlag(this, enemy->player, enemy->object);
}

// ---- FlagBaseTemplate ----

IObjectTemplate* FlagBaseTemplate::queryImplementation(uint32_t classId)
{
    return classId == c_classId ? this : SimpleObjectTemplate::queryImplementation(classId);
}

IObject* FlagBaseTemplate::createObject() { return new FlagBase(this); }

// ---- FlagBase ----

FlagBase::FlagBase(FlagBaseTemplate* objectTemplate) : SimpleObject(objectTemplate) { setFlags(OFInUpdateList, 0); }

Flag* FlagBase::getFlag() { return dynamic_cast<Flag*>(objectWithId(m_flagId)); }

void FlagBase::returnFlag()
{
    // Set before the lookup, so the mark holds even when the flag object is gone and has to be
    // made again.
    m_flagAtHome = true;
    Flag* flag = getFlag();
    if (flag == nullptr)
        return;
    Mat4 placement = Mat4::identity();
    placement.setRotationYawPitchRoll(baseTemplate()->m_flagRotation);
    // The offset is added along the world's axes and does not turn with the base: a base at
    // 100/20/50 with offset 0/1/0 puts the flag at 100/21/50.
    placement.setRow(3, getAbsolutePosition() + baseTemplate()->m_flagPosition);
    flag->setAbsoluteMatrix(placement);
}

void FlagBase::createFlag()
{
    const FlagBaseTemplate* t = baseTemplate();
    IObjectTemplate* flagTemplate =
        objectTemplateManager != nullptr ? objectTemplateManager->getTemplateByName(t->m_flagTemplate) : nullptr;
    IObject* object = nullptr;
    // The template's rotation is in radians, as returnFlag uses it, and is converted for this call
    // alone: a yaw of 1.5708 goes in as about 90.
    if (flagTemplate != nullptr && flagTemplate->queryImplementation(FlagTemplate::c_classId) != nullptr)
        object = createGameObject(flagTemplate, getAbsolutePosition() + t->m_flagPosition,
                                  t->m_flagRotation * c_radiansToDegrees);
    auto* flag = dynamic_cast<Flag*>(object);
    if (flag == nullptr) {
        DebugMessage(DTError, c_flagSource, __LINE__) << "Unable to create FLAG!";
        m_flagFailed = true;
        return;
    }
    // The link needs both halves: returnFlag finds the flag by this id, and the flag's returnHome
    // finds the base through setBase.
    m_flagId = static_cast<int32_t>(flag->getId());
    flag->setBase(this);
    flag->setItemTeam(t->m_team);
    m_flagAtHome = true;
}

void FlagBase::updateInGroup(float dt, uint32_t updateFlags)
{
    SimpleObject::updateInGroup(dt, updateFlags);
    if ((updateFlags & c_skipUpdateFlag) != 0 || !isGameServer())
        return;
    Flag* flag = getFlag();
    // A flag that has vanished is made anew here, since its id no longer finds it. createFlag also
    // sets the at-home mark, so one lost while away starts at home again.
    if (flag == nullptr && !m_flagFailed) {
        createFlag();
        flag = getFlag();
    }
    if (flag != nullptr && m_flagAtHome)
        captureAndTake(flag);
}

void FlagBase::captureAndTake(Flag* flag)
{
    const FlagBaseTemplate* t = baseTemplate();
    const Vec3 here = getAbsolutePosition();
    const std::vector<LivingPlayer> players = livingPlayers();
    // Captures are settled before the enemy check below, so an enemy arriving in the same tick
    // cannot spoil one. With radius 3, a team mate at exactly 3 still counts.
    for (const LivingPlayer& p : players) {
        if (p.team != t->m_team || distanceBetween(p.object->getAbsolutePosition(), here) > t->m_radius)
            continue;
        if (Flag* carried = Flag::carriedBy(p.player))
            gameDropFlag(carried, p.player, p.object);
    }
    // A base moved while its flag is home takes the flag along.
    returnFlag();
    if (const LivingPlayer* enemy = nearestPlayer(players, here, t->m_radius, t->m_team, false))
        gamePickUpFlag(flag, enemy->player, enemy->object);
}

// ---- the game's pick-up and drop ----

int32_t gamePickUpFlag(Flag* flag, IPlayer* player, IObject* soldier)
{
    if (flag == nullptr || player == nullptr)
        return 0;
    logFlagEvent("pickupFlag", player);
    DebugMessage(DTDebug, c_flagSource, __LINE__) << "Flag is captured";
    DebugMessage(DTDebug, c_flagSource, __LINE__) << "flag picked up by " << player->getName() << " id " << player->getId()
                                              << " multiid " << player->getId();
    // The holder change is reported before Flag::pickUp, which still answers 0 for a player who is
    // not alive; both callers here take their players from livingPlayers.
    if (auto* server = queryInterfaceAs<IServerScore>(getGameServer()))
        server->flagHolderChanged(player, true);
    return flag->pickUp(player, soldier);
}

int32_t gameDropFlag(Flag* flag, IPlayer* player, IObject* soldier)
{
    if (flag == nullptr)
        return 0;
    if (auto* server = queryInterfaceAs<IServerScore>(getGameServer()); server != nullptr && player != nullptr)
        server->flagHolderChanged(player, false);
    DebugMessage(DTDebug, c_flagSource, __LINE__) << "Flag is dropped";
    return flag->drop(player, soldier);
}

void dropFlagOfDyingPlayer(IPlayer* player)
{
    // A player without a flag passes through with no effect, so this can be called for every
    // death.
    if (Flag* flag = Flag::carriedBy(player))
        gameDropFlag(flag, player, player->getVehicle());
}

} // namespace tovi::kov2::world
