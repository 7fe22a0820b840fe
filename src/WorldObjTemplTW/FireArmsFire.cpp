// The fire arm's shot and tick: events from the carrier, firing, the next
// projectile from the pool or the tracer template, spawning with the spread
// every machine draws alike, the per-tick timers, heat, recoil, deviation
// and zoom.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPhysicsSystem.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldPhysics/PhysicsUtil.h"
#include "TWGame/Game.h"
#include "TWGame/TWPlayer.h"
#include "WorldObjTemplTW/FireArms.h"
#include "WorldObjTemplTW/HandFireArms.h"
#include "WorldObjTemplTW/Projectile.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::kov2::world {

namespace {

const char* const c_fireArmsFireSource = "WorldObjTemplTW\\FireArmsFire";

constexpr uint32_t c_fireFlagHidden = 0x1;
constexpr uint32_t c_flagVisible = 0x2;
constexpr uint32_t c_fireFlagShown = 0x1000;
constexpr uint32_t c_flagFrameUpdate = 0x4000;
// Flags of re-simulation: timers hold.
constexpr uint32_t c_fireUpdateResimulation = 0x4;
constexpr float c_deviationThreshold = 0.01f;
constexpr float c_fireTicksPerSecond = 30.0f;
constexpr float c_fovSpeed = 5.0f;
constexpr float c_zoomWaitsForSoldier = 10000.0f;
constexpr float c_placingReach = 10000.0f;

// What a placing ray may hit: collidable objects outside the carrier, whose
// own shapes the ray starts in.
class PlacementFilter final : public ObjectFlagFilter {
public:
    explicit PlacementFilter(IObject* carrierRoot) : ObjectFlagFilter(OFCollidable), m_root(carrierRoot) {}
    bool accept(IObject* object) override
    {
        return ObjectFlagFilter::accept(object) && getRootParent(object) != m_root;
    }

private:
    IObject* m_root;
};

IPlayer* playerOf(const void* data) { return static_cast<IPlayer*>(const_cast<void*>(data)); }

TWSoldier* asSoldier(IObject* object) { return FireArms::soldierOf(object); }

float gravity() { return physicsSystem != nullptr ? physicsSystem->getGravity() : 9.81f; }

} // namespace

TWSoldier* FireArms::soldierOf(IObject* object)
{
    if (object == nullptr || object->getTemplate() == nullptr ||
        object->getTemplate()->getClassId() != c_classIdSoldierTemplate)
        return nullptr;
    return dynamic_cast<TWSoldier*>(object);
}

// ---- the spread ----

const std::array<int32_t, 1024>& spreadTable()
{
    static const std::array<int32_t, 1024> table = [] {
        std::array<int32_t, 1024> values{};
        uint32_t x = 1;
        for (int32_t& value : values) {
            x = x * 214013u + 2531011u;
            value = int32_t((x >> 16) & 0x7FFF);
        }
        return values;
    }();
    return table;
}

void spreadDraws(int32_t tick, int32_t muzzle, float deviation, float& u1, float& u2)
{
    const std::array<int32_t, 1024>& table = spreadTable();
    uint32_t k = (uint32_t(tick) + uint32_t(muzzle)) % 1024u;
    Random random(int32_t((uint32_t(table[k]) + k) & 0x7FFFFFFFu));
    u1 = -deviation + random.nextFloat() * 2.0f * deviation;
    uint32_t k2 = (k + 512u) % 1024u;
    random.setState(int32_t((uint32_t(table[k2]) + k2) & 0x7FFFFFFFu));
    u2 = -deviation + random.nextFloat() * 2.0f * deviation;
}

int32_t FireArms::currentTick()
{
    // The world runs 30 ticks a second from game time 0.
    IGame* game = getCurrentGame();
    return game != nullptr ? truncateToInt32(float(game->getGameTime()) * c_fireTicksPerSecond + 0.5f) : 0;
}

bool FireArms::isHumanShooter(IPlayer* player)
{
    return player != nullptr && !player->testFlags(c_playerIsAi) && !player->testFlags(c_playerIsNetwork);
}

// ---- visible rounds and barrels ----

void FireArms::init()
{
    AnimatedBundle::init();
    FireArmsTemplate* t = fireArmsTemplate();
    const std::vector<Vec3>& muzzles = t->m_fireArmsPositions;
    if (m_visibleRounds.empty() && m_visibleDummyTemplate != nullptr) {
        size_t count = std::max<size_t>(muzzles.size(), 1);
        for (size_t i = 0; i < count; ++i)
            if (IObject* round = attachVisible(m_visibleDummyTemplate, muzzles.empty() ? Vec3() : muzzles[i])) {
                round->setFlags(c_flagVisible, 0);
                m_visibleRounds.push_back(round);
            }
    }
    if (m_barrels.empty() && m_visibleBarrelTemplate != nullptr)
        for (const Vec3& at : muzzles)
            if (IObject* barrel = attachVisible(m_visibleBarrelTemplate, at))
                m_barrels.push_back(barrel);
}

