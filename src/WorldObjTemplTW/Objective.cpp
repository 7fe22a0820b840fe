/*
 * Runs the goals of objective mode: a target destroyed, a set of other goals completed, or a time
 * limit run out. On the server each update asks the concrete goal's checkAchieved(), counts the
 * time since it was achieved and later calls onCompleted(); a client completes a goal once its
 * stored progress reaches 1. ObjectiveManager finds goals on the server by the names of the
 * spawners that make them, so a goal can be found there only after its spawner has run. The free
 * functions at the end create the manager and reset the level for a round.
 */
#include "WorldObjTemplTW/Objective.h"

#include <algorithm>
#include <array>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/ObjectTemplateUtils.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "WorldObjTemplTW/GameObjectServices.h"
#include "WorldObjTemplTW/ControlPoint.h"
#include "WorldObjTemplTW/ObjectSpawner.h"
#include "WorldObjTemplTW/SupplyDepot.h"

namespace tovi::kov2::world {

ObjectiveManager* objectiveManager = nullptr;

namespace {

const char* const c_objectiveSource = "WorldObjTemplTW\\Objective";
constexpr int32_t c_playingState = 1;

using CompletionTexts = std::array<std::string, 2>;

// One pair of HUD message keys per kind, set when the first template of the kind is made.
CompletionTexts& destroyTexts()
{
    static CompletionTexts texts;
    return texts;
}
CompletionTexts& andTexts()
{
    static CompletionTexts texts;
    return texts;
}
CompletionTexts& timerTexts()
{
    static CompletionTexts texts;
    return texts;
}

void setDefaultsOnce(bool& done, CompletionTexts& texts, const char* axis, const char* allies)
{
    // Later templates of a kind must not write again: the timer kind's setCompletionText() changes
    // the same shared pair, and texts set there would be lost.
    if (done)
        return;
    done = true;
    texts = {axis, allies};
}

std::string textOf(const CompletionTexts& texts, int32_t team)
{
    // Team 1 reads index 0 and team 2 index 1. Any other team, such as 0 or -1, gets an empty
    // string, which also keeps the index in range.
    return team == 1 || team == 2 ? texts[size_t(team - 1)] : std::string();
}

} // namespace

// ---- templates ----

IObjectTemplate* ObjectiveTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return SimpleObjectTemplate::queryImplementation(classId);
}

DestroyTargetObjectiveTemplate::DestroyTargetObjectiveTemplate()
{
    static bool done = false;
    setDefaultsOnce(done, destroyTexts(), "AXIS_DESTROYED_OBJECTIVE1", "ALLIES_DESTROYED_OBJECTIVE1");
}

IObjectTemplate* DestroyTargetObjectiveTemplate::queryImplementation(uint32_t classId)
{
    return classId == c_classId ? this : ObjectiveTemplate::queryImplementation(classId);
}

IObject* DestroyTargetObjectiveTemplate::createObject() { return new DestroyTargetObjective(this); }

std::string DestroyTargetObjectiveTemplate::getCompletionText(int32_t team) { return textOf(destroyTexts(), team); }

IObjectTemplate* CompositeObjectiveTemplate::queryImplementation(uint32_t classId)
{
    return classId == c_classId ? this : ObjectiveTemplate::queryImplementation(classId);
}

ANDCompositeObjectiveTemplate::ANDCompositeObjectiveTemplate()
{
    static bool done = false;
    setDefaultsOnce(done, andTexts(), "AXIS_OBJECTIVE_ACCOMPLISHED1", "ALLIES_OBJECTIVE_ACCOMPLISHED1");
}

IObjectTemplate* ANDCompositeObjectiveTemplate::queryImplementation(uint32_t classId)
{
    return classId == c_classId ? this : CompositeObjectiveTemplate::queryImplementation(classId);
}

IObject* ANDCompositeObjectiveTemplate::createObject() { return new ANDCompositeObjective(this); }

std::string ANDCompositeObjectiveTemplate::getCompletionText(int32_t team) { return textOf(andTexts(), team); }

