/*
 * Runs a capturable place: it saves the template's settings, then decides on the server who owns
 * the point and what that ownership switches on. In each running-round update, countPresence sorts
 * the living players in the radius into defenders and attackers, one of three branches moves the
 * lose or get timer, and the steps held, take, lose, captured and neutralised set the status.
 * Ownership changes go through setControlTeam, and spawn groups and object spawners follow through
 * switchGroupsOn and switchGroupsOff, which act only when m_groupsOn really changes. A client runs
 * no rules; it starts with an unknown owner unless the team is fixed.
 */
#include "WorldObjTemplTW/ControlPoint.h"

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/WorldObjTemplBase/ObjectTemplateUtils.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"
#include "TWSpawnSystem/TWSpawnPointManager.h"
#include "WorldObjTemplTW/GameObjectServices.h"
#include "WorldObjTemplTW/ObjectSpawner.h"

namespace tovi::kov2::world {

namespace {

const char* const c_controlPointSource = "WorldObjTemplTW\\ControlPoint";

} // namespace

// ---- ControlPointTemplate ----

IObjectTemplate* ControlPointTemplate::queryImplementation(uint32_t classId)
{
    // The own id is tested first; other ids go to the animated bundle, so its commands find this
    // template too.
    if (classId == c_classId)
        return this;
    return AnimatedBundleTemplate::queryImplementation(classId);
}

IObject* ControlPointTemplate::createObject() { return new ControlPoint(this); }

std::string ControlPointTemplate::teamGeometry(int32_t team) const
{
    auto found = m_teamGeometries.find(team);
    return found != m_teamGeometries.end() ? found->second : std::string();
}

bool ControlPointTemplate::save(IStream* stream)
{
    // A failed base save ends here, before a control point line is written.
    if (!BundleTemplate::save(stream))
        return false;
    std::string text;
    LineWriter line(text);
    // No "setName" line: the console's template name is read-only, and the
    // create line above names the template already.
    line.number("ObjectTemplate.radius", m_radius);
    line.number("ObjectTemplate.team", m_team);
    line.number("ObjectTemplate.spawnGroupId", m_spawnGroupId);
    // -1 means no second group and is also the field's default, so leaving the line out loads back
    // the same.
    if (m_secondSpawnGroupId != -1)
        line.number("ObjectTemplate.secondSpawnGroupId", m_secondSpawnGroupId);
    line.number("ObjectTemplate.objectSpawnerId", m_objectSpawnerId);
    line.number("ObjectTemplate.areaValueTeam1", m_areaValueTeam1);
    line.number("ObjectTemplate.areaValueTeam2", m_areaValueTeam2);
    line.number("ObjectTemplate.timeToGetControl", m_timeToGetControl);
    line.number("ObjectTemplate.timeToLoseControl", m_timeToLoseControl);
    line.boolean("ObjectTemplate.disableIfEnemyInsideRadius", m_disableIfEnemyInsideRadius);
    line.boolean("ObjectTemplate.disableWhenLosingControl", m_disableWhenLosingControl);
    line.boolean("ObjectTemplate.loseControlWhenEnemyClose", m_loseControlWhenEnemyClose);
    line.boolean("ObjectTemplate.loseControlWhenNotClose", m_loseControlWhenNotClose);
    line.number("ObjectTemplate.minNrToTakeControl", m_minNrToTakeControl);
    // The map iterates by ascending team number, so the lines come out in the same order whatever
    // order they were set in.
    for (const auto& [team, geometry] : m_teamGeometries)
        text += "ObjectTemplate.setTeamGeometry " + std::to_string(team) + " " + geometry + "\n";
    return writeBlock(stream, text);
}

// ---- ControlPoint ----

ControlPoint::ControlPoint(ControlPointTemplate* objectTemplate)
    : AnimatedBundle(objectTemplate),
      m_loseControlTimer(objectTemplate->m_timeToLoseControl),
      m_getControlTimer(objectTemplate->m_timeToGetControl),
      m_ownerTeam(objectTemplate->m_team)
{
    // Only the server asks for frame updates. A client's owner becomes -1 so that its first
    // received team is not reported as a capture; a point that can't change team keeps the
    // template's owner, because setControlTeam would ignore the received one.
    if (isGameServer())
        setFlags(OFInUpdateList | OFUpdate, 0);
    else if (!objectTemplate->m_unableToChangeTeam)
        m_ownerTeam = -1; // unknown until the server's state arrives
    setFlags(0, OFVisible);
}

int32_t ControlPoint::spawnGroupOf(IObject* object)
{
    // The cast gives null for a null object or another class, and both end as -1.
    auto* point = dynamic_cast<ControlPoint*>(object);
    return point != nullptr ? point->controlPointTemplate()->m_spawnGroupId : -1;
}

void ControlPoint::init()
{
    AnimatedBundle::init();
    // Without an object manager the index stays -1, and the change hook would be given that value.
    if (objectManager != nullptr)
        m_controlPointIndex = objectManager->addControlPoint(this);
    refreshTeamGeometry();
    // A point with team 0 keeps its initial CPSNeutral and has its groups off until someone
    // captures it.
    if (isGameServer() && m_ownerTeam != 0) {
        m_status = CPSHeld;
        switchGroupsOn();
    }
}

void ControlPoint::createNetworkable()
{
    if (!world::createNetworkable(this, c_classIdControlPointNetworkable))
        DebugMessage(DTError, c_controlPointSource, __LINE__) << "Failed to create ControlPointNetworkable";
}

int32_t ControlPoint::getAreaValueTeam1() const
{
    // The groups decide, not the owner: a point that is owned but switched off by a close enemy
    // counts 0.
    return m_groupsOn != 0 ? static_cast<int32_t>(controlPointTemplate()->m_areaValueTeam1) : 0;
}

int32_t ControlPoint::getAreaValueTeam2() const
{
    return m_groupsOn != 0 ? static_cast<int32_t>(controlPointTemplate()->m_areaValueTeam2) : 0;
}

void ControlPoint::setControlTeam(int32_t team)
{
    if (controlPointTemplate()->m_unableToChangeTeam)
        return;
    // A client hears of the change through the point's state; the first
    // state after joining (owner unknown) is no capture.
    if (m_ownerTeam != -1 && m_ownerTeam != team)
        if (auto hook = gameObjectHooks().controlPointChanged)
            hook(m_ownerTeam, team, m_controlPointIndex);
    // Stored after the hook has run, so a hook that asks the point for its team still gets the old
    // owner.
    m_ownerTeam = team;
    refreshTeamGeometry();
}

void ControlPoint::reset()
{
    // The owner is written directly instead of through setControlTeam, so a round restart calls no
    // change hook.
    m_ownerTeam = controlPointTemplate()->m_team;
    fillTimers();
    m_takingTeam = 0;
    refreshTeamGeometry();
    if (m_ownerTeam != 0) {
        m_status = CPSHeld;
        switchGroupsOn();
    } else {
        m_status = CPSNeutral;
        switchGroupsOff();
    }
}

// ---- the capture rules ----

void ControlPoint::update(float dt)
{
    if (!isGameServer() || currentGameState() != 1)
        return;
    Presence presence = countPresence();
    // Attackers of two different teams freeze the point, defended or not: neither timer runs or
    // refills until one of those teams has left the radius.
    if (!presence.twoAttackingTeams) {
        if (presence.defenders > 0)
            updateWithDefenders(presence, dt);
        else if (presence.attackers > 0)
            updateWithAttackers(presence, dt);
        else
            updateEmpty(dt);
    }
    report();
}

ControlPoint::Presence ControlPoint::countPresence()
{
    // A player exactly at the radius still counts. With owner 1 and players of teams 1, 2 and 2
    // inside, the result is 1 defender, 2 attackers and attackerTeam 2. On a neutral point the
    // owner is 0, so players of teams 1 and 2 are attackers.
    Presence presence;
    const Vec3 here = getAbsolutePosition();
    const float radius = controlPointTemplate()->m_radius;
    for (const LivingPlayer& p : livingPlayers()) {
        if (distanceBetween(p.object->getAbsolutePosition(), here) > radius)
            continue;
        if (p.team == m_ownerTeam) {
            ++presence.defenders;
            continue;
        }
        // Tested before attackerTeam is overwritten below; afterwards the two teams would always
        // compare equal.
        if (presence.attackers > 0 && p.team != presence.attackerTeam)
            presence.twoAttackingTeams = true;
        presence.attackerTeam = p.team;
        ++presence.attackers;
    }
    return presence;
}

void ControlPoint::updateWithDefenders(const Presence& presence, float dt)
{
    const ControlPointTemplate* t = controlPointTemplate();
    // With loseControlWhenEnemyClose, defenders don't stop the loss: one enemy inside is enough.
    // With timeToLoseControl 5 and dt 0.5, ten updates bring the timer to 0 and the eleventh makes
    // the point neutral.
    if (presence.attackers > 0 && t->m_loseControlWhenEnemyClose) {
        if (m_loseControlTimer > 0.0f)
            lose(presence.attackerTeam, dt);
        else if (m_status == CPSBeingLost)
            neutralised(presence.attackerTeam);
        return;
    }
    // Reached when no enemy is inside or enemies nearby don't cost control; they may still switch
    // the groups off while they stay.
    held(presence.attackers > 0 && t->m_disableIfEnemyInsideRadius);
}

void ControlPoint::updateWithAttackers(const Presence& presence, float dt)
{
    const int32_t team = presence.attackerTeam;
    // Nobody defends here, so an owned point is lost without asking loseControlWhenEnemyClose. It
    // must become neutral first; taking it starts in a later update.
    if (m_ownerTeam != 0) {
        if (m_loseControlTimer > 0.0f)
            lose(team, dt);
        else
            neutralised(team);
        return;
    }
    // A change of the taking team, or too few attackers, throws away the progress made so far.
    // Team 2 arriving after team 1 had 1 of 5 left begins again at 5.
    if ((m_takingTeam != 0 && m_takingTeam != team) ||
        static_cast<uint32_t>(presence.attackers) < controlPointTemplate()->m_minNrToTakeControl) {
        restart();
        return;
    }
    if (m_getControlTimer <= 0.0f) {
        // captured would refuse such a team silently, but creditCapture would still reward its
        // players, so the team is checked before both.
        if (ignoresTeam(team))
            return;
        captured(team);
        creditCapture(team);
        return;
    }
    take(team, dt);
}

void ControlPoint::updateEmpty(float dt)
{
    // A half-finished capture is forgotten as soon as the radius is empty.
    if (m_ownerTeam == 0) {
        restart();
        return;
    }
    if (controlPointTemplate()->m_loseControlWhenNotClose) {
        // -1 stands for no team, since nobody is there to take the blame for the loss.
        if (m_loseControlTimer > 0.0f)
            lose(-1, dt);
        else if (m_status == CPSBeingLost)
            neutralised(-1);
        return;
    }
    // Refills the lose timer, so a point that enemies almost made neutral recovers at once when
    // they leave.
    held(false);
}

void ControlPoint::creditCapture(int32_t team)
{
    auto hook = gameObjectHooks().creditCapture;
    if (hook == nullptr)
        return;
    // Players are looked up again with the same radius test as countPresence, so those standing
    // inside at the moment of capture are credited, not those who left earlier.
    const Vec3 here = getAbsolutePosition();
    for (const LivingPlayer& p : livingPlayers())
        if (p.team == team && distanceBetween(p.object->getAbsolutePosition(), here) <= controlPointTemplate()->m_radius)
            hook(p.player);
}

bool ControlPoint::ignoresTeam(int32_t team) const
{
    // 0 lets any team in. The -1 that updateEmpty passes becomes 4294967295 here and matches no
    // real limit, so a point with a limit isn't lost by standing empty.
    const uint32_t only = controlPointTemplate()->m_onlyTakeableByTeam;
    return only != 0 && static_cast<uint32_t>(team) != only;
}

void ControlPoint::fillTimers()
{
    m_loseControlTimer = controlPointTemplate()->m_timeToLoseControl;
    m_getControlTimer = controlPointTemplate()->m_timeToGetControl;
}

void ControlPoint::held(bool enemyInside)
{
    // Runs on each quiet frame; the group switches return early when nothing changes, so the
    // repeated call costs little.
    m_status = CPSHeld;
    fillTimers();
    if (enemyInside)
        switchGroupsOff();
    else
        switchGroupsOn();
}

void ControlPoint::take(int32_t team, float dt)
{
    if (ignoresTeam(team))
        return;
    // Remembering the team lets updateWithAttackers notice when another one takes over.
    m_status = CPSBeingTaken;
    m_takingTeam = team;
    m_getControlTimer -= dt;
}

void ControlPoint::lose(int32_t team, float dt)
{
    if (ignoresTeam(team))
        return;
    m_status = CPSBeingLost;
    m_loseControlTimer -= dt;
    // The else branch also turns groups back on that held had switched off for a close enemy.
    if (controlPointTemplate()->m_disableWhenLosingControl)
        switchGroupsOff();
    else
        switchGroupsOn();
}

void ControlPoint::captured(int32_t team)
{
    if (ignoresTeam(team))
        return;
    m_status = CPSHeld;
    fillTimers();
    // The owner must change before the groups go on, because switchGroupsOn picks the group and
    // the spawners' team from m_ownerTeam.
    setControlTeam(team);
    switchGroupsOn();
}

void ControlPoint::neutralised(int32_t team)
{
    if (ignoresTeam(team))
        return;
    m_status = CPSNeutral;
    setControlTeam(0);
    switchGroupsOff();
}

void ControlPoint::restart()
{
    m_takingTeam = 0;
    fillTimers();
}

// ---- groups ----

void ControlPoint::switchGroupsOn()
{
    if (m_groupsOn != 0)
        return;
    m_groupsOn = 1;
    const ControlPointTemplate* t = controlPointTemplate();
    // With one group, any owner gets it. With spawnGroupId 6 and secondSpawnGroupId 7, owner 1
    // gets group 6, owner 2 gets group 7, and another owner gets -1, which setSpawnGroupTeam
    // skips.
    int32_t group = t->m_spawnGroupId;
    if (t->m_secondSpawnGroupId != -1)
        group = m_ownerTeam == 1 ? t->m_spawnGroupId : m_ownerTeam == 2 ? t->m_secondSpawnGroupId : -1;
    setSpawnGroupTeam(group, m_ownerTeam);
    switchObjectSpawners(true);
}

void ControlPoint::switchGroupsOff()
{
    if (m_groupsOn == 0)
        return;
    m_groupsOn = 0;
    // Both groups are given back without asking which one was on; an unset second group is -1 and
    // is skipped.
    setSpawnGroupTeam(controlPointTemplate()->m_spawnGroupId, 0);
    setSpawnGroupTeam(controlPointTemplate()->m_secondSpawnGroupId, 0);
    switchObjectSpawners(false);
}

void ControlPoint::setSpawnGroupTeam(int32_t group, int32_t team)
{
    TWSpawnPointManager* manager = getSpawnPointManager();
    // A missing manager, a negative id or an unknown group changes nothing, and a group not marked
    // enableToChangeTeam keeps its team.
    SpawnGroup* spawnGroup = manager != nullptr && group >= 0 ? manager->getGroup(group) : nullptr;
    if (spawnGroup != nullptr && spawnGroup->enableToChangeTeam)
        spawnGroup->team = team;
}

void ControlPoint::switchObjectSpawners(bool on)
{
    TWSpawnPointManager* manager = getSpawnPointManager();
    ObjectSpawnerList* spawners =
        manager != nullptr ? manager->getObjectSpawners(controlPointTemplate()->m_objectSpawnerId) : nullptr;
    if (spawners == nullptr)
        return;
    for (IObject* object : *spawners)
        if (auto* spawner = dynamic_cast<ObjectSpawner*>(object)) {
            // The team is set before the spawner is activated, so it is never switched on for the
            // previous owner.
            spawner->setSpawnerTeam(m_ownerTeam);
            spawner->setActive(on);
        }
}

void ControlPoint::refreshTeamGeometry()
{
    // Only the first child that answers as an animated bundle changes its look; a team without a
    // geometry hands it an empty name.
    for (IObject* child = getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (auto* bundle = static_cast<IAnimatedBundle*>(child->queryInterface(IAnimatedBundle::c_iid))) {
            bundle->setGeometry(controlPointTemplate()->teamGeometry(m_ownerTeam));
            return;
        }
}

void ControlPoint::report()
{
    // Each point remembers its own last report: with one shared record, two
    // points of different states would log on every frame.
    if (m_reportedTeam == m_ownerTeam && m_reportedStatus == m_status)
        return;
    // Both records start at -100, which no status uses, so the first update always logs.
    m_reportedTeam = m_ownerTeam;
    m_reportedStatus = m_status;
    DebugMessage(DTWarning, c_controlPointSource, __LINE__) << "QXV: ControlPoint: Team " << m_ownerTeam << " : Status "
                                                << m_status;
}

} // namespace tovi::kov2::world