IObject* FireArms::attachVisible(IObjectTemplate* objectTemplate, const Vec3& position)
{
    IObject* child = objectTemplate->createObject();
    if (child == nullptr)
        return nullptr;
    addChild(child);
    child->setPosition(position);
    child->init();
    return child;
}

void FireArms::setVisibleRoundFlags(uint32_t set, uint32_t clear)
{
    for (const ObjectRef& visible : m_visibleRounds)
        if (IObject* round = visible.get())
            round->setFlags(set, clear);
}

std::vector<IObject*> FireArms::resolved(const std::vector<ObjectRef>& refs)
{
    std::vector<IObject*> objects;
    objects.reserve(refs.size());
    for (const ObjectRef& ref : refs)
        objects.push_back(ref.get());
    return objects;
}

// ---- events ----

void FireArms::handleEvent(int32_t type, const void* data)
{
    IPlayer* player = playerOf(type == EFire || type == EAltFire || type == EEjectClip || type == EReload ||
                                       type == EReadyAfterSelection || type == EFireFromParent
                                   ? data
                                   : nullptr);
    FireArmsTemplate* t = fireArmsTemplate();
    m_humanShooter = isHumanShooter(player);
    if (m_waitingForReady) {
        if (type != EReadyAfterSelection)
            return;
        m_waitingForReady = false;
        m_fireOnceLatch = t->m_fireOnce;
        m_altFireLatch = t->m_altFireOnce;
        m_lastFireTime = m_lastAltFireTime = m_clock;
        setFlags(c_fireFlagShown, 0);
        m_showTimer = 1.0f;
        if (t->m_autoReload && getCurrentMagazine() == 0)
            sendReload(player);
        return;
    }
    switch (type) {
    case EFire:
    case EFireFromParent:
        m_lastFireTime = m_clock;
        if (!m_fireOnceLatch && t->m_inputFire == c_inputFire &&
            (getChildWeapon() == nullptr || getChildWeapon()->canFireNow()) && m_reloadTimer <= 0.0f &&
            m_overheatTimer <= 0.0f) {
            if (t->m_velocityDependentOnHeat)
                m_heat = 1.0f;
            m_charging = m_fired = true;
            if (m_fireIntervalTimer <= 0.0f && !t->m_autoFire)
                fire(player);
        }
        break;
    case EAltFire:
        m_lastAltFireTime = m_clock;
        if (m_altFireLatch)
            break;
        if (t->m_velocityDependentOnHeat) {
            m_charging = m_fired = true;
            m_pendingShooter = player;
            break;
        }
        if (t->m_zoomFov > 0.0f && m_delayedZoomTimer < 0.0f) {
            if (isZoomed())
                zoom(false);
            else if (m_reloadTimer <= 0.0f && m_overheatTimer <= 0.0f &&
                     (t->m_unZoomBetweenFireTime == 0.0f ||
                      (t->m_unZoomBetweenFireTime > 0.0f && m_fireIntervalTimer <= 0.0f)))
                zoom(true);
        }
        if (t->m_inputFire == c_inputAltFire && parentWeaponIdle() && m_reloadTimer <= 0.0f &&
            m_overheatTimer <= 0.0f) {
            m_charging = m_fired = true;
            if (m_fireIntervalTimer <= 0.0f && !t->m_autoFire)
                fire(player);
        }
        break;
    case EEjectClip:
        if (m_ejectTimer <= 0.0f && m_fireIntervalTimer <= 0.0f)
            ejectClip();
        break;
    case EReload:
        if (t->m_inputReload == c_inputReload && (getChildWeapon() == nullptr || getChildWeapon()->canFire()) &&
            timersRunOut()) {
            std::vector<int32_t>& magazines = getMagazines();
            bool notFull = getCurrentMagazine() != t->boundedMagazineSize();
            bool another = magazines.size() > 1 || t->m_numOfMag == -1;
            if ((notFull && another && getTotalAmmo() != 0) || !m_roundAccounted)
                startReload();
        }
        break;
    default:
        break;
    }
    if (type >= EFire && type <= EReload) {
        setFlags(c_fireFlagShown, 0);
        m_showTimer = 15.0f;
    }
    bool idle = m_ejectTimer <= 0.0f && m_reloadTimer <= 0.0f && m_overheatTimer <= 0.0f &&
                (m_fireIntervalTimer <= 0.0f || m_fireIntervalTimer > m_rateInterval) && !m_firePending;
    if (idle)
        AnimatedBundle::handleEvent(type, data);
}