TimerCompositeObjectiveTemplate::TimerCompositeObjectiveTemplate()
{
    static bool done = false;
    setDefaultsOnce(done, timerTexts(), "AXIS_OBJECTIVE_TIMER_TIMED_OUT1", "ALLIES_OBJECTIVE_TIMER_TIMED_OUT1");
}

IObjectTemplate* TimerCompositeObjectiveTemplate::queryImplementation(uint32_t classId)
{
    return classId == c_classId ? this : CompositeObjectiveTemplate::queryImplementation(classId);
}

IObject* TimerCompositeObjectiveTemplate::createObject() { return new TimerCompositeObjective(this); }

std::string TimerCompositeObjectiveTemplate::getCompletionText(int32_t team) { return textOf(timerTexts(), team); }

void TimerCompositeObjectiveTemplate::setCompletionText(const std::string& text, int32_t team)
{
    // The texts belong to the kind and not to this template, so the change shows in every timer
    // composite template. Other team numbers are ignored.
    if (team == 1 || team == 2)
        timerTexts()[size_t(team - 1)] = text;
}

// ---- Objective ----

Objective::Objective(ObjectiveTemplate* objectTemplate)
    : SimpleObject(objectTemplate), m_objectiveDelay(objectTemplate->m_objectiveDelay), m_team(objectTemplate->m_team)
{
    setFlags(OFInUpdateList | OFIsActive, 0);
}

Objective::~Objective()
{
    if (objectiveManager != nullptr)
        objectiveManager->unregisterObjective(this);
}

void Objective::init()
{
    SimpleObject::init();
    // Goals file themselves in the manager's list only where no game server runs. The server
    // reaches them through their spawners, see collectObjectives().
    if (!isGameServer() && objectiveManager != nullptr)
        objectiveManager->registerObjective(this);
}

void Objective::createNetworkable()
{
    if (objectiveTemplate()->getNetworkableInfo().empty())
        return;
    if (!world::createNetworkable(this, c_classIdObjectiveNetworkable))
        DebugMessage(DTError, c_objectiveSource, __LINE__) << "Failed to create ObjectiveNetworkable";
}

int32_t Objective::getTeam32() const
{
    if (m_team == -1)
        DebugMessage(DTAssert, c_objectiveSource, __LINE__, "m_team != -1") << "You must call setTeam before calling getTeam.";
    return m_team;
}

void Objective::reset()
{
    m_completed = false;
    m_timeSinceAchieved = 0.0f;
}

void Objective::updateInGroup(float dt, uint32_t updateFlags)
{
    SimpleObject::updateInGroup(dt, updateFlags);
    if (currentGameState() != c_playingState)
        return;
    if (isGameServer()) {
        updateServer(dt);
        return;
    }
    // A client has no waiting time: both calls follow each other in one update. m_completed is set
    // first and keeps the pair from running again until a reset.
    if (m_progress >= 1.0f && !m_completed) {
        m_completed = true;
        onAchieved();
        onCompleted();
    }
}

void Objective::updateServer(float dt)
{
    if (isFinished()) {
        m_completed = true;
        m_timeSinceAchieved = 0.0f;
        onCompleted();
        return;
    }
    if (m_completed)
        return;
    // A value above 0 doubles as the mark for achieved and waiting. Because it is seeded with dt,
    // checkAchieved() is not asked again: with steps of 0.05 the count runs 0.05, 0.10, 0.15, and
    // onAchieved() has run once.
    if (m_timeSinceAchieved > 0.0f) {
        m_timeSinceAchieved += dt;
    } else if (checkAchieved(dt)) {
        onAchieved();
        m_timeSinceAchieved = dt;
    }
}

void Objective::announce()
{
    // The HUD's objective messages come with the HUD; nothing shows them yet.
}

