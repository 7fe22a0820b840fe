// The soldier's creation, lifecycle, player control, view and tick updates;
// its input handling is in SoldierMovement.cpp and its animation layers in
// SoldierAnimation.cpp.
#include "WorldObjTemplTW/TWSoldier.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Engine/BoneAnimation/AnimationStateMachine.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/ClassIds.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomBase/ISkinnedGeometry.h"
#include "Engine/GeomBase/SkeletonCollisionMesh.h"
#include "Engine/Math/Random.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPhysicsSystem.h"
#include "Engine/World/IResponsePhysics.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/World/ObjectLookup.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplFx/Emitter.h"
#include "Engine/WorldObject/ObjectArmor.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWGame/TWPlayer.h"
#include "WorldObjTemplTW/KitPart.h"
#include "WorldObjTemplTW/SoldierSettings.h"
#include "WorldObjTemplTW/SoldierSoundHandler.h"

namespace tovi::kov2::world {

// Carries a soldier from creation to destruction. The constructor copies the template's skeleton
// into a drawn and a collision instance, binds the parts to them and gathers cameras and
// positions. In each tick updateInGroup records the position, runs the base update, then posture,
// parachute and camera, and ends in updateDead or updateAlive. Contacts store the ground normal
// and the ladder that later steps read, and handleDamage sets m_dead, which switches the branch.
// The player is kept as an id and looked up when needed. Replayed ticks skip sound, history and
// camera.
static_assert(fitsObjectPool<TWSoldier>, "TWSoldier is larger than an object pool element");

namespace {

const char* const c_twSoldierSource = "WorldObjTemplTW\\TWSoldier";

// The part geometries the soldier binds to its skeletons.
constexpr uint32_t c_iidSkeletonCollisionMesh = geom::ISkeletonCollisionMesh::c_iid;
// The mark of a drawn part.
constexpr uint32_t c_flagPartShown = 0x80000;
constexpr int32_t c_materialKilling = 99;
constexpr int32_t c_materialWater = 1;
constexpr int32_t c_firstLadderMaterial = 192;
constexpr int32_t c_lastLadderMaterial = 195;
constexpr uint32_t c_ladderCollisionGroup = 4;
constexpr float c_killingDamage = 1e10f;
// The event after which collisions with an object are no longer ignored.
constexpr int32_t c_eventTimer = 22;
constexpr int32_t c_soldierEventDestroyed = 21;
// ignoreCollisionsWith posts c_eventTimer with this delay, and handleEvent then drops the ignored
// object.
constexpr float c_ignoreCollisionSeconds = 2.0f;
// Sound states handed over at once.
constexpr int32_t c_soundStateHit = 19;
constexpr int32_t c_soundStateHealed = 22;
// Seconds between re-poses of the collision skeleton, at least.
constexpr float c_reposePeriod = 0.5f;

bool isOnGameServer() { return getGameServer() != nullptr; }

// setFlags takes the bits to set first and the bits to clear second, so the flag goes into one
// mask and the other stays 0.
void setFlag(IObject* object, uint32_t flag, bool on) { object->setFlags(on ? flag : 0u, on ? 0u : flag); }

// dynamic_cast<SimpleObjectTemplate*> of a part's template, its answer kept
// by the template's dynamic type: the cast walks the classes, comparing
// their names, for each part of each soldier in every frame.
SimpleObjectTemplate* simpleTemplateOf(IObjectTemplate* objectTemplate)
{
    if (objectTemplate == nullptr)
        return nullptr;
    // One list per thread, so no lock is needed. It gains one entry for each dynamic type met, so
    // the linear search stays short.
    thread_local std::vector<std::pair<const std::type_info*, bool>> known;
    // typeid of the dereferenced pointer gives the dynamic type. The static_cast below relies on
    // it: an earlier dynamic_cast succeeded for exactly this type.
    const std::type_info* type = &typeid(*objectTemplate);
    for (const auto& [seen, simple] : known)
        if (seen == type)
            return simple ? static_cast<SimpleObjectTemplate*>(objectTemplate) : nullptr;
    auto* simple = dynamic_cast<SimpleObjectTemplate*>(objectTemplate);
    known.emplace_back(type, simple != nullptr);
    return simple;
}

// Either the flag or getFlagB is enough to count as a bot; an absent player is not one.
bool isBot(IPlayer* player) { return player != nullptr && (player->testFlags(c_playerIsAi) || player->getFlagB()); }

bool isRemote(IPlayer* player)
{
    return player != nullptr && (player->testFlags(c_playerIsNetwork) || player->getFlagA());
}

// The part's skeleton collision geometry, null when it has another.
geom::ISkeletonCollisionMesh* skeletonMeshOf(IObject* part)
{
    return part != nullptr ? static_cast<geom::ISkeletonCollisionMesh*>(
                                 part->getComponent(c_iidGeometry, c_iidSkeletonCollisionMesh))
                           : nullptr;
}

// The id of the position an object belongs to: the nearest player control
// object above it other than the soldier; 0 for the soldier's own parts.
int32_t owningPositionId(IObject* object, IObject* soldier)
{
    // The walk starts at the parent, so an object that is itself a position is counted under the
    // position above it, not under its own.
    for (IObject* o = object->getParent(); o != nullptr && o != soldier; o = o->getParent())
        if (auto* position = static_cast<IPlayerControlObject*>(o->queryInterface(IPlayerControlObject::c_iid)))
            return position->getPcoId();
    return 0;
}

// Rebuilds the rotation rows about a new up axis, keeping the forward direction.
Mat4 withUpAxis(const Mat4& matrix, const Vec3& up)
{
    // Up must have unit length, which both callers ensure. Forward is rebuilt at a right angle to
    // it: up (0, 1, 0) with forward (0, 0.6, 0.8) gives right (0.8, 0, 0), normalized to (1, 0,
    // 0), and forward (0, 0, 1). The translation row is carried over by the copy.
    Vec3 forward = matrix.getRow(2);
    Vec3 right = cross(up, forward);
    // Forward nearly parallel to up leaves no usable right axis, and normalizing it would divide
    // by almost zero, so the old matrix is returned.
    if (right.lengthSquared() < 1e-8f)
        return matrix;
    right.normalize();
    forward = cross(right, up);
    Mat4 result = matrix;
    result.setRow(0, right);
    result.setRow(1, up);
    result.setRow(2, forward);
    return result;
}

} // namespace

// ---- creation and destruction ----

TWSoldier::TWSoldier(TWSoldierTemplate* objectTemplate) : Bundle(objectTemplate)
{
    m_team = 0;
    setFlags(OFInUpdateList | OFUpdate | OFVisualUpdate | OFDynamic | OFChanged, 0);
    m_firstPersonMotion.setIdentity();
    // The root matrix comes before createSkeletons, which poses both instances from it; bindParts
    // in turn hands the parts pointers to those instances.
    m_skeletonRoot = soldierSkeletonRoot(objectTemplate->m_characterHeight);
    createSkeletons(objectTemplate);
    bindParts(objectTemplate);
    // Position id 0 selects cameras that have no other player control object between themselves
    // and the soldier.
    collectCameras(this, 0);
    collectPositions();
    m_partsWatch->watch();
    if (objectTemplate->needsResolution())
        objectTemplate->resolveIds();
    setDefaultLayerStates();
    m_lastUpperState = -1;
    // Made in its start state for each life: pooled memory carries no timers over.
    m_soundHandler.reset(createSoldierSoundHandler());
    // The object's sound started every set at once; a soldier's sets sound
    // only as his states ask, so a new soldier starts silent.
    if (SoundObject* sound = getSoundObject())
        sound->stop();
    // Every history slot starts at the present position, so a rewind in the first ticks of a life
    // interpolates between real places.
    for (Vec3& position : m_history)
        position = getAbsolutePosition();
    // Slot 0 is never used; a template asking for more slots than any kit fills is cut.
    m_itemSlots.assign(size_t(std::clamp(objectTemplate->m_itemCount, 1, 256)), -1);
    m_holderValue = objectTemplate->m_spareInt;
}

TWSoldier::~TWSoldier()
{
    // The parts, which point at the skeletons, went before their parent.
    if (IObjectManager* objects = manager())
        objects->removeControllableObject(this);
}

void TWSoldier::createSkeletons(TWSoldierTemplate* t)
{
    // Without a skeleton the soldier still exists but has no instances, so later steps such as
    // restPose and reposeCollisionSkeleton test the pointers first.
    geom::Skeleton* skeleton = t->getSkeleton();
    if (skeleton == nullptr) {
        DebugMessage(DTError, c_twSoldierSource, __LINE__) << "no skeleton set\n";
        return;
    }
    // The instances are copies by value: animating them leaves the template's skeleton in the pose
    // that restPose copies back. The parts keep raw pointers into this object, so it has to
    // outlive them.
    m_skeletonInstances = std::make_unique<SkeletonInstances>();
    m_skeletonInstances->drawn = *skeleton;
    m_skeletonInstances->collision = *skeleton;
    m_skeleton = &m_skeletonInstances->drawn;
    m_collisionSkeleton = &m_skeletonInstances->collision;
    for (geom::Skeleton* instance : {m_skeleton, m_collisionSkeleton}) {
        if (instance->getBoneCount() == 0)
            DebugMessage(DTError, c_twSoldierSource, __LINE__) << "error nBones 0\n";
        instance->updateBones(&m_skeletonRoot, -1);
    }
}

void TWSoldier::bindParts(TWSoldierTemplate* t)
{
    // The index among the direct children is the key of the template's bone bindings. Each child
    // counts, the parachute too, so a changed child order changes which bone a part follows.
    int32_t position = 0;
    for (IObject* part = getFirstChild(); part != nullptr; part = part->getNextSibling(), ++position) {
        // The parachute is found by its template's name, ignoring case, and starts out removed.
        if (equalsNoCase(templateNameOf(part), "Parachute")) {
            m_parachute = part;
            part->setFlags(OFRemoved, 0);
        }
        if (const TWSoldierTemplate::BoneBinding* binding = t->findBoneBinding(position))
            m_boneMap.push_back(BoundPart{part, binding->boneIndex, binding->count});
    }
    // Each further level is the children of the previous level's first object.
    // Collision meshes follow the second skeleton, drawn meshes the first.
    for (IObject* level = getFirstChild(); level != nullptr; level = level->getFirstChild())
        for (IObject* part = level; part != nullptr; part = part->getNextSibling()) {
            // If several parts have a collision mesh, the last one visited is remembered.
            // handleDamage asks only this part for the bone hit, and updateInGroup moves only this
            // one for a dead soldier.
            if (geom::ISkeletonCollisionMesh* mesh = skeletonMeshOf(part)) {
                mesh->setSkeleton(m_collisionSkeleton);
                m_secondSkeletonPart = part;
            }
            auto* drawn = static_cast<geom::ISkinnedGeometry*>(
                part->getComponent(c_iidGeometry, geom::ISkinnedGeometry::c_iid));
            if (drawn != nullptr && m_skeleton != nullptr)
                drawn->setSkeleton(m_skeleton);
        }
}

// Copies the template's local matrices into the drawn skeleton and clears its bone targets. The
// collision skeleton is not touched here; it follows at its next re-pose.
void TWSoldier::restPose()
{
    geom::Skeleton* rest = soldierTemplate()->getSkeleton();
    if (m_skeleton == nullptr || rest == nullptr)
        return;
    // The smaller bone count limits the loop, so neither skeleton is read or written past its end.
    int32_t bones = std::min(m_skeleton->getBoneCount(), rest->getBoneCount());
    for (int32_t i = 0; i < bones; ++i)
        m_skeleton->setLocalMatrix(i, rest->getLocalMatrix(i));
    m_skeleton->clearBoneTargets();
}

// Walks the tree level by level and keeps m_cameras ordered by camera id.
void TWSoldier::collectCameras(IObject* from, int32_t positionId)
{
    std::vector<IObject*> level{from};
    while (!level.empty()) {
        std::vector<IObject*> next;
        for (IObject* object : level) {
            // Children are queued before the object is tested, so cameras below an object that is
            // skipped are still reached.
            for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
                next.push_back(child);
            auto* camera = static_cast<ICamera*>(object->queryInterface(ICamera::c_iid));
            if (camera == nullptr || owningPositionId(object, this) != positionId)
                continue;
            // Inserting before the first larger id keeps the list ascending: ids 2, 0, 1 end as 0,
            // 1, 2. Equal ids stay in the order of the visit, the one nearer the root first.
            auto larger = std::find_if(m_cameras.begin(), m_cameras.end(), [camera](ICamera* other) {
                return other->getCameraId() > camera->getCameraId();
            });
            m_cameras.insert(larger, camera);
        }
        level = std::move(next);
    }
}

void TWSoldier::collectPositions()
{
    // emplace does not replace an entry, so the first object with an id keeps it, and the watch
    // hears only of entries really added. The soldier goes first, so no child can take his id.
    if (m_positions.emplace(getPcoId(), this).second)
        m_partsWatch->notePosition(getId(), getPcoId());
    std::vector<IObject*> pending;
    for (IObject* child = getFirstChild(); child != nullptr; child = child->getNextSibling())
        pending.push_back(child);
    // The vector serves as a stack: of children A, B, C, C and all below it are visited first. For
    // two positions with the same id this order decides which one is kept.
    while (!pending.empty()) {
        IObject* object = pending.back();
        pending.pop_back();
        if (auto* position = static_cast<IPlayerControlObject*>(object->queryInterface(IPlayerControlObject::c_iid)))
            if (m_positions.emplace(position->getPcoId(), position).second)
                m_partsWatch->notePosition(object->getId(), position->getPcoId());
        for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
            pending.push_back(child);
    }
}

IBase* TWSoldier::queryInterface(uint32_t iid)
{
    // The casts select the matching base of the object. With several bases each may lie at its own
    // address, so the pointer must be converted before it is returned as IBase.
    if (iid == IPlayerControlObject::c_iid)
        return static_cast<IPlayerControlObject*>(this);
    if (iid == IItemHolder::c_iid)
        return static_cast<IItemHolder*>(this);
    return Bundle::queryInterface(iid);
}

void TWSoldier::init()
{
    Bundle::init();
    // A soldier who already has a parent also takes up the cameras that belong to his own position
    // id.
    if (m_parent != nullptr)
        collectCameras(this, getPcoId());
    // A player control object activates its own AI object; the root's then
    // reads the soldier's weapons anew.
    initAiObject();
    refreshRootAiObject();
    // Taken back in removeFromWorld, in destroy and in the destructor, so removal can be asked for
    // more than once for the same soldier.
    if (IObjectManager* objects = manager())
        objects->addControllableObject(this);
}

void TWSoldier::createNetworkable()
{
    // A failure is only logged, and the soldier goes on without his networkable.
    if (!world::createNetworkable(this, c_classIdTWSoldierNetworkable))
        DebugMessage(DTDebug, c_twSoldierSource, __LINE__) << "Failed to create TWSoldierNetworkable";
}

void TWSoldier::removeFromWorld()
{
    if (IObjectManager* objects = manager())
        objects->removeControllableObject(this);
    Bundle::removeFromWorld();
}

void TWSoldier::destroy()
{
    // A soldier attached to a parent first makes the position found from there run its exit, while
    // the link to it still exists.
    if (m_parent != nullptr)
        if (auto* position = static_cast<IPlayerControlObject*>(findPlayerControlObject(m_parent)))
            position->exit(0);
    if (IObjectManager* objects = manager())
        objects->removeControllableObject(this);
    // The items he holds stowed in his slots (a kit's weapons he has not
    // dropped) are in neither his tree nor the kit's: nobody else frees
    // them. A carried flag is the level's.
    WeaponList stowed;
    // Only weapons without a parent are taken, since one that hangs in a tree is freed with that
    // tree. The weapon's id must also still stand in one of his slots.
    for (IObject* weapon : m_weapons)
        if (weapon != nullptr && weapon->getParent() == nullptr && !weapon->isRemoved() &&
            !hasTemplateClass(weapon, c_templateClassFlag) &&
            std::find(m_itemSlots.begin(), m_itemSlots.end(), int32_t(weapon->getId())) != m_itemSlots.end())
            stowed.push_back(weapon);
    // The weapons are destroyed from a list of their own, since destroying one could change
    // m_weapons while it is being walked.
    for (IObject* weapon : stowed)
        weapon->destroy();
    Bundle::destroy();
}

// ---- player control ----

IObject* TWSoldier::getWeapon(int32_t index)
{
    if (index < 0 || index >= getWeaponCount())
        return nullptr;
    return m_weapons[size_t(index)];
}

void TWSoldier::addControlledPart(IObject* part)
{
    if (part == nullptr)
        return;
    // Null and parts already listed are ignored, so repeated calls leave a single entry.
    if (std::none_of(m_controlledParts.begin(), m_controlledParts.end(),
                     [part](const ObjectRef& kept) { return kept.get() == part; }))
        m_controlledParts.push_back(part);
}

void TWSoldier::removeControlledPart(IObject* part)
{
    // Parts gone in the meantime go with it.
    std::erase_if(m_controlledParts, [part](const ObjectRef& kept) { return kept.refersTo(part); });
}

void TWSoldier::enter(IPlayer* player, int32_t)
{
    if (player == nullptr)
        return;
    // The id has to be stored before setFirstPerson, which finds the player through occupant();
    // otherwise a local human would not get the first-person view.
    m_playerId = player->getId();
    player->setVehicle(this, getPcoId());
    setFirstPerson(true);
    // setFirstPerson returns early when the view does not change, as for bots and remote players,
    // so pose, layers and aim are reset here in any case.
    restPose();
    setDefaultLayerStates();
    resetAim();
    m_pitch = 0.0f;
    m_occupied = true;
    if (IGamePlayer* gamePlayer = asGamePlayer(player)) {
        // A negative team becomes 0 before the narrowing; -1 cast to uint8_t would turn into 255.
        setTeam(static_cast<uint8_t>(std::max(gamePlayer->getGameTeam(), 0)));
        tellAiSide(getRootParent(this), getTeam());
    }
    if (isBot(player)) {
        // The low five bits give 0 to 31, so the factor runs from 0.7 to 1.0; a draw of 16 gives
        // about 0.855. The min below catches rounding just above 1.
        float factor = 0.7f + float(sharedRandom.next() & 31) * 0.3f / 31.0f;
        m_speedFactor = std::min(factor, 1.0f);
    }
}

void TWSoldier::exit(int32_t)
{
    releasePlayer();
    m_occupied = false;
}

// Hands the player over to his free camera, or to no vehicle if he has none, with position id -1.
// The return value is null on every path.
IObject* TWSoldier::releasePlayer()
{
    // The player is looked up before the id is cleared, since occupant() finds nobody at -1.
    IPlayer* player = occupant();
    m_playerId = -1;
    if (player != nullptr) {
        IGamePlayer* gamePlayer = asGamePlayer(player);
        IObject* own = gamePlayer != nullptr ? gamePlayer->getFreeCamera() : nullptr;
        player->setVehicle(own, -1);
    }
    setFirstPerson(false);
    return nullptr;
}

IPlayer* TWSoldier::occupant() const
{
    // Resolved anew at each call, so no player pointer is kept between ticks. The answer is null
    // when nobody has entered or there is no player manager.
    return m_playerId >= 0 && playerManager != nullptr ? playerManager->getPlayerById(m_playerId) : nullptr;
}

// When occupant() finds nobody, the player list is searched for someone whose vehicle is this
// soldier, so the link on the player's side is enough.
IPlayer* TWSoldier::toolUser() const
{
    if (IPlayer* player = occupant())
        return player;
    if (playerManager == nullptr)
        return nullptr;
    for (IPlayer* player : playerManager->getPlayers())
        if (player != nullptr && player->getVehicle() == this)
            return player;
    return nullptr;
}

bool TWSoldier::playerIsLocalHuman() const
{
    IPlayer* player = occupant();
    return player != nullptr && !isBot(player) && !isRemote(player);
}

bool TWSoldier::controlledByBot() const { return isBot(occupant()); }

// ---- view ----

void TWSoldier::setFirstPerson(bool on)
{
    // A hidden soldier keeps his present view settings, even when a player is released.
    if (isHidden())
        return;
    // The request counts only for a human playing on this machine; soldiers of bots and remote
    // players stay in third person.
    bool effective = on && playerIsLocalHuman();
    // Without this test each repeated call would reset the pose, the aim and both animation
    // layers.
    if (effective == m_firstPerson)
        return;
    m_firstPerson = effective;
    m_thirdPerson = !effective;
    restPose();
    // Both layers restart in the state they are in, because the skeleton has just been put back to
    // rest. The fallback state is read before init and set again after it, so the restart does not
    // lose it. A layer with a negative state is left alone.
    for (int32_t layer : {SLLower, SLUpper}) {
        int32_t state = m_layers[layer].getCurrentState();
        if (state >= 0) {
            int32_t fallback = m_layers[layer].getFallbackState();
            m_layers[layer].init(state);
            m_layers[layer].setFallbackState(fallback);
        }
    }
    m_cameraOffset = Vec3();
    m_pitch = 0.0f;
    m_yawOffset = 0.0f;
    // Kit parts are not seen through the soldier's own eyes; the other parts
    // (the held weapon among them) are drawn in the first-person view.
    const uint32_t removed = OFRemoved;
    for (IObject* child = getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (hasTemplateClass(child, KitPartTemplate::c_classId) ||
            hasTemplateClass(child, ActiveKitPartTemplate::c_classId))
            child->setFlags(m_firstPerson ? removed : 0u, m_firstPerson ? 0u : removed);
        else
            setPartFov(child, partFov());
    if (!m_firstPerson)
        setFlags(OFVisible, OFRemoved);
    // Comes last, since it reads the new m_firstPerson and decides the removed flag of each part
    // that has a record, including flags set in the loop above.
    updatePartVisibility();
}

void TWSoldier::setPartFov(IObject* part, float fov)
{
    if (part == nullptr)
        return;
    // Geometry without a field of view of its own is skipped, but the children are still visited,
    // so the value reaches the whole subtree.
    if (auto* own = queryInterfaceAs<geom::IOwnFovGeometry>(part->getComponent(c_iidGeometry, c_iidGeometry)))
        own->setFov(fov);
    // An emitter gets the value only as a direct child of an effect bundle. The class is tested
    // once here, not once for each child.
    const bool effects = hasTemplateClass(part, c_templateClassEffectBundle);
    for (IObject* child = part->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (effects && hasTemplateClass(child, c_templateClassEmitter))
            static_cast<Emitter*>(child)->setFirstPersonFov(fov);
        setPartFov(child, fov);
    }
}

void TWSoldier::updatePartVisibility()
{
    IObject* camera = manager() != nullptr ? manager()->getCamera() : nullptr;
    // With no camera the distance counts as 0, which selects the nearest detail level.
    float distance = camera != nullptr ? camera->getAbsolutePosition().distance(getAbsolutePosition()) : 0.0f;
    TWSoldierTemplate* t = soldierTemplate();
    m_scaledDistance = distance;
    // Detail runs from 0 near to 1 far: at distance 50 with m_lodDistance 100 it is 0.5, and
    // beyond 100 it stays 1. A distance setting of 0 or less pins it to 0 and avoids the division.
    m_lodValue = t->m_lodDistance > 0.0f ? std::clamp(distance / t->m_lodDistance, 0.0f, 1.0f) : 0.0f;
    IObject* parachute = m_parachute.get();
    if ((m_movementFlags & SMFParachuteOpen) != 0 && parachute != nullptr)
        setFlag(parachute, OFVisible, !m_firstPerson);
    // The index advances for every child, also for the parachute that is skipped, so it stays in
    // step with the template's part records.
    size_t n = 0;
    for (IObject* child = getFirstChild(); child != nullptr; child = child->getNextSibling(), ++n) {
        if (child == parachute)
            continue;
        SimpleObjectTemplate* childTemplate = simpleTemplateOf(child->getTemplate());
        if (childTemplate != nullptr && childTemplate->hasFeature(SOFHasDynamicShadow)) {
            // The soldier's parts cast no dynamic shadow in his own first-person view or while he
            // is in a vehicle.
            setFlag(child, OFHasDynamicShadow, !m_firstPerson && !isInVehicle());
        }
        const TWSoldierTemplate::PartRecord* record = t->getPartRecord(n);
        if (record == nullptr)
            continue;
        bool firstPersonPart = record->firstPersonPart != 0;
        bool shown;
        // In third person the sign of lodValue chooses the side. A part with 0.3 is shown up to
        // detail 0.3, one with -0.3 only beyond it, so such a pair swaps at one distance with
        // neither a gap nor an overlap. In first person only parts marked for it are shown, and
        // none in a vehicle.
        if (m_firstPerson)
            shown = firstPersonPart && !isInVehicle();
        else if (record->lodValue >= 0.0f)
            shown = m_lodValue <= record->lodValue && !firstPersonPart;
        else
            shown = m_lodValue > -record->lodValue;
        // Exactly one of the two flags is set, so a part is never both shown and removed.
        child->setFlags(shown ? c_flagPartShown : uint32_t(OFRemoved), shown ? uint32_t(OFRemoved) : 0u);
    }
}

int32_t TWSoldier::getStance()
{
    // The stance is read from the legs' current animation state and not stored apart, so it
    // changes together with that state. A state flagged as both crouching and lying counts as
    // crouching.
    uint32_t flags = getAnimationStateFlags(SLLower);
    if ((flags & AFIsCrouching) != 0)
        return c_stanceCrouching;
    if ((flags & AFIsLying) != 0)
        return c_stanceLying;
    return c_stanceStanding;
}

// m_historyIndex names the slot written next, so the newest position lies one slot before it.
// rewindPosition relies on this.
void TWSoldier::recordPosition(const Vec3& position)
{
    m_history[m_historyIndex] = position;
    m_historyIndex = (m_historyIndex + 1) % c_historySize;
}

// Reads the ring buffer backwards from the newest entry and blends two neighbors. With next 5, a
// rewind of 0.1 s and 25 ticks a second it goes back 2.5 ticks: whole is 2, slot is 2, and the
// result lies halfway between history[1] and history[2].
Vec3 rewindPosition(const Vec3 (&history)[16], int32_t next, float rewind, float tickRate)
{
    float ticks = rewind * tickRate;
    // A negative, huge or undefined rewind stays within the history.
    if (!(ticks > 0.0f))
        ticks = 0.0f;
    ticks = std::min(ticks, float(TWSoldier::c_maxRewindTicks));
    int32_t whole = static_cast<int32_t>(ticks);
    float fraction = ticks - float(whole);
    // With next 1 and three whole ticks the slot is -3, which wraps to 13. One addition is enough
    // as long as c_maxRewindTicks is below c_historySize.
    int32_t slot = next - 1 - whole;
    if (slot < 0)
        slot += TWSoldier::c_historySize;
    if (slot < 0 || slot >= TWSoldier::c_historySize)
        slot = TWSoldier::c_historySize - 1;
    // The entry before slot 0 is the last one of the ring.
    int32_t older = slot - 1 < 0 ? TWSoldier::c_historySize - 1 : slot - 1;
    return history[older] + (history[slot] - history[older]) * (1.0f - fraction);
}

const Vec3& TWSoldier::getLagCompensatedPosition(IPlayer* shooter)
{
    // The returned reference points to one object shared by all soldiers. The next call overwrites
    // it, so a caller comparing two positions must copy the first.
    static Vec3 result;
    float latency = soldierSettings().collisionLatency;
    // Only a remote shooter seen by the game server gets a rewound position. A soldier with a
    // parent is taken where he is, and a collisionLatency of 0 turns off the whole rewind, ping
    // included.
    if (m_parent != nullptr || !isOnGameServer() || !isRemote(shooter) || latency == 0.0f) {
        result = getAbsolutePosition();
        return result;
    }
    tw::TWPlayer* gamePlayer = tw::TWPlayer::from(shooter);
    // The factor brings the ping to the unit of the latency: 120 becomes 0.12. The cap below
    // applies to the ping alone; rewindPosition limits the sum.
    float ping = gamePlayer != nullptr ? float(gamePlayer->getPing()) * 0.001f : 0.0f;
    if (!(ping <= c_maxRewindPing))
        ping = ping > c_maxRewindPing ? c_maxRewindPing : 0.0f;
    result = rewindPosition(m_history, m_historyIndex, ping + latency, c_tickRate);
    return result;
}

// ---- ticks ----

IPhysicsNode* TWSoldier::ownPhysicsNode() const { return static_cast<IPhysicsNode*>(m_physicsNode); }

void TWSoldier::updateSoundState(float dt)
{
    if (m_soundHandler == nullptr || getSoundObject() == nullptr)
        return;
    // On foot the legs' state speaks whenever the upper body's state has no
    // trigger of its own (an aiming pose), so steps sound while aiming.
    int32_t state = m_layers[SLUpper].getSoundTrigger();
    if (!isInVehicle() && state <= 0)
        state = m_layers[SLLower].getSoundTrigger();
    m_soundHandler->update(dt, getSoundObject(), state);
}

void TWSoldier::updateInGroup(float dt, uint32_t updateFlags)
{
    KOV2_PROFILE_SCOPE("handleUpdate_soldier");
    const bool replay = (updateFlags & c_updateFlagReplay) != 0;
    // Cleared for each update, so the first contact that follows sets the ground normal whatever
    // the last tick had stored.
    m_groundStored = false;
    if (!replay) {
        updateSoundState(dt);
        m_lieDownTimer = std::max(0.0f, m_lieDownTimer - dt);
        // Recorded before the base update, once for each real tick. A replayed tick would push
        // extra entries, and the slots would no longer lie one tick apart.
        recordPosition(getAbsolutePosition());
    }
    // A hidden soldier, or one without a physics node, still gets his sounds and history but
    // nothing further.
    if (isHidden() || ownPhysicsNode() == nullptr)
        return;
    Bundle::updateInGroup(dt, updateFlags);
    if (!isInVehicle()) {
        // A client moves the kit parts of soldiers it does not control as the network says.
        if (getGameServer() == nullptr && !playerIsLocalHuman())
            for (ActiveKitPart* part : getActiveKitParts())
                part->updateRemote();
        // A ladder on a destroyed object is let go, so he does not go on climbing a wreck.
        if (IObject* ladder = m_motion.ladder.get()) {
            IArmor* armor = armorOf(getRootParent(ladder));
            if (armor != nullptr && (armor->isDestroyed() || armor->getHitPoints() <= 0.0f))
                m_motion.ladder.reset();
        }
        adjustUpAxis();
        // The collision mesh of a dead soldier is moved to the x and z of the spine bone, so it
        // stays with the body when the animation carries it sideways.
        if (m_dead && m_skeleton != nullptr && soldierTemplate()->getSpineBone() >= 0)
            if (geom::ISkeletonCollisionMesh* mesh = skeletonMeshOf(m_secondSkeletonPart.get())) {
                Vec3 spine = m_skeleton->getWorldMatrix(soldierTemplate()->getSpineBone()).getTranslation();
                mesh->setPosition(Vec3(spine.x, 0.0f, spine.z));
            }
    }
    updateParachute();
    if (!replay) {
        updateCamera();
        reposeCollisionSkeleton(dt);
    }
    if (isInVehicle())
        return;
    // A changed repair value restarts the display time; one that stays the same for more than a
    // second goes back to -1, which stands for nothing to show.
    if (m_repairProgress != m_repairProgressShown) {
        m_repairProgressShown = m_repairProgress;
        m_repairDisplayTime = 0.0f;
    } else if (m_repairProgress != -1.0f && (m_repairDisplayTime += dt) > 1.0f) {
        m_repairProgress = -1.0f;
        m_repairProgressShown = -1.0f;
    }
    // The dead skip the living update, the tool procedures and the accumulated time.
    if (m_dead) {
        updateDead();
        return;
    }
    updateAlive();
    endToolProcedures();
    m_accumulatedTime += dt;
}

void TWSoldier::adjustUpAxis()
{
    Mat4 matrix = getAbsoluteMatrix();
    Vec3 up = matrix.getRow(1);
    Vec3 target(0.0f, 1.0f, 0.0f);
    bool lying = (getAnimationStateFlags(SLLower) & AFIsLying) != 0;
    // Lying and dead soldiers lean with the ground. On terrain the normal is read at the present
    // position; elsewhere the last contact normal is used if its y is at least 0.3. Otherwise the
    // target stays straight up.
    if (lying || m_dead) {
        if (m_groundIsTerrain && geom::terrainBase != nullptr) {
            Vec3 p = getAbsolutePosition();
            geom::terrainBase->getNormal(p.x, p.z, target);
        } else if (m_groundNormal.y >= 0.3f) {
            target = m_groundNormal;
        }
        // The tilt covers a tenth of the remaining way in each call, whatever dt is, so about 35
        // percent is left after ten calls. A soldier getting upright covers half each time.
        up += (target - up) * 0.1f;
    } else if (up.y <= 0.1f) {
        up = target;
    } else {
        up += (target - up) * 0.5f;
    }
    if (up.lengthSquared() < 1e-8f)
        return;
    up.normalize();
    // When blending changes nothing, the matrix is not written again.
    if (up == matrix.getRow(1))
        return;
    setAbsoluteMatrix(withUpAxis(matrix, up));
}

void TWSoldier::updateParachute()
{
    IPhysicsNode* node = ownPhysicsNode();
    float verticalSpeed = node != nullptr ? node->getVelocity().y : 0.0f;
    if ((m_movementFlags & SMFParachuteOpen) != 0) {
        // Only the machine that shows the soldier in first person and the game server close the
        // parachute by speed; setNetworkFlags can open or close it from received flags.
        if (m_firstPerson || isOnGameServer()) {
            // A soldier under an open parachute does not count as standing, even if a contact has
            // just set the flag.
            m_movementFlags &= uint16_t(~SMFOnGround);
            // A vertical speed below 2 is taken as having landed. A missing physics node counts as
            // speed 0 and closes it too.
            if (std::fabs(verticalSpeed) < 2.0f)
                openParachute(false);
        }
        return;
    }
    const SoldierStateIds& ids = soldierTemplate()->getStateIds();
    // Landing without a parachute: still in the falling state, but no longer moving down fast.
    if (lowerStateIs(ids.parachuteFallLower) && std::fabs(verticalSpeed) < 2.0f)
        playOnBothLayers("Lb_ParachuteHitGround", "Ub_ParachuteHitGround", false);
    applyKitAnimationOverrides();
}

void TWSoldier::updateCamera()
{
    const Vec3 look(m_yawOffset * -3.0f, m_pitch * -2.5f, 0.0f);
    ICamera* camera = getCurrentCamera();
    IObject* object = camera != nullptr ? asObject(camera) : nullptr;
    // Even without a camera the held item must follow the view, only with no eye position to turn
    // about.
    if (object == nullptr) {
        aimHeldItem(look, nullptr);
        return;
    }
    Mat4 matrix = getWorldMatrix(object);
    Vec3 position = matrix.getTranslation();
    matrix.setRotationYawPitchRoll(look);
    Vec3 target = getPoseCameraPos(getStance());
    // The rotation is set outright, but the position covers half of the remaining way in each
    // call, so a change of stance glides: from height 1 to 2 it passes 1.5 and 1.75.
    matrix.setRow(3, position + (target - position) * 0.5f);
    setWorldMatrix(object, matrix);
    aimHeldItem(look, &matrix);
}

// A weapon held as a plain child, bound to no bone, would point along the
// body whatever the head does: a standing soldier who turns his view within
// the turn limits would fire past what he looks at (on a server, where no
// posed hand carries it, for players and bots alike). It turns with the view.
// Seen through the soldier's own eyes it turns about them, so that it keeps
// its place in the first-person view.
void TWSoldier::aimHeldItem(const Vec3& look, const Mat4* eye)
{
    IObject* item = isInVehicle() ? nullptr : getItem(m_activeItem);
    if (item == nullptr || item->getParent() != this)
        return;
    for (const BoundPart& bound : m_boneMap)
        if (bound.part.get() == item)
            return;
    Mat4 matrix = item->getMatrix();
    matrix.setRotationYawPitchRoll(look);
    // Row 3 is the translation. Outside first person the item sits at the soldier's own origin.
    matrix.setRow(3, m_firstPerson && eye != nullptr ? eye->getTranslation() : Vec3());
    item->setMatrix(matrix);
}

void TWSoldier::reposeCollisionSkeleton(float dt)
{
    if (m_collisionSkeleton == nullptr)
        return;
    m_reposeTimer -= dt;
    if (m_reposeTimer > 0.0f)
        return;
    // A random part of up to a second, in steps of one tick, is added, so soldiers created
    // together do not all re-pose in the same tick.
    m_reposeTimer = c_reposePeriod + float(sharedRandom.next() % int32_t(c_tickRate)) / c_tickRate;
    if (isOnGameServer()) {
        // The visual update runs with detail and distance set to 0, so the pose that hits are
        // tested against does not depend on a camera. Both values are put back afterwards.
        float lod = m_lodValue;
        float distance = m_scaledDistance;
        m_lodValue = 0.0f;
        m_scaledDistance = 0.0f;
        updateVisual(dt, 0.0f);
        m_lodValue = lod;
        m_scaledDistance = distance;
    }
    // In first person the drawn skeleton is not used as the source. Both layers are applied afresh
    // to the collision skeleton, lower before upper, and the bones are then updated from the root.
    // In third person a copy of the drawn bones is enough.
    if (m_firstPerson) {
        m_layers[SLLower].updateAnimations(*m_collisionSkeleton, 0, -1);
        m_layers[SLUpper].updateAnimations(*m_collisionSkeleton, 0, -1);
        Mat4 root = soldierSkeletonRoot(soldierTemplate()->m_characterHeight);
        m_collisionSkeleton->updateBones(&root, -1);
    } else if (m_skeleton != nullptr) {
        copyBoneRun(*m_skeleton, 0, m_skeleton->getBoneCount(), *m_collisionSkeleton);
    }
}

bool TWSoldier::isInKnockBack() const
{
    const SoldierStateIds& ids = soldierTemplate()->getStateIds();
    return lowerStateIs(ids.explosionForward) || lowerStateIs(ids.explosionBackward);
}

void TWSoldier::applyKnockBack(bool turnBody)
{
    IPhysicsNode* node = ownPhysicsNode();
    // A knock-back that is already playing is not started again.
    if (node == nullptr || isInKnockBack())
        return;
    Vec3 velocity = node->getVelocity();
    // The squared length is compared, so the limit is a speed of 8: (6, 0, 6) gives 72 and passes.
    if (velocity.lengthSquared() <= 64.0f)
        return;
    const SoldierStateIds& ids = soldierTemplate()->getStateIds();
    Vec3 facing = getAbsoluteMatrix().getRow(2);
    bool forward = dot(velocity, facing) > 0.0f;
    if (forward) {
        playOnBothLayers(ids.explosionForward, -1, true);
        setAnimationState(SLUpper, "Ub_ExplosionForward", true);
    } else {
        playOnBothLayers(ids.explosionBackward, -1, true);
        setAnimationState(SLUpper, "Ub_ExplosionBackward", true);
    }
    // Only updateDead asks for the turn; a living soldier keeps his heading.
    if (!turnBody)
        return;
    Vec3 direction(velocity.x, 0.0f, velocity.z);
    if (direction.lengthSquared() < 1e-6f)
        return;
    direction.normalize();
    // Thrown backward, the body faces against its motion. It thus turns by less than a right
    // angle, and the backward animation still fits.
    if (!forward)
        direction = -direction;
    Mat4 matrix = getAbsoluteMatrix();
    Vec3 up = matrix.getRow(1);
    Vec3 right = cross(up, direction);
    if (right.lengthSquared() < 1e-8f)
        return;
    right.normalize();
    matrix.setRow(0, right);
    matrix.setRow(2, cross(right, up));
    setAbsoluteMatrix(matrix);
}

void TWSoldier::updateDead()
{
    IPhysicsNode* node = ownPhysicsNode();
    if (node == nullptr)
        return;
    // The wish to move sideways is dropped and the vertical part kept, so a dead soldier no longer
    // walks on through the friction offset.
    m_desiredVelocity = Vec3(0.0f, m_desiredVelocity.y, 0.0f);
    if (IResponsePhysics* response = responseOf(this))
        response->setFrictionVelocityOffset(m_desiredVelocity);
    node->setRotationalVelocity(Vec3());
    Mat4 matrix = getAbsoluteMatrix();
    Vec3 up = matrix.getRow(1);
    // Moves 70 percent of the way to the ground normal, on top of the slower step that
    // adjustUpAxis made earlier in the same tick.
    up += (m_groundNormal - up) * 0.7f;
    if (up.lengthSquared() > 1e-8f) {
        up.normalize();
        node->setAbsoluteMatrix(withUpAxis(matrix, up));
    }
    if ((m_movementFlags & SMFParachuteOpen) != 0 && std::fabs(node->getVelocity().y) < 2.0f)
        openParachute(false);
    // Cleared a second time, after the node's matrix has been changed and the parachute may have
    // closed.
    node->setRotationalVelocity(Vec3());
    applyKnockBack(true);
    updateSwimming(this, 0.0f);
}

void TWSoldier::updateAlive()
{
    IPhysicsNode* node = ownPhysicsNode();
    // setExplosionTime marks the blast. Only within 0.2 seconds of it can the speed throw a living
    // soldier down, so fast motion from other causes does not.
    if ((m_movementFlags & SMFParachuteOpen) == 0 && gameTime() - m_lastExplosionTime < 0.2)
        applyKnockBack(false);
    updateSwimming(this, 0.0f);
    // The free-fall flag is cleared each tick and set again below only while the falling state
    // plays, so it cannot outlast the fall.
    m_movementFlags &= uint16_t(~SMFFreeFall);
    if (node == nullptr)
        return;
    float push = soldierTemplate()->m_parachuteSpeed;
    Vec3 position = getAbsolutePosition();
    if ((m_movementFlags & SMFParachuteOpen) != 0) {
        // Under the parachute the push follows the body's forward axis; in free fall it follows
        // the view.
        node->addAccelerationAtPoint(position, getAbsoluteMatrix().getRow(2) * push);
    } else if (lowerStateIs(soldierTemplate()->getStateIds().parachuteFallLower)) {
        m_movementFlags |= SMFFreeFall;
        ICamera* camera = getCurrentCamera();
        IObject* eye = camera != nullptr ? asObject(camera) : this;
        Vec3 direction = eye->getAbsoluteMatrix().getRow(2) * push;
        // Looking up must not lift him: a push of (0, 6, 8) becomes (0, 0, 8), while looking down
        // still adds to the fall.
        direction.y = std::min(direction.y, 0.0f);
        node->addAccelerationAtPoint(position, direction);
    }
}

void TWSoldier::setExplosionTime() { m_lastExplosionTime = gameTime(); }

// ---- contacts and damage ----

bool TWSoldier::handleCollision(IObject* other, const Vec3* velocity, const Vec3* normal,
                                const Vec3* relativePosition, int32_t ownMaterial, int32_t otherMaterial)
{
    // Damage is applied only where a game server exists; elsewhere the contact is just reported as
    // handled.
    if (otherMaterial == c_materialKilling) {
        if (auto* damage = queryInterfaceAs<IServerDamage>(getGameServer()))
            damage->applyDamage(this, c_killingDamage, -1, -1, -1, Vec3(), -1, false, true);
        return true;
    }
    // Only contacts facing well upward, within about 49 degrees of vertical for a unit normal, set
    // the step sound, so brushing a wall does not. Replayed ticks leave it alone.
    if (normal != nullptr && normal->y > 0.65f && !m_replay && m_soundHandler != nullptr)
        m_soundHandler->setGroundMaterial(uint32_t(otherMaterial));
    if (other != nullptr && other == m_ignoredCollisionObject.get())
        return true;
    if (hasTemplateClass(other, ObstacleTemplate::c_classId)) {
        touchObstacle(other);
        return false;
    }
    // The first ladder touched is kept until it is released. The material must be in the range 192
    // to 195, and the object's physics must belong to the ladder group.
    if (m_motion.ladder.get() == nullptr && other != nullptr && otherMaterial >= c_firstLadderMaterial &&
        otherMaterial <= c_lastLadderMaterial) {
        IResponsePhysics* response = responseOf(other);
        if (response != nullptr && (response->getCollisionGroups() & c_ladderCollisionGroup) != 0)
            m_motion.ladder = other;
    }
    Vec3 still;
    // Under an open parachute the base gets a zero velocity, so it sees no impact speed.
    const Vec3* speed = (m_movementFlags & SMFParachuteOpen) != 0 ? &still : velocity;
    bool handled = Bundle::handleCollision(other, speed, normal, relativePosition, ownMaterial, otherMaterial);
    // Projectiles end here, so that one hitting from above is never taken for ground.
    if (hasTemplateClass(other, c_templateClassProjectile))
        return handled;
    if (normal != nullptr)
        handleGroundContact(other, *normal, otherMaterial);
    if (normal != nullptr && isInKnockBack())
        endKnockBack(*normal);
    return handled;
}

void TWSoldier::handleGroundContact(IObject* other, const Vec3& normal, int32_t otherMaterial)
{
    // The contact facing most upward wins within a tick: after a wall with y 0.1 a floor with y 1
    // takes over, and in the other order the floor stays. No other object means terrain.
    if (!m_groundStored || normal.y > m_groundNormal.y) {
        m_groundStored = true;
        m_groundNormal = normal;
        m_groundIsTerrain = other == nullptr;
        if (IResponsePhysics* response = responseOf(this))
            response->setSoldierGroundNormal(normal);
    }
    // This test uses the present contact, the one further down the best normal of the tick. Water
    // never counts as ground.
    if (normal.y > 0.1f && otherMaterial != c_materialWater)
        m_movementFlags |= SMFOnGround;
    if (m_lieDownTimer > 0.0f) {
        m_groundObject = this;
        return;
    }
    if (m_groundNormal.y <= 0.1f)
        return;
    // A climber's ground is the root object that carries the ladder, so he belongs to it even
    // while it stands still.
    if (IObject* ladder = m_motion.ladder.get(); (getAnimationStateFlags(SLLower) & AFIsClimbing) != 0 && ladder != nullptr) {
        m_groundObject = getRootParent(ladder);
        return;
    }
    IObject* ground = other;
    if (ground != nullptr) {
        IPhysicsNode* node = physicsNodeOf(ground);
        // A part without physics of its own is represented by its root.
        if (node == nullptr) {
            ground = getRootParent(ground);
            node = physicsNodeOf(ground);
        }
        // Only a mobile object moving at 0.1 or more becomes the ground object; on any other
        // ground m_groundObject keeps its value.
        if (node != nullptr && node->isMobile() && node->getVelocity().length() >= 0.1f)
            m_groundObject = ground;
    }
}

void TWSoldier::ignoreCollisionsWith(IObject* object)
{
    m_ignoredCollisionObject = object;
    if (IObjectManager* objects = manager())
        objects->postMessage(this, c_eventTimer, c_ignoreCollisionSeconds);
}

void TWSoldier::handleDamage(float amount)
{
    if (m_dead)
        return;
    // A negative amount heals. The hit points change first, since the tests below read the new
    // value.
    changeHitPoints(-amount);
    IArmor* armor = armorOf(this);
    if (armor == nullptr)
        return;
    if (amount < 0.0f) {
        // The healing sound plays only while he is still below full health after the change, so
        // healing that fills him up is silent.
        if (armor->getHitPoints() < armor->getMaxHitPoints() && m_soundHandler != nullptr)
            m_soundHandler->update(0.0f, getSoundObject(), c_soundStateHealed);
        return;
    }
    int32_t hitBone = -1;
    Vec3 hitDirection;
    if (geom::ISkeletonCollisionMesh* mesh = skeletonMeshOf(m_secondSkeletonPart.get()))
        hitDirection = mesh->getLastHit(hitBone);
    // A hit direction along his own forward axis comes from behind. Without a collision mesh the
    // tests start from a default vector and hitBone stays -1.
    bool fromBehind = dot(hitDirection, getAbsoluteMatrix().getRow(2)) > 0.0f;
    // Every hit that is not healing makes him lose the ladder, whether he survives or not.
    m_motion.ladder.reset();
    if (armor->isDestroyed() || armor->getHitPoints() <= 0.0f) {
        // From here on further damage is ignored by the test at the top, so the death states are
        // chosen once.
        m_dead = true;
        setAnimationOverride(SODieShake);
        // The active weapon is hidden once soldiers carry weapons.
        chooseDeathStates(hitBone, fromBehind);
        return;
    }
    if (m_soundHandler != nullptr)
        m_soundHandler->update(0.0f, getSoundObject(), c_soundStateHit);
    setAnimationOverride(SOHitShake);
    chooseHitState(fromBehind);
}

void TWSoldier::handleEvent(int32_t type, const void* data)
{
    // Handled before the test for death, so a dead soldier's ignored object is released too. The
    // event then goes on through the tests below.
    if (type == c_eventTimer)
        m_ignoredCollisionObject.reset();
    // The destroyed event must reach the base although m_dead is usually set by then.
    if (type == c_soldierEventDestroyed) {
        Bundle::handleEvent(type, data);
        return;
    }
    if (m_dead)
        return;
    // While the legs' state hides the weapon, only event 18 gets through, so items cannot be used
    // then.
    if ((getAnimationStateFlags(SLLower) & AFHideWeapon) != 0 && type != 18)
        return;
    // Reset before the item event is handled, so that handling it can set new progress.
    m_repairProgress = -1.0f;
    m_healProgress = -1.0f;
    if (handleItemEvent(type, data))
        return;
    switch (type) {
    case 18:
        // The parachute opens only from the falling state; in both cases the event is passed on to
        // the base.
        if (lowerStateIs(soldierTemplate()->getStateIds().parachuteFallLower))
            openParachute(true);
        break;
    default:
        break;
    }
    Bundle::handleEvent(type, data);
}

void TWSoldier::setNetworkFlags(uint16_t flags)
{
    // openParachute runs while m_movementFlags still holds the old state; the received flags then
    // replace the whole word.
    openParachute((flags & SMFParachuteOpen) != 0);
    m_movementFlags = flags;
}

// ---- ISoldierMotion ----

IObject* TWSoldier::getEye()
{
    ICamera* camera = getCurrentCamera();
    return camera != nullptr ? asObject(camera) : nullptr;
}

// Leaves m_pitch as it is, which is why enter clears the pitch itself.
void TWSoldier::resetAim()
{
    m_yawOffset = 0.0f;
    m_verticalTwist = 0.0f;
    m_horizontalTwist = 0.0f;
}

} // namespace tovi::kov2::world