bool FireArms::parentWeaponIdle()
{
    // A weapon under a hand fire arm fires on alternate fire only between the hand weapon's shots.
    auto* parent = dynamic_cast<HandFireArms*>(getParent());
    if (parent == nullptr)
        return true;
    return parent->m_reloadTimer <= 0.0f && parent->m_overheatTimer <= 0.0f &&
           (parent->m_fireIntervalTimer <= 0.0f || parent->m_fireIntervalTimer > parent->m_rateInterval);
}

// ---- the shot ----

namespace {
// The first script's patches a shot plays: the shot and its companion.
constexpr int32_t c_shotPatch = 0;
constexpr int32_t c_shotExtraPatch = 5;
// Its idle patches: two held while the weapon rests, and a fidget now and then.
constexpr int32_t c_idlePatches[] = {2, 3};
constexpr int32_t c_fidgetPatch = 4;

void startPatch(SoundContainer* container, int32_t index)
{
    if (SoundPatch* patch = container->getPatch(index))
        patch->start();
}
} // namespace

void FireArms::playShotSound()
{
    SoundObject* sound = getSoundObject();
    SoundContainer* shot = sound != nullptr ? sound->getContainer(0) : nullptr;
    const int32_t rounds = getCurrentMagazine();
    if (shot == nullptr || (rounds <= 0 && rounds != -1))
        return;
    for (int32_t index : {c_shotPatch, c_shotExtraPatch})
        startPatch(shot, index);
    m_idlePlayed = false;
    m_idleChoiceTime = 0.0f;
    m_fired = true;
}

void FireArms::updateIdleSound(float dt)
{
    SoundObject* sound = getSoundObject();
    if (sound == nullptr)
        return;
    const float sinceChoice = m_idleChoiceTime;
    m_idleChoiceTime += dt;
    m_fidgetClock += dt;
    const int32_t frequency = getSoundStreamUpdateFrequency();
    SoundContainer* first = sound->getContainer(0);
    if (first != nullptr && frequency > 0 && sinceChoice > 1.0f / float(frequency) && !m_fired && !m_idlePlayed) {
        if (SoundPatch* companion = first->getPatch(c_shotExtraPatch))
            companion->stop();
        for (int32_t index : c_idlePatches)
            startPatch(first, index);
        if (m_fidgetClock > m_fidgetTime) {
            startPatch(first, c_fidgetPatch);
            m_fidgetClock = 0.0f;
            // 0.5 to 1.5 s, on the 15-bit random range the timing was made for.
            m_fidgetTime = 0.5f + float(std::rand() % 32768) / 32767.0f;
        }
        m_idlePlayed = true;
    }
    m_fired = false;
}

void FireArms::fire(IPlayer* player)
{
    FireArmsTemplate* t = fireArmsTemplate();
    m_humanShooter = isHumanShooter(player);
    m_charging = m_fired = false;
    if (m_heat >= 1.0f && !t->m_velocityDependentOnHeat) {
        if (m_overheatTimer <= 0.0f)
            m_overheatTimer = t->m_timeDelayOnOverHeat;
        return;
    }
    if (m_fireDelayTimer > 0.0f) {
        m_firePending = true;
        m_pendingShooter = player;
        return;
    }
    m_pendingShooter.reset();
    m_fireDelayTimer = t->m_fireDelay;
    playShotSound();
    if (t->m_magType == 1) {
        std::vector<int32_t>& magazines = getMagazines();
        if (magazines.empty() || magazines.front() < 1)
            return;
        magazines.front() = std::max(magazines.front() - truncateToInt32(t->m_roundOfFire), 0);
        return;
    }
    if (t->m_magType == 2) {
        if (player != nullptr)
            placeProjectile(player);
        return;
    }
    if (m_projectileTemplate != nullptr)
        fireShot(player);
}