void Objective::rewardPlayer(int32_t playerId, bool ownTeam)
{
    if (!isGameServer() || playerManager == nullptr)
        return;
    IPlayer* player = playerManager->getPlayerById(playerId);
    // A missing hook or an unknown player means no score and no error.
    if (auto hook = gameObjectHooks().scoreEvent; hook != nullptr && player != nullptr)
        hook(player, ownTeam ? GSEObjectiveByOwnTeam : GSEObjectiveByOtherTeam);
}

void Objective::rewardTeam()
{
    if (!isGameServer())
        return;
    if (auto hook = gameObjectHooks().teamWins)
        hook(m_team);
}

// ---- DestroyTargetObjective ----

DestroyTargetObjective::DestroyTargetObjective(DestroyTargetObjectiveTemplate* objectTemplate)
    : Objective(objectTemplate), m_targetName(objectTemplate->m_targetName)
{
    setFlags(OFWorldMatrixMaster, 0);
}

void DestroyTargetObjective::reset()
{
    Objective::reset();
    m_destroyingPlayer = -1;
}

IObject* DestroyTargetObjective::getTarget()
{
    if (objectiveManager == nullptr)
        return nullptr;
    // The target is whatever the named spawner made last, looked up at each call, so after a
    // respawn it is the new object. Null means that there is no such spawner or that its last id
    // finds no object.
    ObjectSpawner* spawner = objectiveManager->getSpawner(m_targetName);
    return spawner != nullptr ? objectWithId(spawner->getLastSpawnedId()) : nullptr;
}

const Vec3& DestroyTargetObjective::getAbsolutePosition()
{
    IObject* target = getTarget();
    // While there is a target the goal reports the target's position and so follows it if it
    // moves.
    return target != nullptr ? target->getAbsolutePosition() : Objective::getAbsolutePosition();
}

bool DestroyTargetObjective::checkAchieved(float)
{
    IObject* target = getTarget();
    if (target == nullptr || !isObjectDestroyed(target))
        return false;
    // The attacker is noted here because onAchieved(), called next in the same update, decides the
    // reward by it. Without armor nobody can be named, and -1 says so.
    auto* armor = static_cast<IArmor*>(findArmor(target));
    m_destroyingPlayer = armor != nullptr ? armor->getAttacker() : -1;
    m_targetPending = false;
    return true;
}

float DestroyTargetObjective::getProgress()
{
    if (!isGameServer())
        return m_progress;
    IObject* target = getTarget();
    auto* armor = target != nullptr ? static_cast<IArmor*>(findArmor(target)) : nullptr;
    // A completed goal or a target without armor reads 1. Otherwise 25 of 100 hit points left give
    // 0.75, and the clamp holds the result within 0 and 1 when the hit points lie outside their
    // range. A maximum of 0 is caught before the division.
    if (m_completed || (target != nullptr && armor == nullptr))
        m_progress = 1.0f;
    else if (armor == nullptr || armor->getMaxHitPoints() <= 0.0f)
        m_progress = 0.0f; // no target yet: nothing destroyed
    else
        m_progress = std::clamp(1.0f - armor->getHitPoints() / armor->getMaxHitPoints(), 0.0f, 1.0f);
    return m_progress;
}

void DestroyTargetObjective::onAchieved()
{
    // A client enters here whatever m_destroyingPlayer holds, so that it reaches announce();
    // rewardPlayer() returns there without scoring. On the server -1 means there is nobody to
    // reward, and the goal is not announced.
    if (m_destroyingPlayer != -1 || !isGameServer()) {
        IPlayer* player = playerManager != nullptr ? playerManager->getPlayerById(m_destroyingPlayer) : nullptr;
        IGamePlayer* gamePlayer = asGamePlayer(player);
        if (gamePlayer != nullptr)
            rewardPlayer(m_destroyingPlayer, gamePlayer->getGameTeam() == m_team);
        announce();
    } else {
        DebugMessage(DTDebug, c_objectiveSource, __LINE__) << "This object has been destroyed and has no armor.";
    }
    m_destroyingPlayer = -1;
}

// ---- ANDCompositeObjective ----

