// The fire arm's state: construction with its magazines and projectile
// pool, the accounting of rounds, reload, eject, ammunition and readiness.
// The shot itself and the per-tick update are in FireArmsFire.cpp.
#include "WorldObjTemplTW/FireArms.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/ObjectTemplateUtils.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWGame/Game.h"
#include "WorldObjTemplTW/FireArmsNetworkable.h"
#include "WorldObjTemplTW/Item.h"
#include "WorldObjTemplTW/Projectile.h"

namespace tovi::kov2::world {

namespace {

const char* const c_fireArmsSource = "WorldObjTemplTW\\FireArms";

// The projectile's life that sizes the pool: a constant's value, a uniform
// distribution's upper bound; false for any other kind.
bool poolTimeToLive(const RandomDistribution& d, float& t)
{
    // For another kind t is left alone, and the caller keeps its pool estimate of one round.
    if (d.type == CRD_NONE)
        t = d.a;
    else if (d.type == CRD_UNIFORM)
        t = d.b;
    else
        return false;
    return true;
}

bool isBlastPackName(const std::string& name) { return name == "ExpPack" || name == "Landmine"; }

IObjectTemplate* templateNamed(const std::string& name)
{
    if (name.empty() || objectTemplateManager == nullptr)
        return nullptr;
    IObjectTemplate* found = objectTemplateManager->getTemplateByName(name);
    // Precached at lookup, so the cost falls on building the weapon and not on its first shot.
    if (found != nullptr)
        found->precache();
    return found;
}

// A batch of initialised objects of the template, made by the game when
// it is ours, else alike here (servers that stand in for it in tests).
std::vector<IObject*> createBatch(IObjectTemplate* objectTemplate, int32_t count)
{
    std::list<IObject*> own;
    auto* game = dynamic_cast<tw::Game*>(getCurrentGame());
    std::list<IObject*>& list = game != nullptr ? game->createObjects(objectTemplate, count) : own;
    if (game == nullptr)
        createInitialisedObjects(objectTemplate, count, own);
    // The list may be the game's own, handed out by reference, so the objects are copied out
    // before it is emptied.
    std::vector<IObject*> made(list.begin(), list.end());
    list.clear();
    return made;
}

} // namespace

// Sizes the pool by how many projectiles can be alive together, plus one spare. With roundOfFire
// 10, reloadTime 2 and a life of 3 the estimate is 10 / 2 * 3 + 1 = 16, so the count is 17. If the
// weapon holds only 8 rounds, the estimate drops to 8 and the count to 9.
int32_t projectilePoolCount(FireArmsTemplate& weapon, ProjectileTemplate& projectile)
{
    int32_t count = 1;
    if (weapon.m_magType == 2) {
        count = 1;
    } else if (isBlastPackName(weapon.getName())) {
        // Sized by the magazine alone, not by projectile life: a magazine of 3 gives 7.
        count = truncateToInt32(2.0f * float(weapon.boundedMagazineSize()) + 1.0f);
    } else {
        float reload = weapon.m_reloadTime;
        // Written as a negation so that NaN is caught as well as zero and negative values; the
        // division below is then skipped and c stays 1.
        if (!(reload > 0.0f)) {
            DebugMessage(DTWarning, c_fireArmsSource, __LINE__)
                << "FireArms " << weapon.getName() << ": reloadTime " << reload << " sizes the pool as one round";
        }
        float t = 0.0f;
        int32_t c = 1;
        if (!poolTimeToLive(projectile.m_timeToLive, t))
            DebugMessage(DTError, c_fireArmsSource, __LINE__) << "Indefinitive timeToliveParam";
        else if (reload > 0.0f)
            c = truncateToInt32(weapon.m_roundOfFire / reload * t + 1.0f);
        if (weapon.m_numOfMag != -1) {
            // Multiplied in 64 bits, since magazine count times size could overflow 32. A weapon
            // with numOfMag -1 has no such upper limit.
            int64_t rounds = int64_t(weapon.boundedMagazineCount()) * weapon.boundedMagazineSize();
            c = int32_t(std::min<int64_t>(c, std::max<int64_t>(rounds, 0)));
        }
        // Adding the spare to INT32_MAX would overflow, so that value is kept as it is.
        count = c < INT32_MAX ? c + 1 : c;
    }
    if (count > FireArms::c_maxPoolSize) {
        DebugMessage(DTWarning, c_fireArmsSource, __LINE__) << "FireArms " << weapon.getName() << ": pool of " << count
                                                    << " projectiles capped at " << FireArms::c_maxPoolSize;
        count = FireArms::c_maxPoolSize;
    }
    return std::max(count, 0);
}

IObject* FireArmsTemplate::createObject() { return new FireArms(this); }

// ---- construction ----

FireArms::FireArms(FireArmsTemplate* objectTemplate) : AnimatedBundle(objectTemplate)
{
    // The order matters: the total is summed from the magazines, and the pool needs the projectile
    // template that resolveTemplates finds.
    createMagazines();
    m_reportedTotal = getTotalAmmo();
    resolveTemplates();
    createProjectilePool();
    m_fireDelayTimer = objectTemplate->m_fireDelay;
    // A new weapon is silent until it fires.
    if (SoundObject* sound = getSoundObject())
        sound->stop();
    // The time between two rounds: roundOfFire 10 gives 0.1.
    m_rateInterval = 1.0f / objectTemplate->m_roundOfFire;
    updateDeviation();
    drawTracerCountdown();
}

FireArms::~FireArms() = default;

void FireArms::createMagazines()
{
    FireArmsTemplate* t = fireArmsTemplate();
    // A linked weapon fires from another weapon's magazines. Its own single entry of -1 is a
    // marker that magazineReady accepts and getTotalAmmo reports as -1.
    if (t->m_weaponLink != -1) {
        m_magazines.push_back(-1);
        return;
    }
    int32_t size = t->boundedMagazineSize();
    int32_t count = t->boundedMagazineCount();
    if (count == -1) {
        m_magazines.push_back(size);
        return;
    }
    // The front entry is the magazine in the weapon, so an unloaded start puts an extra empty one
    // there: 3 magazines of 30 become 0, 30, 30, 30.
    if (t->m_startUnloaded)
        m_magazines.push_back(0);
    for (int32_t i = 0; i < count; ++i)
        m_magazines.push_back(size);
}

void FireArms::resolveTemplates()
{
    FireArmsTemplate* t = fireArmsTemplate();
    m_projectileTemplate = templateNamed(t->m_projectileTemplate);
    m_projectile2Template = templateNamed(t->m_projectile2Template);
    m_tracerTemplate = templateNamed(t->m_tracerTemplate);
    m_visibleDummyTemplate = templateNamed(t->m_visibleDummyProjectileTemplate);
    m_visibleBarrelTemplate = templateNamed(t->m_visibleBarrelTemplate);
}

void FireArms::createProjectilePool()
{
    // Vehicles fired as projectiles get no pool, nor do projectiles without a networkable, nor a
    // weapon on a machine without a game server.
    if (m_projectileTemplate == nullptr || m_projectileTemplate->getClassId() == c_classIdVehicleTemplate)
        return;
    auto* projectile = dynamic_cast<ProjectileTemplate*>(m_projectileTemplate);
    if (projectile == nullptr || projectile->getNetworkableInfo().empty() || getGameServer() == nullptr)
        return;
    int32_t count = projectilePoolCount(*fireArmsTemplate(), *projectile);
    const std::vector<IObject*> made = createBatch(m_projectileTemplate, count);
    m_pool.assign(made.begin(), made.end());
    for (IObject* object : made)
        if (auto* p = dynamic_cast<Projectile*>(object))
            p->rest();
    if (m_pool.empty())
        DebugMessage(DTError, c_fireArmsSource, __LINE__) << "Failed to spawn projectile";
    m_poolNext = 0;
}

void FireArms::drawTracerCountdown()
{
    FireArmsTemplate* t = fireArmsTemplate();
    // The drawn interval is multiplied by the muzzles, at least one: interval 4 with two positions
    // gives a countdown of 8.
    float muzzles = float(std::max<size_t>(t->m_fireArmsPositions.size(), 1));
    m_tracerCountdown = truncateToInt32(t->m_tracerInterval.getValue(m_deviationRandom) * muzzles);
}

IBase* FireArms::queryInterface(uint32_t iid) { return AnimatedBundle::queryInterface(iid); }

void FireArms::createNetworkable()
{
    if (getTemplate()->getNetworkableInfo().empty())
        return;
    if (!world::createNetworkable(this, FireArmsNetworkable::c_classId))
        DebugMessage(DTError, c_fireArmsSource, __LINE__) << "Failed to create FireArmsNetworkable";
}

void FireArms::destroy()
{
    // Pooled projectiles are no children of the weapon, so they are destroyed by hand; the
    // references may be empty or point to objects already removed.
    if (getGameServer() != nullptr)
        for (const ObjectRef& pooled : m_pool)
            if (IObject* object = pooled.get(); object != nullptr && !object->isRemoved())
                object->destroy();
    m_pool.clear();
    // The rounds and barrels are children: the bundle destroys them.
    m_visibleRounds.clear();
    m_barrels.clear();
    m_fireListeners.clear();
    m_magazines.clear();
    AnimatedBundle::destroy();
}

// ---- the link chain ----

FireArms* FireArms::linkedWeapon()
{
    // A directly set link wins over the slot number from the template.
    if (auto* linked = dynamic_cast<FireArms*>(m_linked.get()))
        return linked;
    // Found again each time in the carrier's slots: a dropped weapon leaves no stale link.
    int32_t link = fireArmsTemplate()->m_weaponLink;
    if (link == -1)
        return nullptr;
    IItemHolder* holder = queryInterfaceAs<IItemHolder>(carryingSoldier());
    return holder != nullptr ? dynamic_cast<FireArms*>(holder->getItem(link)) : nullptr;
}

FireArms* FireArms::linkEnd()
{
    // Links that loop end after a few steps: the last weapon reached serves.
    FireArms* weapon = this;
    for (int32_t i = 0; i < c_maxWeaponLinks; ++i) {
        // A weapon linked to itself also ends the walk. The result is never null: without a link
        // it is this weapon.
        FireArms* next = weapon->linkedWeapon();
        if (next == nullptr || next == weapon)
            break;
        weapon = next;
    }
    return weapon;
}

IObject* FireArms::carryingSoldier()
{
    // Only the direct parent is looked at, so a weapon mounted on something the soldier holds
    // finds none.
    IObject* parent = getParent();
    if (parent != nullptr && parent->getTemplate() != nullptr &&
        parent->getTemplate()->getClassId() == c_classIdSoldierTemplate)
        return parent;
    return nullptr;
}

void FireArms::sendReload(IPlayer* player)
{
    // The event goes to the player's vehicle if there is one, else to the carrying soldier, else
    // to the weapon itself.
    IObject* target = carryingSoldier();
    if (player != nullptr && player->getVehicle() != nullptr)
        target = player->getVehicle();
    (target != nullptr ? target : this)->handleEvent(EReload, player);
}

// ---- magazines and rounds ----

std::vector<int32_t>& FireArms::getMagazines() { return linkEnd()->m_magazines; }

int32_t FireArms::getCurrentMagazine()
{
    std::vector<int32_t>& magazines = getMagazines();
    return magazines.empty() ? 0 : magazines.front();
}

int32_t FireArms::getTotalAmmo()
{
    // -1 stands for ammunition that isn't counted. Otherwise magazines of 12, 30 and 30 give 72,
    // summed in 64 bits and capped at INT32_MAX.
    if (fireArmsTemplate()->m_numOfMag == -1)
        return -1;
    std::vector<int32_t>& magazines = getMagazines();
    if (!magazines.empty() && magazines.front() == -1)
        return -1;
    int64_t total = 0;
    for (int32_t rounds : magazines)
        total += rounds;
    return int32_t(std::min<int64_t>(total, INT32_MAX));
}

IPlayer* FireArms::getControllingPlayer()
{
    auto* control = static_cast<IPlayerControlObject*>(findPlayerControlObject(static_cast<IObject*>(this)));
    return control != nullptr ? control->getPlayer() : nullptr;
}

void FireArms::updateAmmoCount()
{
    int32_t total = getTotalAmmo();
    // Only growth is told to the server, and only for a weapon a player controls; a smaller total
    // is just remembered.
    if (total > m_reportedTotal)
        if (IGameServer* server = getGameServer())
            if (IPlayer* player = getControllingPlayer())
                server->playerAmmunitionGrew(player->getId());
    m_reportedTotal = total;
}

void FireArms::accountRound()
{
    FireArmsTemplate* t = fireArmsTemplate();
    m_roundAccounted = true;
    std::vector<int32_t>& magazines = getMagazines();
    if (!magazines.empty() && magazines.front() > 0) {
        size_t muzzles = t->m_fireArmsPositions.size();
        // A salvo from several muzzles costs one round per muzzle, unless they fire in turn or the
        // blast counts as one. With two muzzles a magazine of 5 goes to 3, and one of 1 stops at 0
        // instead of reaching -1, the marker for uncounted rounds.
        int32_t used = (t->m_asynchronyFire || muzzles < 2 || t->m_blastAmmoCount) ? 1 : int32_t(muzzles);
        magazines.front() = std::max(magazines.front() - used, 0);
        m_reportedTotal = std::max(m_reportedTotal - used, 0);
    }
    if (t->m_destroyVehicleWhenNoAmmo && m_reportedTotal == 0)
        if (auto* damage = queryInterfaceAs<IServerDamage>(getGameServer()))
            damage->applyDamage(getRootParent(this), 1e10f, -1, -1, -1, Vec3(), -1, false, true);
    m_fireIntervalTimer = 0.0f;
    if (t->m_disableWhenFired)
        setVisibleRoundFlags(0x1, 0);
    else if (t->m_fireArmsPositions.size() < 2)
        setVisibleRoundFlags(0x2, 0);
    // The charge is spent with the shot, so the next one heats up from 0.
    if (t->m_velocityDependentOnHeat) {
        m_charging = false;
        m_heat = 0.0f;
    }
}

void FireArms::startReload()
{
    FireArmsTemplate* t = fireArmsTemplate();
    // A weapon with magazine size 0 or magType 1 never starts the timer.
    if (t->m_magSize == 0 || t->m_magType == 1)
        return;
    if (t->m_allowReloadOnEmptyClipOnly && getCurrentMagazine() > 0)
        return;
    m_reloadTimer = t->m_reloadTime;
    if (t->m_hideDuringFireTime > 0.0f)
        if (IObject* child = getFirstChild())
            child->setFlags(0, 0x1);
    if (isZoomed())
        zoom(false);
}

void FireArms::completeReload()
{
    FireArmsTemplate* t = fireArmsTemplate();
    // A round still unaccounted takes this call for itself; accountRound sets the flag, so the
    // reload proper happens on a later call.
    if (!m_roundAccounted) {
        accountRound();
        return;
    }
    setVisibleRoundFlags(0x2, t->m_disableWhenFired ? 0x1 : 0);
    if (t->m_magType == 1)
        return;
    std::vector<int32_t>& magazines = getMagazines();
    // Uncounted magazines refill the front one in place. Otherwise the front one is thrown away
    // with its rounds: 7, 30, 30 becomes 30, 30. The last magazine is never removed, so the list
    // doesn't run empty here.
    if (t->m_numOfMag == -1) {
        if (!magazines.empty())
            magazines.front() = t->boundedMagazineSize();
    } else if (magazines.size() > 1) {
        magazines.erase(magazines.begin());
    }
    m_clipLoaded = getCurrentMagazine() > 0;
}

void FireArms::ejectClip()
{
    m_ejectTimer = fireArmsTemplate()->m_ejectClipTime;
    m_clipLoaded = false;
}

// Returns the rounds that found no room. Weapons that don't count magazines, and those without a
// magazine size, give everything back.
int32_t FireArms::addAmmo(int32_t rounds)
{
    FireArmsTemplate* t = fireArmsTemplate();
    int32_t size = t->boundedMagazineSize();
    if (size == 0 || t->m_magSize == -1 || t->m_numOfMag == -1)
        return rounds;
    std::vector<int32_t>& magazines = getMagazines();
    int32_t left = 0;
    if (t->m_numOfMag == 1) {
        if (magazines.empty())
            magazines.push_back(0);
        // With a single magazine the rounds go straight into it: 20 of 30 plus 15 gives a full 30
        // and returns 5.
        int64_t sum = int64_t(magazines.front()) + rounds;
        left = int32_t(std::max<int64_t>(sum - size, 0));
        magazines.front() = int32_t(std::min<int64_t>(sum, size));
    } else if (int32_t(magazines.size()) < t->boundedMagazineCount()) {
        // Loose rounds collect until they fill a whole magazine. With size 30, one of 3 magazines
        // present and 45 rounds given, one magazine is added, 15 wait in m_partialMagazine and 0
        // is returned.
        m_partialMagazine = int32_t(std::min<int64_t>(int64_t(m_partialMagazine) + rounds, INT32_MAX));
        while (m_partialMagazine >= size && int32_t(magazines.size()) < t->boundedMagazineCount()) {
            magazines.push_back(size);
            m_partialMagazine -= size;
        }
        // Once the weapon is full, the loose rounds go back to the giver: with 2 of 3 magazines
        // and 20 loose, 50 more make 70, of which 30 become a magazine and 40 are returned.
        if (int32_t(magazines.size()) >= t->boundedMagazineCount()) {
            left = m_partialMagazine;
            m_partialMagazine = 0;
        }
    } else {
        left = rounds;
    }
    // Reloads by itself only with an empty front magazine and a spare behind it, and not while
    // another timer runs.
    if (t->m_autoReload && timersRunOut() && getCurrentMagazine() == 0 && magazines.size() > 1)
        sendReload(nullptr);
    updateAmmoCount();
    return left;
}

// ---- readiness ----

bool FireArms::timersRunOut() const
{
    return m_ejectTimer <= 0.0f && m_reloadTimer <= 0.0f && m_fireIntervalTimer <= 0.0f;
}

bool FireArms::magazineReady()
{
    std::vector<int32_t>& magazines = getMagazines();
    // An empty list and the -1 marker both count as loaded.
    return magazines.empty() || magazines.front() > 0 || magazines.front() == -1;
}

bool FireArms::canFireNow()
{
    if (m_waitingForReady || m_fireOnceLatch || m_ejectTimer > 0.0f || m_reloadTimer > 0.0f ||
        m_overheatTimer > 0.0f)
        return false;
    // Only a timer strictly between 0 and the interval blocks. With an interval of 0.1, a timer at
    // 0.04 blocks, while one at 0 or still at the full 0.1 passes.
    if (m_fireIntervalTimer > 0.0f && m_fireIntervalTimer < m_rateInterval)
        return false;
    return !m_firePending && magazineReady();
}

bool FireArms::canFire()
{
    // The check runs down the chain of child weapons, so one that isn't ready holds back its
    // parents.
    if (FireArms* child = getChildWeapon(); child != nullptr && !child->canFire())
        return false;
    return !m_altFireLatch && canFireNow();
}

FireArms* FireArms::lastChildWeapon()
{
    FireArms* weapon = this;
    for (int32_t i = 0; i < c_maxWeaponLinks; ++i) {
        FireArms* child = weapon->getChildWeapon();
        if (child == nullptr || child == weapon)
            break;
        weapon = child;
    }
    return weapon;
}

bool FireArms::canAutoFire(int32_t input)
{
    // Looser than canFireNow: a pending shot or a running interval stops only a fireOnce weapon,
    // and m_waitingForReady isn't asked.
    if (input != c_inputFire || m_fireOnceLatch || m_altFireLatch || m_ejectTimer > 0.0f || m_reloadTimer > 0.0f ||
        m_overheatTimer > 0.0f)
        return false;
    FireArmsTemplate* t = fireArmsTemplate();
    if (t->m_fireOnce) {
        if (m_firePending && m_fireDelayTimer < t->m_fireDelay)
            return false;
        if (m_fireIntervalTimer != m_rateInterval && m_fireIntervalTimer > 0.0f)
            return false;
    }
    return magazineReady();
}

bool FireArms::isFiring()
{
    // The pending shot is read from the last child weapon, but the interval timer from the end of
    // its link chain, where the rounds are.
    FireArms* last = lastChildWeapon();
    FireArms* weapon = last->linkEnd();
    return last->m_firePending ||
           (weapon->m_fireIntervalTimer > 0.0f && weapon->m_fireIntervalTimer <= last->m_rateInterval);
}

float FireArms::getReloadTimer() { return std::max(linkEnd()->m_reloadTimer, 0.0f); }
float FireArms::getEjectTimer() { return std::max(linkEnd()->m_ejectTimer, 0.0f); }
float FireArms::getFireIntervalTimer() { return std::max(linkEnd()->m_fireIntervalTimer, 0.0f); }
// An exact comparison, so it holds only until the timer first counts down.
bool FireArms::hasReloadJustStarted() { return linkEnd()->m_reloadTimer == fireArmsTemplate()->m_reloadTime; }
bool FireArms::hasEjectJustStarted() { return linkEnd()->m_ejectTimer == fireArmsTemplate()->m_ejectClipTime; }

bool FireArms::canOverheat()
{
    FireArmsTemplate* t = fireArmsTemplate();
    // Heat can build up only if a shot adds more than one update cools away.
    return t->m_heatAddWhenFire > t->m_coolDownPerUpdate;
}

float FireArms::getChangeLockTime()
{
    float notAllowed = fireArmsTemplate()->m_timeToNotAllowChange;
    // -1 is passed on as a marker; otherwise an interval of 1.5 with 0.5 not allowed gives 1.0.
    return notAllowed == -1.0f ? -1.0f : m_rateInterval - notAllowed;
}

void FireArms::setAltFireLatch(bool on)
{
    m_altFireLatch = on;
    m_lastAltFireTime = on ? m_clock : 0.0f;
}

// ---- the pool ----

int32_t FireArms::getPoolSize()
{
    return getGameServer() != nullptr ? int32_t(m_pool.size()) : 0;
}

void FireArms::detonatePooledProjectiles()
{
    if (getGameServer() == nullptr)
        return;
    // Projectiles resting in the pool and those already detonated are passed over, and an emptied
    // reference fails the cast.
    for (const ObjectRef& pooled : m_pool)
        if (auto* p = dynamic_cast<Projectile*>(pooled.get()); p != nullptr && p->isInFlight() && !p->isDetonated())
            p->detonate();
}

int32_t FireArms::countActivePooledProjectiles()
{
    if (getGameServer() == nullptr)
        return 0;
    int32_t active = 0;
    for (const ObjectRef& pooled : m_pool)
        if (auto* p = dynamic_cast<Projectile*>(pooled.get()); p != nullptr && p->isInFlight() && !p->isDetonated())
            ++active;
    return active;
}

} // namespace tovi::kov2::world