void FireArms::fireShot(IPlayer* player)
{
    FireArmsTemplate* t = fireArmsTemplate();
    if (!magazineReady() || getMagazines().empty()) {
        if (t->m_autoReload && getMagazines().size() > 0)
            sendReload(player);
        return;
    }
    if (t->m_recoilSpeed > 0.0f)
        m_recoilTime = 3.14f / t->m_recoilSpeed;
    if (!m_spawnSuppressed) {
        bool client = getGameServer() == nullptr;
        if (!(client && !m_projectileTemplate->getNetworkableInfo().empty()))
            spawnShot(player, getFireMatrix());
        else if (m_projectileTemplate->getClassId() == c_classIdVehicleTemplate)
            recordLeftVehicle(player);
    }
    m_fireIntervalTimer = m_rateInterval;
    if (!t->m_asynchronyFire)
        for (IObject* child = getFirstChild(); child != nullptr; child = child->getNextSibling())
            child->handleEvent(EFireFromParent, player);
    for (FireListener& listener : m_fireListeners)
        listener(*this);
    if (t->m_fireingForce != 0.0f)
        if (IPhysicsNode* node = physicsNodeOf(getRootParent(this))) {
            const Mat4& own = getAbsoluteMatrix();
            node->addVelocityAtPoint(getAbsolutePosition(), own.getRow(2) * -t->m_fireingForce);
        }
    m_fireDeviation = std::min(m_fireDeviation + t->m_fireDevAdded, t->m_fireDevMaximum);
    m_heat = t->m_velocityDependentOnHeat ? 0.0f : m_heat + t->m_heatAddWhenFire;
    if (t->m_hasRecoilForce)
        if (TWSoldier* soldier = asSoldier(getRootParent(this))) {
            soldier->startRecoil();
            m_shotTicks[size_t(m_shotTickIndex)] = currentTick();
            m_shotTickIndex = (m_shotTickIndex + 1) % int32_t(m_shotTicks.size());
        }
    m_hideTimer = t->m_hideDuringFireTime;
    if (m_hideTimer > 0.0f) {
        if (IObject* last = lastFiredRound())
            last->setFlags(c_flagVisible, 0);
        if (IObject* child = getFirstChild())
            child->setFlags(c_fireFlagHidden, 0);
    }
}

void FireArms::spawnShot(IPlayer* player, const Mat4& frame)
{
    FireArmsTemplate* t = fireArmsTemplate();
    int32_t muzzles = int32_t(t->m_fireArmsPositions.size());
    if (muzzles == 0) {
        spawnProjectile(player, frame, -1);
        return;
    }
    if (muzzles == 1) {
        spawnProjectile(player, frame, 0);
        return;
    }
    if (t->m_asynchronyFire) {
        if (m_asyncIndex >= muzzles)
            m_asyncIndex = 0;
        spawnProjectile(player, frame, m_asyncIndex);
        ++m_asyncIndex;
        return;
    }
    int32_t rounds = getCurrentMagazine();
    int32_t used = (rounds == -1 || rounds >= muzzles || t->m_blastAmmoCount) ? muzzles : rounds;
    for (int32_t i = 0; i < used; ++i)
        spawnProjectile(player, frame, i);
}

void FireArms::spawnProjectile(IPlayer* player, const Mat4& fireMatrix, int32_t muzzle)
{
    FireArmsTemplate* t = fireArmsTemplate();
    Mat4 frame = fireMatrix;
    if (muzzle >= 0) {
        Mat4 rotation;
        rotation.setIdentity();
        rotation.setRotationYawPitchRoll(t->m_fireArmsRotations[size_t(muzzle)]);
        frame.setProduct(rotation, fireMatrix);
    }
    Vec3 velocity = frame.getRow(2) * t->m_velocity;
    if (t->m_velocityDependentOnHeat)
        velocity = velocity * m_heat;
    if (m_totalDeviation > c_deviationThreshold) {
        float u1 = 0.0f, u2 = 0.0f;
        spreadDraws(currentTick(), std::max(muzzle, 0), m_totalDeviation, u1, u2);
        velocity = velocity + frame.getRow(1) * (t->m_velocity * 0.01f * u1) +
                   frame.getRow(0) * (t->m_velocity * 0.01f * u2);
    }
    Vec3 spin = t->m_rotationalSpeed == Vec3() ? Vec3() : frame.transformVector(t->m_rotationalSpeed);
    Vec3 offset = t->m_projectilePosition;
    if (muzzle >= 0)
        offset = offset + t->m_fireArmsPositions[size_t(muzzle)];
    Vec3 start = frame.transformPoint(offset);
    frame.setRow(3, start);
    size_t index = size_t(std::max(muzzle, 0));
    if (IObject* barrel = muzzle >= 0 && index < m_barrels.size() ? m_barrels[index].get() : nullptr)
        barrel->handleEvent(EFireFromParent, player);
    if (IObject* round = index < m_visibleRounds.size() ? m_visibleRounds[index].get() : nullptr)
        round->setFlags(0, c_flagVisible);
    if (m_projectileTemplate->getClassId() == c_classIdVehicleTemplate) {
        ejectInto(player, frame);
        return;
    }
    bool tracer = false;
    IObject* projectile = nullptr;
    if (m_tracerTemplate != nullptr) {
        int32_t muzzles = int32_t(std::max<size_t>(t->m_fireArmsPositions.size(), 1));
        if (m_tracerCountdown > muzzles) {
            --m_tracerCountdown;
        } else {
            tracer = true;
            if (m_tracerCountdown > 1)
                --m_tracerCountdown;
            else
                drawTracerCountdown();
        }
    }
    projectile = nextProjectile(tracer ? m_tracerTemplate : m_projectileTemplate);
    if (projectile == nullptr)
        return;
    projectile->setAbsoluteMatrix(frame);
    countShot(player, projectile, start);
    // A camera is listed once its owner and team are known.
    if (auto* camera = dynamic_cast<Projectile*>(projectile); camera != nullptr && player != nullptr &&
                                                              camera->isPlacedCamera())
        if (auto* game = dynamic_cast<tw::Game*>(getCurrentGame()))
            game->addCamera(camera, player->getId());
    if (IPhysicsNode* node = physicsNodeOf(projectile)) {
        if (t->m_addRootSpeed)
            if (IPhysicsNode* root = physicsNodeOf(getRootParent(this))) {
                velocity = velocity + root->getVelocity();
                velocity.y -= gravity() * 2.0f / c_fireTicksPerSecond;
            }
        node->setVelocity(velocity);
        node->setPositionalAcceleration(Vec3());
        node->setRotationalVelocity(spin);
    } else {
        DebugMessage(DTError, c_fireArmsFireSource, __LINE__) << "No physicsNodeComp!";
    }
    // The clients make no pools: a placed one reaches them on its own.
    if (auto* p = dynamic_cast<Projectile*>(projectile); p != nullptr && p->isPlaced())
        p->announceToClients();
    m_roundAccounted = false;
}