ANDCompositeObjective::ANDCompositeObjective(ANDCompositeObjectiveTemplate* objectTemplate) : Objective(objectTemplate)
{
}

std::vector<Objective*> ANDCompositeObjective::parts()
{
    std::vector<Objective*> found;
    const auto& names = static_cast<ANDCompositeObjectiveTemplate*>(objectiveTemplate())->m_partSpawners;
    // A name that finds no goal stays in the list as null instead of being dropped, so that
    // checkAchieved() can see the gap. Callers have to test each entry.
    for (const std::string& name : names)
        found.push_back(objectiveManager != nullptr ? objectiveManager->getObjectiveBySpawnerName(name) : nullptr);
    return found;
}

void ANDCompositeObjective::reset()
{
    Objective::reset();
    // A part that is itself a composite resets its own parts in turn, so the spawner names must
    // not form a loop, or the recursion would not end.
    for (Objective* part : parts())
        if (part != nullptr)
            part->reset();
}

bool ANDCompositeObjective::checkAchieved(float)
{
    std::vector<Objective*> found = parts();
    // all_of() is true for an empty range, so the first test keeps a composite without parts from
    // being achieved at once. A part that is not spawned yet holds it back as well.
    return !found.empty() &&
           std::all_of(found.begin(), found.end(), [](Objective* p) { return p != nullptr && p->isCompleted(); });
}

float ANDCompositeObjective::getProgress()
{
    float sum = 0.0f;
    int32_t count = 0;
    // Missing parts are left out of the average, unlike in checkAchieved(): parts at 1.0 and 0.5
    // with a third one missing give 0.75.
    for (Objective* part : parts())
        if (part != nullptr) {
            sum += part->getProgress();
            ++count;
        }
    m_progress = count > 0 ? sum / float(count) : 0.0f;
    return m_progress;
}

// ---- TimerCompositeObjective ----

TimerCompositeObjective::TimerCompositeObjective(TimerCompositeObjectiveTemplate* objectTemplate)
    : Objective(objectTemplate)
{
}

float TimerCompositeObjective::limit() const
{
    const auto* t = static_cast<TimerCompositeObjectiveTemplate*>(objectiveTemplate());
    return runTime(t->m_timeLimit, objectiveAttackerTicketsMod());
}

bool TimerCompositeObjective::checkAchieved(float dt)
{
    // The check itself advances the clock, so it must run once per update and no more.
    // updateInGroup() returns early outside the playing state, so time spent there is not added.
    m_elapsed += dt;
    return m_elapsed > limit();
}

float TimerCompositeObjective::getProgress()
{
    const float l = limit();
    // With a limit of 300, 75 seconds give 0.25, and from 300 on the value stays at 1. A limit of
    // 0 or below reads as run out and avoids the division.
    m_progress = l > 0.0f ? std::min(m_elapsed / l, 1.0f) : 1.0f;
    return m_progress;
}

// ---- ObjectiveManager ----

void ObjectiveManager::registerObjective(Objective* objective)
{
    if (std::find(m_objectives.begin(), m_objectives.end(), objective) == m_objectives.end())
        m_objectives.push_back(objective);
}

void ObjectiveManager::unregisterObjective(Objective* objective) { std::erase(m_objectives, objective); }

Objective* ObjectiveManager::getObjectiveOf(IObject* spawnerObject)
{
    auto* spawner = dynamic_cast<ObjectSpawner*>(spawnerObject);
    // Before the first spawn null is a normal answer and is not logged, unlike an id that no
    // longer finds an object. The cast at the end gives null when the spawner makes something
    // other than a goal.
    if (spawner == nullptr || spawner->getLastSpawnedId() == -1)
        return nullptr; // nothing spawned yet
    IObject* object = objectWithId(spawner->getLastSpawnedId());
    if (object == nullptr) {
        DebugMessage(DTAssert, c_objectiveSource, __LINE__) << "Object is not in grid. Flag OFIsInGrid must be set.";
        return nullptr;
    }
    return dynamic_cast<Objective*>(object);
}