namespace {

// The vehicle the weapon's player is thrown out of; null unless he sits in the weapon's vehicle.
IObject* vehicleLeftBy(IPlayer* player, IObject* weapon)
{
    IObject* own = player != nullptr ? player->getVehicle() : nullptr;
    IObject* root = own != nullptr ? getRootParent(own) : nullptr;
    return root != nullptr && root == getRootParent(weapon) ? root : nullptr;
}

} // namespace

void FireArms::recordLeftVehicle(IPlayer* player)
{
    if (IObject* left = vehicleLeftBy(player, this))
        player->setLeftVehicleId(int32_t(left->getId()));
}

void FireArms::ejectInto(IPlayer* player, const Mat4& frame)
{
    IGameServer* server = getGameServer();
    IObject* left = vehicleLeftBy(player, this);
    // A stand-in server that makes no objects for its clients or moves no players ejects nobody.
    auto* objects = queryInterfaceAs<IServerObjects>(server);
    if (objects == nullptr || left == nullptr)
        return;
    IObject* object = objects->createObjectOnAllClients(m_projectileTemplate, frame.getTranslation(), Vec3());
    if (object == nullptr)
        return;
    object->setAbsoluteMatrix(frame);
    auto* players = queryInterfaceAs<IServerPlayers>(server);
    if (players == nullptr || !players->movePlayerIntoObject(player, object))
        return;
    player->setLeftVehicleId(int32_t(left->getId()));
    player->setLeftVehicleTime(server->getGameTime());
}

void FireArms::countShot(IPlayer* player, IObject* projectile, const Vec3& start)
{
    auto* p = dynamic_cast<Projectile*>(projectile);
    if (p == nullptr || player == nullptr)
        return;
    p->setOwnerPlayer(player->getId());
    p->setStartPosition(start);
    p->setInitialSpeed(fireArmsTemplate()->m_velocity);
    // The kind is the weapon's template, or the vehicle's for a shooter who
    // does not control a soldier; the player's statistics count by it.
    IObjectTemplate* kind = getTemplate();
    IObject* root = getRootParent(this);
    if (asSoldier(player->getVehicle()) == nullptr && root != nullptr && root != this && root->getTemplate() != nullptr)
        kind = root->getTemplate();
    p->setWeaponKind(kind->getId());
    if (tw::TWPlayer* shooter = tw::TWPlayer::from(player)) {
        p->setShooterTeam(shooter->getTeam());
        shooter->addBulletFired(kind->getId());
        shooter->addWeaponShot(kind->getId());
    }
}