ObjectSpawner* ObjectiveManager::getSpawner(const std::string& name)
{
    // Looked up by name each time: a spawner that left the world is never used.
    IObject* object = objectManager != nullptr ? objectManager->getObjectByName(name) : nullptr;
    auto* spawner = dynamic_cast<ObjectSpawner*>(object);
    if (spawner == nullptr)
        DebugMessage(DTAssert, c_objectiveSource, __LINE__, "!spawner") << "Object is not an ObjectSpawner.";
    return spawner;
}

Objective* ObjectiveManager::getObjectiveBySpawnerName(const std::string& name)
{
    ObjectSpawner* spawner = getSpawner(name);
    return spawner != nullptr ? getObjectiveOf(spawner) : nullptr;
}

Objective* ObjectiveManager::getRootObjective(int32_t team)
{
    auto root = m_rootSpawners.find(team);
    // The root's name must also be listed in m_spawnerNames; otherwise the team has no root goal,
    // even if a spawner of that name exists.
    if (root == m_rootSpawners.end() || m_spawnerNames.count(root->second) == 0)
        return nullptr;
    return getObjectiveBySpawnerName(root->second);
}

std::vector<Objective*> ObjectiveManager::collectObjectives()
{
    if (isClient())
        return m_objectives;
    std::vector<Objective*> found;
    // Spawners that have not made their goal yet are skipped, so the result can be shorter than
    // the list of names.
    for (const auto& [name, unused] : m_spawnerNames)
        if (Objective* objective = getObjectiveBySpawnerName(name))
            found.push_back(objective);
    return found;
}

bool ObjectiveManager::isClient()
{
    IGame* game = getCurrentGame();
    return game != nullptr && game->queryInterface(c_iidGameClient) != nullptr;
}

void makeObjectiveManager(bool objectiveMode)
{
    // The names and goals held by the old manager go with it. Outside objective mode the pointer
    // is null, which is why its users test it first.
    delete objectiveManager;
    objectiveManager = objectiveMode ? new ObjectiveManager() : nullptr;
}

void resetRoundGoals()
{
    if (objectManager == nullptr)
        return;
    for (IObject* object : objectManager->getControlPoints())
        if (auto* point = dynamic_cast<ControlPoint*>(object))
            point->reset();
    // A copy of the map is walked, so a reset that adds or removes an object does not disturb the
    // loop. The spawners below are handled the same way.
    ObjectMap depots = objectManager->getSupplyDepots();
    for (const auto& [id, object] : depots)
        if (auto* depot = dynamic_cast<SupplyDepot*>(object))
            depot->reset();
    ObjectMap spawners = objectManager->getObjectSpawners();
    for (const auto& [id, object] : spawners)
        if (auto* spawner = dynamic_cast<ObjectSpawner*>(object))
            spawner->reset();
    // Goals come after the spawners, whose reset() can drop the last spawned id. On the server
    // this loop then reaches just the goals that their spawners kept on the pad.
    if (objectiveManager != nullptr)
        for (Objective* objective : objectiveManager->collectObjectives())
            objective->reset();
}

void startObjectiveRound(bool objectiveMode, int32_t tickets[2])
{
    if (objectManager != nullptr) {
        ObjectMap spawners = objectManager->getObjectSpawners();
        for (const auto& [id, object] : spawners)
            if (auto* spawner = dynamic_cast<ObjectSpawner*>(object))
                spawner->reset();
    }
    // The spawners above are reset in either mode; the ticket rule below is for objective mode
    // alone.
    if (!objectiveMode)
        return;
    const int32_t defender = objectiveManager != nullptr ? objectiveManager->getDefender() : 0;
    if (defender != 1 && defender != 2) {
        DebugMessage(DTError, c_objectiveSource, __LINE__) << "Defender has to be set for objective mode";
        return;
    }
    // The test above also keeps the index within the two entries: defender 2 writes tickets[1].
    // The other side's tickets stay as the caller set them.
    tickets[defender - 1] = 100;
}

} // namespace tovi::kov2::world