IObject* FireArms::nextProjectile(IObjectTemplate* projectileTemplate)
{
    if (projectileTemplate == nullptr)
        return nullptr;
    if (projectileTemplate->getClassId() == c_classIdVehicleTemplate) {
        DebugMessage(DTAssert, c_fireArmsFireSource, __LINE__) << "What are you doing here?";
        return nullptr;
    }
    if (getMagazines().empty())
        return nullptr;
    IObject* projectile = nullptr;
    if (!projectileTemplate->getNetworkableInfo().empty()) {
        if (getGameServer() == nullptr || m_pool.empty())
            return nullptr;
        // The next round still there: a freed one's turn passes.
        for (size_t tried = 0; tried < m_pool.size() && projectile == nullptr; ++tried) {
            m_poolLastFired = m_poolNext;
            projectile = m_pool[size_t(m_poolNext)].get();
            m_poolNext = (m_poolNext + 1) % int32_t(m_pool.size());
        }
        if (projectile == nullptr)
            return nullptr;
        if (auto* p = dynamic_cast<Projectile*>(projectile); p != nullptr && p->isInFlight())
            p->rest();
    } else {
        projectile = projectileTemplate->createObject();
        if (projectile == nullptr)
            return nullptr;
        projectile->init();
    }
    if (projectileTemplate != m_tracerTemplate && fireArmsTemplate()->m_velocity > 150.0f)
        projectile->setFlags(0x2, 0x802);
    if (auto* p = dynamic_cast<Projectile*>(projectile))
        p->launch();
    return projectile;
}

void FireArms::retireLastPlaced()
{
    if (m_lastPlacedId == 0 || objectManager == nullptr)
        return;
    ObjectMap& objects = objectManager->getAllObjects();
    auto found = objects.find(m_lastPlacedId);
    if (found != objects.end())
        if (auto* last = dynamic_cast<Projectile*>(found->second); last != nullptr && !last->isRemoved())
            last->rest();
}

bool FireArms::findPlacement(const Vec3& start, const Vec3& ray, Vec3& hit)
{
    bool found = false;
    float nearest = 0.0f;
    if (objectManager != nullptr) {
        PlacementFilter filter(getRootParent(this));
        IObject* object = nullptr;
        Vec3 normal;
        if (objectManager->intersectSegment(object, hit, normal, start, ray, &filter)) {
            found = true;
            nearest = (hit - start).length();
        }
    }
    SegmentHit ground;
    if (geom::IVectorCollider* terrain = terrainCollider();
        terrain != nullptr && testSegment(terrain, Mat4::identity(), start, ray, ground, false)) {
        float distance = (ground.point - start).length();
        if (!found || distance < nearest) {
            hit = ground.point;
            found = true;
        }
    }
    return found;
}

void FireArms::placeProjectile(IPlayer* player)
{
    if (getGameServer() == nullptr)
        return;
    retireLastPlaced();
    IObject* projectile = nextProjectile(m_projectileTemplate);
    if (projectile == nullptr) {
        DebugMessage(DTWarning, c_fireArmsFireSource, __LINE__) << "Can't create projectile!";
        return;
    }
    m_lastPlacedId = projectile->getId();
    Vec3 from = getFirePosition();
    Vec3 hit;
    if (!findPlacement(from, getFireMatrix().getRow(2) * c_placingReach, hit))
        return;
    Mat4 frame;
    frame.setLookAt(from + Vec3(0.0f, 30.0f, 0.0f), hit, Vec3(0.0f, 1.0f, 0.0f));
    frame.setRow(3, hit);
    projectile->setAbsoluteMatrix(frame);
    if (auto* p = dynamic_cast<Projectile*>(projectile)) {
        p->setStartPosition(hit);
        p->setOwnerPlayer(player->getId());
        if (tw::TWPlayer* owner = tw::TWPlayer::from(player))
            p->setShooterTeam(owner->getTeam());
        p->announceToClients();
    }
    if (auto* game = dynamic_cast<tw::Game*>(getCurrentGame()))
        game->addProjectile(projectile, player->getId());
}

IObject* FireArms::fireCamera()
{
    if (!fireArmsTemplate()->m_fireInCameraDof)
        return nullptr;
    IPlayer* player = getControllingPlayer();
    return player != nullptr ? asObject(player->getCamera()) : nullptr;
}

const Mat4& FireArms::getFireMatrix()
{
    IObject* camera = fireCamera();
    return camera != nullptr ? camera->getAbsoluteMatrix() : getAbsoluteMatrix();
}

const Vec3& FireArms::getFirePosition()
{
    IObject* camera = fireCamera();
    return camera != nullptr ? camera->getAbsolutePosition() : getAbsolutePosition();
}

Vec3 FireArms::getProjectilePosition()
{
    FireArmsTemplate* t = fireArmsTemplate();
    if (t->m_fireArmsPositions.empty())
        return t->m_projectilePosition;
    size_t index = m_asyncIndex < t->m_fireArmsPositions.size() ? m_asyncIndex : 0;
    return t->m_fireArmsPositions[index];
}

// ---- the tick ----

void FireArms::updateInGroup(float dt, uint32_t updateFlags)
{
    AnimatedBundle::updateInGroup(dt, updateFlags);
    FireArmsTemplate* t = fireArmsTemplate();
    bool resimulation = (updateFlags & c_fireUpdateResimulation) != 0;
    if (!m_roundAccounted && m_fireIntervalTimer == 0.0f) {
        if (TWSoldier* soldier = asSoldier(getRootParent(this)))
            soldier->handleEvent(EReload, nullptr);
        m_waitingForReady = false;
    }
    if (resimulation && t->m_hasRecoilForce)
        if (TWSoldier* soldier = asSoldier(getRootParent(this)))
            for (int32_t tick : m_shotTicks)
                if (tick == currentTick())
                    soldier->startRecoil();
    if (m_delayedZoomTimer >= 0.0f && !resimulation) {
        m_delayedZoomTimer -= dt;
        if (m_delayedZoomTimer < 0.0f)
            zoom(true);
    }
    if (!resimulation) {
        bool latch = m_clock == m_lastFireTime;
        if (!latch && m_fireOnceLatch && isZoomed() && t->m_unZoomBetweenFireTime > 0.0f)
            zoom(false);
        m_fireOnceLatch = latch && t->m_fireOnce;
    }
    m_altFireLatch = m_clock == m_lastAltFireTime && t->m_altFireOnce;
    if (resimulation)
        return;
    bool reloading = m_reloadTimer > 0.0f;
    updateTimers(dt);
    m_clock += dt;
    if (t->m_ejectClipTime > 0.0f && m_humanShooter && m_clipLoaded && m_ejectTimer <= 0.0f &&
        m_fireIntervalTimer <= 0.0f && getCurrentMagazine() < 1) {
        IObject* parent = getParent();
        (parent != nullptr ? parent : this)->handleEvent(EEjectClip, nullptr);
    }
    if (timersRunOut() && !getMagazines().empty() && getCurrentMagazine() == 0 && t->m_autoReload) {
        TWSoldier* soldier = asSoldier(getParent());
        (soldier != nullptr ? static_cast<IObject*>(soldier) : this)->handleEvent(EReload, nullptr);
    }
    if (m_firePending) {
        m_fireDelayTimer -= dt;
        if (m_fireDelayTimer <= 0.0f) {
            m_fireDelayTimer = 0.0f;
            m_firePending = false;
            fire(m_pendingShooter.get());
        }
    }
    if (m_hideTimer > 0.0f) {
        m_hideTimer -= dt;
        IObject* last = lastFiredRound();
        if (m_hideTimer > 0.0f) {
            if (last != nullptr)
                last->setFlags(0, c_flagVisible);
        } else {
            if (last != nullptr)
                last->setFlags(c_flagVisible, 0);
            m_hideTimer = 0.0f;
            if (IObject* child = getFirstChild())
                child->setFlags(0, c_fireFlagHidden);
            if (t->m_fireDelay > 0.0f && getCurrentMagazine() == 1) {
                accountRound();
                if (TWSoldier* soldier = asSoldier(getParent()))
                    soldier->selectNextUsableItem();
            }
        }
    }
    if (t->m_autoFire && m_reloadTimer <= 0.0f && m_overheatTimer <= 0.0f) {
        if (m_fireIntervalTimer <= 0.0f)
            fire(nullptr);
        m_charging = m_fired = true;
    }
    bool keepShown = false;
    if (t->m_magType == 1 && !getMagazines().empty()) {
        int64_t filled = int64_t(getMagazines().front()) + truncateToInt32(t->m_reloadTime);
        if (filled > t->m_magSize) {
            getMagazines().front() = t->m_magSize;
        } else {
            getMagazines().front() = int32_t(std::max<int64_t>(filled, INT32_MIN));
            keepShown = true;
        }
    }
    updateHeat();
    updateIdleSound(dt);
    // Heard at the listener while its own player looks through his eyes.
    if (SoundObject* sound = getSoundObject())
        sound->setAttachToListener(isAttachedToLocalPlayer());
    if (!reloading && !keepShown) {
        m_showTimer -= dt;
        if (m_showTimer <= 0.0f)
            setFlags(0, c_flagFrameUpdate | c_fireFlagShown);
    }
}

void FireArms::updateTimers(float dt)
{
    if (m_reloadTimer > 0.0f) {
        m_reloadTimer -= dt;
        if (getGameServer() == nullptr && getCurrentMagazine() == fireArmsTemplate()->boundedMagazineSize())
            m_reloadTimer = 0.0f;
        if (m_reloadTimer <= 0.0f) {
            m_reloadTimer = 0.0f;
            completeReload();
        }
    }
    m_ejectTimer = std::max(m_ejectTimer - dt, 0.0f);
    if (m_fireIntervalTimer > 0.0f) {
        m_fireIntervalTimer -= dt;
        if (m_fireIntervalTimer <= 0.0f)
            accountRound();
    }
    m_overheatTimer = std::max(m_overheatTimer - dt, 0.0f);
}

void FireArms::updateHeat()
{
    FireArmsTemplate* t = fireArmsTemplate();
    if (!t->m_velocityDependentOnHeat) {
        if (m_fireIntervalTimer <= 0.0f && m_overheatTimer <= 0.0f)
            m_heat = std::max(m_heat - t->m_coolDownPerUpdate, 0.0f);
        return;
    }
    if (m_firePending || m_fireIntervalTimer > 0.0f || m_reloadTimer > 0.0f)
        return;
    if (m_charging) {
        m_heat = std::min(m_heat + t->m_heatAddWhenFire, 1.0f);
        m_charging = false;
    } else if (m_heat > c_deviationThreshold) {
        fire(m_pendingShooter.get());
        if (TWSoldier* soldier = asSoldier(getParent()))
            soldier->playFireAnimation();
    }
}

int32_t FireArms::getRecoilStrength()
{
    if (!fireArmsTemplate()->m_hasRecoilForce)
        return 0;
    int32_t now = currentTick();
    int32_t strongest = 0;
    for (int32_t tick : m_shotTicks)
        if (tick <= now)
            strongest = std::max(strongest, 20 - (now - tick));
    return strongest;
}

// ---- deviation and zoom ----

void FireArms::updateDeviation(bool) { completeDeviation(0.0f, 1.0f); }

void FireArms::completeDeviation(float parts, float recoveryScale)
{
    FireArmsTemplate* t = fireArmsTemplate();
    m_fireDeviation = std::max(m_fireDeviation - recoveryScale * t->m_fireDevRecovery, 0.0f);
    m_totalDeviation = t->m_minDev + parts + m_extraDeviation + m_fireDeviation;
    m_extraDeviation = 0.0f;
}

void FireArms::addDeviation(float deviation)
{
    m_extraDeviation = deviation;
    updateDeviation();
    m_extraDeviation = deviation;
}

void FireArms::zoom(bool on)
{
    FireArmsTemplate* t = fireArmsTemplate();
    if (t->m_zoomFov < 0.0f)
        return;
    m_delayedZoomTimer = -1.0f;
    if (on) {
        if (m_storedFov != -1.0f)
            return;
        if (TWSoldier* soldier = asSoldier(getParent()); soldier != nullptr && !soldier->isFirstPerson()) {
            m_storedFov = c_zoomWaitsForSoldier;
            return;
        }
        float current = rend::renderView != nullptr ? rend::renderView->getFov() : 0.0f;
        m_storedFov = m_fovTarget >= 0.0f ? m_fovTarget : current;
        m_fovTarget = t->m_zoomFov;
        setFlags(c_fireFlagShown | c_flagFrameUpdate, 0);
        if (t->m_soldierZoomFov > 0.0f)
            updateSoldierCamera(true);
        return;
    }
    if (m_storedFov > 0.0f && m_storedFov < c_zoomWaitsForSoldier) {
        if ((getFlags() & c_fireFlagHidden) != 0) {
            m_fovTarget = -1.0f;
            if (rend::renderView != nullptr)
                rend::renderView->setFov(m_storedFov);
        } else {
            m_fovTarget = m_storedFov;
            setFlags(c_fireFlagShown | c_flagFrameUpdate, 0);
        }
        updateSoldierCamera(false);
    } else if (m_storedFov < 0.0f && m_fovTarget > 0.0f) {
        if (rend::renderView != nullptr)
            rend::renderView->setFov(m_fovTarget);
        m_fovTarget = -1.0f;
    }
    m_storedFov = -1.0f;
}

void FireArms::updateSoldierCamera(bool zoomed)
{
    TWSoldier* soldier = asSoldier(getParent());
    if (soldier == nullptr)
        return;
    FireArmsTemplate* t = fireArmsTemplate();
    soldier->setZoomTarget(zoomed ? t->m_soldierZoomFov : 1.0f);
    soldier->setTargetCameraOffset(zoomed ? t->m_soldierZoomPosition : t->m_soldierCameraPosition);
}

void FireArms::handleFrameUpdate()
{
    if (m_fovTarget < 0.0f) {
        setFlags(0, c_flagFrameUpdate);
        return;
    }
    if (rend::renderView == nullptr)
        return;
    float dt = 1.0f / c_fireTicksPerSecond;
    float fov = rend::renderView->getFov();
    float step = std::clamp(m_fovTarget - fov, -c_fovSpeed * dt, c_fovSpeed * dt);
    rend::renderView->setFov(fov + step);
    if (std::fabs(m_fovTarget - (fov + step)) < 0.001f)
        m_fovTarget = -1.0f;
}

} // namespace tovi::kov2::world
