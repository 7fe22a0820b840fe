// The soldier's animation layers: which states it plays and when, the
// frame and visual updates that advance the layers, and how the skeleton is
// posed on top of them.
#include <algorithm>
#include <cmath>

#include "Engine/BoneAnimation/AnimationStateMachine.h"
#include "Engine/BoneAnimation/BoneManager.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Math/Random.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/WorldObjTemplBase/TemplateComponents.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "WorldObjTemplTW/AnimatedBundle.h"
#include "WorldObjTemplTW/SoldierSettings.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::kov2::world {

namespace {

const char* const c_soldierAnimationSource = "WorldObjTemplTW\\SoldierAnimation";

// Group of the lower layer's clip in first person: the first-person clip
// when the state has two.
constexpr int32_t c_firstPersonLowerGroup = geom::AnimationStateInstance::c_groupByClipCount;
// Beyond this scaled camera distance the skeleton is sampled in less detail.
constexpr float c_nearDistance = 100.0f;
constexpr int32_t c_reducedDetailDepth = 4;
// Degrees either way for a soldier who is not lying; a lying one takes his limits from the
// template.
constexpr float c_pitchLimit = 20.0f;
// At this rate a lean from 0 to 0.8 takes about 0.27 seconds.
constexpr float c_leanPerSecond = 3.0f;

// Null when no animation system exists, so the result is tested before use.
geom::AnimationStateMachine* machine() { return geom::getAnimationStateMachine(); }

Mat4 rotationXY(float aboutX, float aboutY)
{
    Mat4 x;
    x.setRotationX(aboutX);
    Mat4 y;
    y.setRotationY(aboutY);
    x *= y;
    return x;
}

// Negative leans left, positive right. Left wins when both strafe flags are set, and backward wins
// over forward. Strafing alone gives 0.8 either way; left with forward gives -0.4, right with
// forward 0.5, and moving backward flips the sign, so left with backward gives 0.4.
float leanTarget(uint16_t flags)
{
    bool left = (flags & SMFStrafeLeft) != 0;
    bool right = (flags & SMFStrafeRight) != 0;
    if (!left && !right)
        return 0.0f;
    bool forward = (flags & SMFForward) != 0;
    bool backward = (flags & SMFBackward) != 0;
    if (!forward && !backward)
        return left ? -0.8f : 0.8f;
    float lean = left ? -0.4f : 0.5f;
    return backward ? -lean : lean;
}

} // namespace

Mat4 soldierSkeletonRoot(float characterHeight)
{
    Mat4 m;
    m.setRotationX(-90.0f);
    m.setRow(3, Vec3(0.0f, characterHeight, 0.0f));
    return m;
}

// The first matching case wins, so the order is the priority: a swimmer who crouches still gets
// the swimming death, and a head hit on a lying soldier plays Lb_DieLie. A null lower name means
// that the lower layer keeps its state.
std::pair<const char*, const char*> chooseDeathStates(const SoldierDeathSituation& s)
{
    if (s.inVehicle)
        return {nullptr, "Ub_DieInVehicle"};
    if (s.parachuteOpen)
        return {"Lb_ParachuteDie", "Ub_ParachuteDie"};
    if (s.swimming)
        return {"Lb_DieSwim", "Ub_DieSwim"};
    if (s.parachuteFalling)
        return {"Lb_DieHitGround", "Ub_DieHitGround"};
    if (s.stance == c_stanceCrouching)
        return s.fromBehind ? std::make_pair("Lb_DieBackCrouch", "Ub_DieBackCrouch")
                            : std::make_pair("Lb_DieChestCrouch", "Ub_DieChestCrouch");
    if (s.stance == c_stanceLying)
        return {"Lb_DieLie", "Ub_DieLie"};
    if (s.headHit)
        return {"Lb_DieHead", "Ub_DieHead"};
    // Reached only when standing without a head hit; the caller draws 0 to 3, so one death in four
    // is the slow one, whatever the direction of the hit.
    if (s.randomQuarter == 0)
        return {"Lb_DieSlow", "Ub_DieSlow"};
    return s.fromBehind ? std::make_pair("Lb_DieBackStand", "Ub_DieBackStand")
                        : std::make_pair("Lb_DieChestStand", "Ub_DieChestStand");
}

const char* chooseHitState(int32_t stance, bool fromBehind)
{
    if (stance == c_stanceLying)
        return "Ub_HitLie";
    if (stance == c_stanceCrouching)
        return fromBehind ? "Ub_HitBackCrouch" : "Ub_HitChestCrouch";
    return fromBehind ? "Ub_HitBackStand" : "Ub_HitChestStand";
}

// ---- states ----

bool TWSoldier::hasAnimationSystem() { return machine() != nullptr; }

// A layer out of range yields 0, so a caller that tests a flag simply finds it clear.
uint32_t TWSoldier::getAnimationStateFlags(int32_t layer)
{
    if (layer < 0 || layer >= SLCount)
        return 0;
    return static_cast<uint32_t>(m_layers[layer].getStateFlags());
}

bool TWSoldier::isInAnimationState(int32_t layer, const std::string& name)
{
    geom::AnimationStateMachine* m = machine();
    if (m == nullptr || layer < 0 || layer >= SLCount)
        return false;
    int32_t state = m->findState(name, false);
    // The test for state >= 0 matters: a layer's current state can be negative too, and an unknown
    // name must not match such a layer.
    return state >= 0 && m_layers[layer].getCurrentState() == state;
}

std::string TWSoldier::getLayerStateName(int32_t layer) const
{
    geom::AnimationStateMachine* m = machine();
    geom::AnimationState* state = m != nullptr ? m->getState(m_layers[layer].getCurrentState()) : nullptr;
    return state != nullptr ? state->getName() : std::string();
}

// Takes only the lower and upper layers. Without force, a state that is already current is left
// alone; with force it is set again. An unknown name changes nothing. It does not start or end
// ladder climbing; setLayerStateTracked does that.
void TWSoldier::setAnimationState(int32_t layer, const std::string& name, bool force)
{
    geom::AnimationStateMachine* m = machine();
    if (m == nullptr || (layer != SLLower && layer != SLUpper))
        return;
    int32_t state = m->findState(name, true);
    if (state < 0)
        return;
    if (force || state != m_layers[layer].getCurrentState())
        setLayerState(layer, state);
}

void TWSoldier::setLayerState(int32_t layer, int32_t state)
{
    if (layer < 0 || layer >= SLCount)
        return;
    m_layers[layer].setCurrentState(state);
    // An upper state without a weapon state stops the weapon's animation once soldiers carry weapons.
}

// Compares the lower layer's climbing flag before and after the change, so the ladder calls come
// only on a real transition. Moving between two climbing states calls neither, and nor does a
// change of the upper layer, which leaves that flag as it was.
void TWSoldier::setLayerStateTracked(int32_t layer, int32_t state)
{
    if (layer != SLLower && layer != SLUpper)
        return;
    bool climbing = (getAnimationStateFlags(SLLower) & AFIsClimbing) != 0;
    setLayerState(layer, state);
    bool nowClimbing = (getAnimationStateFlags(SLLower) & AFIsClimbing) != 0;
    if (nowClimbing && !climbing)
        startClimbLadder(this);
    else if (climbing && !nowClimbing)
        endClimbLadder(this);
}

void TWSoldier::playOnBothLayers(int32_t lower, int32_t upper, bool force)
{
    // A negative state skips its layer, so a caller can change one layer alone.
    for (auto [layer, state] : {std::make_pair(int32_t(SLLower), lower), std::make_pair(int32_t(SLUpper), upper)})
        if (state >= 0 && (force || m_layers[layer].getCurrentState() != state))
            setLayerState(layer, state);
}

void TWSoldier::playOnBothLayers(const char* lower, const char* upper, bool force)
{
    setAnimationState(SLLower, lower, force);
    setAnimationState(SLUpper, upper, force);
}

void TWSoldier::setDefaultLayerStates()
{
    TWSoldierTemplate* t = soldierTemplate();
    m_layers[SLLower].init(t->getDefaultState(SLLower));
    m_layers[SLUpper].init(t->getDefaultState(SLUpper));
    // The face goes back to its neutral look only while no speech is running, which would
    // otherwise lose its lip state.
    if (!isSpeaking())
        if (IAnimatedBundle* lips = face())
            lips->setAnimationStateByName("FaceLook");
}

int32_t TWSoldier::resetAnimationStates()
{
    setDefaultLayerStates();
    return 0;
}

void TWSoldier::setAnimationOverride(int32_t index)
{
    // Handled ahead of the range test, so SOStop need not be a valid index into the overrides.
    if (index == SOStop) {
        m_layers[SLOverride].init(0);
        return;
    }
    if (index < 0 || index >= SoldierStateIds::c_overrides)
        return;
    int32_t state = soldierTemplate()->getStateIds().overrides[index];
    if (state >= 0)
        m_layers[SLOverride].setCurrentState(state);
}

void TWSoldier::setOverrideState(int32_t state) { m_layers[SLOverride].setCurrentState(state); }

void TWSoldier::playFireAnimation()
{
    bool lying = (getAnimationStateFlags(SLLower) & AFIsLying) != 0;
    // Forced, so that a shot fired while the previous fire state is still current sets it again.
    setAnimationState(SLUpper, lying ? "Ub_LieFire" : "Ub_Fire", true);
}

// Called by the seat once the soldier is its child. An empty state name selects the default for
// that layer, and flags of 0 give the ordinary sitting pose.
void TWSoldier::sitInVehicle(int32_t flags, const std::string& lowerState, const std::string& upperState)
{
    m_firstPersonMotion.setIdentity();
    // The ladder must be ended before the lower state is replaced, because the test reads that
    // state's flags and setAnimationState makes no ladder calls.
    if ((getAnimationStateFlags(SLLower) & AFIsClimbing) != 0)
        endClimbLadder(this);
    // Closing an open parachute plays landing states on both layers; the forced seat states below
    // then replace them.
    openParachute(false);
    if (SoundObject* sound = getSoundObject())
        sound->stop();
    // update() skips this call while the soldier is in a vehicle, so the bones are brought up to
    // date here.
    if (m_skeleton != nullptr)
        m_skeleton->updateBones(&m_skeletonRoot, -1);
    setAnimationState(SLUpper, upperState.empty() ? "Ub_SitInVehicle" : upperState, true);
    // 0x1 is c_SeatShowHalfBodySoldier and, below, 0x10 is c_SeatShowStandingSoldier.
    if ((flags & 0x1) != 0 && m_skeleton != nullptr)
        m_skeleton->setRootBone(geom::getBoneManager().getBoneNameIndex("Bip01 Pelvis"));
    const char* sitting = (flags & 0x10) != 0 ? "Lb_StandInVehicle" : "Lb_SitInVehicle";
    setAnimationState(SLLower, lowerState.empty() ? sitting : lowerState, true);
    // The active item is hidden once soldiers carry items.
    auto* position = m_parent != nullptr ? static_cast<IPlayerControlObject*>(findPlayerControlObject(m_parent)) : nullptr;
    ICamera* camera = position != nullptr ? position->getCurrentCamera() : nullptr;
    // Without a position or a camera the soldier falls back to third person; only the inside view
    // makes him first person.
    setFirstPerson(camera != nullptr && camera->getViewMode() == ICamera::c_viewInside);
}

void TWSoldier::showAnimationStateInfo()
{
    geom::AnimationStateMachine* m = machine();
    if (m == nullptr)
        return;
    const char* const titles[] = {"Lower State: ", "Upper State: "};
    for (int32_t layer : {SLLower, SLUpper}) {
        geom::AnimationState* state = m->getState(m_layers[layer].getCurrentState());
        DebugMessage(DTInfo, c_soldierAnimationSource, __LINE__) << titles[layer] << (state != nullptr ? state->getText() : "none")
                                                 << " frame:" << m_layers[layer].getClipTime();
    }
}

bool TWSoldier::mayChangeUpperStateInFirstPerson() const
{
    // Without a weapon nothing holds the upper body; a ready weapon comes with the weapons.
    return true;
}

// Gathers the situation from the movement flags, the layers and the hit, then lets the free
// function of the same name pick the states. All of it must be read before a state is set, since
// swimming and parachute falling are read from the lower layer.
void TWSoldier::chooseDeathStates(int32_t hitBone, bool fromBehind)
{
    const SoldierStateIds& ids = soldierTemplate()->getStateIds();
    SoldierDeathSituation situation;
    situation.inVehicle = isInVehicle();
    situation.parachuteOpen = (m_movementFlags & SMFParachuteOpen) != 0;
    situation.swimming = (getAnimationStateFlags(SLLower) & AFIsSwimming) != 0;
    situation.parachuteFalling = lowerStateIs(ids.parachuteFallLower);
    situation.stance = getStance();
    // The test for hitBone >= 0 keeps a hit without a bone from counting as a head hit when the
    // template has no head bone either.
    situation.headHit = hitBone >= 0 && hitBone == soldierTemplate()->getHeadBone();
    situation.fromBehind = fromBehind;
    // The shared generator advances only when the draw can matter for the stance; the low two bits
    // give 0 to 3.
    if (situation.stance == c_stanceStanding && !situation.headHit)
        situation.randomQuarter = sharedRandom.next() & 3;
    if (situation.parachuteFalling && !situation.parachuteOpen && !situation.swimming && !situation.inVehicle)
        openParachute(false);
    auto [lower, upper] = world::chooseDeathStates(situation);
    if (lower != nullptr)
        setAnimationState(SLLower, lower, true);
    if (!m_firstPerson || mayChangeUpperStateInFirstPerson())
        setAnimationState(SLUpper, upper, true);
}

void TWSoldier::chooseHitState(bool fromBehind)
{
    // A soldier thrown by an explosion keeps that animation instead of flinching.
    if (isInKnockBack())
        return;
    if (m_firstPerson && !mayChangeUpperStateInFirstPerson())
        return;
    setAnimationState(SLUpper, world::chooseHitState(getStance(), fromBehind), true);
}

// Ends the flight of a soldier thrown by an explosion, given the normal of the surface he met. The
// direction of flight is read from the lower state, so it must be taken before new states are
// played.
void TWSoldier::endKnockBack(const Vec3& normal)
{
    const SoldierStateIds& ids = soldierTemplate()->getStateIds();
    bool forward = lowerStateIs(ids.explosionForward);
    if (m_dead) {
        // A dead soldier lands on ground whose normal has y above 0.3 and bounces off a
        // near-vertical wall with y within 0.1 of zero. For values between, such as 0.2, his
        // states stay as they are.
        if (normal.y > 0.3f) {
            if (forward)
                playOnBothLayers("Lb_ExplosionLandFront", "Ub_ExplosionLandFront", true);
            else
                playOnBothLayers("Lb_ExplosionLandBack", "Ub_ExplosionLandBack", true);
        } else if (std::fabs(normal.y) <= 0.1f) {
            // A wall behind him has a normal that points along his facing, so he bounces only if
            // he flew backward; a wall in front needs forward flight. With facing (0, 0, 1) and
            // normal (0, 0, 1) the dot product is 1, which is the backward case. Other pairings
            // change nothing.
            bool alongFacing = dot(normal, getAbsoluteMatrix().getRow(2)) > 0.0f;
            if (alongFacing && !forward)
                playOnBothLayers("Lb_ExplosionBounceBack", "Ub_ExplosionBounceBack", true);
            else if (!alongFacing && forward)
                playOnBothLayers("Lb_ExplosionBounceFront", "Ub_ExplosionBounceFront", true);
        }
        return;
    }
    // Bots play a landing they survive, while other living soldiers go straight to the standing
    // states.
    if (controlledByBot()) {
        if (forward)
            playOnBothLayers("Lb_ExplosionLandFrontSurvive", "Ub_ExplosionLandFrontSurvive", true);
        else
            playOnBothLayers("Lb_ExplosionLandBackSurvive", "Ub_ExplosionLandBackSurvive", true);
        return;
    }
    playOnBothLayers("Lb_Stand", "Ub_StandAim", true);
}

void TWSoldier::openParachute(bool open)
{
    bool isOpen = (m_movementFlags & SMFParachuteOpen) != 0;
    // Asking for the present state does nothing, so callers may close the parachute without
    // checking it and no landing animation is started.
    if (open == isOpen)
        return;
    IPhysicsNode* node = ownPhysicsNode();
    if (open) {
        m_movementFlags |= SMFParachuteOpen;
        if (node != nullptr)
            node->setDrag(soldierTemplate()->m_parachuteDrag);
        if (IObject* parachute = m_parachute.get())
            parachute->setFlags(OFVisible, OFRemoved);
        playOnBothLayers("Lb_ParachuteOpen", "Ub_ParachuteOpen", false);
        return;
    }
    // The complement is computed as an int; the cast brings it back to the width of the flags.
    m_movementFlags &= uint16_t(~SMFParachuteOpen);
    if (node != nullptr)
        node->setDrag(soldierTemplate()->m_drag);
    if (IObject* parachute = m_parachute.get())
        parachute->setFlags(OFRemoved, 0);
    if (m_dead)
        playOnBothLayers("Lb_ParachuteDeadHitGround", "Ub_ParachuteDeadHitGround", false);
    else
        playOnBothLayers("Lb_ParachuteHitGround", "Ub_ParachuteHitGround", false);
}

// ---- updates ----

bool TWSoldier::updateLayers(float dt)
{
    // The active weapon's template name picks the clips' animation set once soldiers carry weapons.
    static const std::string noWeapon;
    bool reset = m_layers[SLLower].update(dt, m_firstPerson ? c_firstPersonLowerGroup : 0, noWeapon);
    // The update stands on the left of the || so that the upper layer advances even when the lower
    // one has already asked for a reset.
    reset = m_layers[SLUpper].update(dt, m_firstPerson ? 1 : 0, noWeapon) || reset;
    if (reset)
        restPose();
    int32_t upper = m_layers[SLUpper].getCurrentState();
    // The result tells whether the upper state differs from the one seen at the previous call, not
    // whether this update alone changed it.
    bool changed = upper != m_lastUpperState;
    m_lastUpperState = upper;
    return changed;
}

// The frame update: collects the camera motion of the clips, advances speech and layers, then
// refreshes the parts and bones. A visible first-person soldier has his layers advanced later, in
// updateAnimations.
void TWSoldier::update(float dt)
{
    KOV2_PROFILE_SCOPE("handleFrameUpdate_soldier");
    if (m_firstPerson) {
        Mat4 lower, overriding, upper;
        bool hasLower = m_layers[SLLower].cameraShake(lower, dt, soldierSettings().cameraShakeFactor);
        bool hasOverride = m_layers[SLOverride].cameraShake(overriding, dt, 1.0f);
        bool hasUpper = m_layers[SLUpper].cameraShake(upper, dt, 1.0f);
        m_firstPersonMotion.setIdentity();
        // In a vehicle only the override layer moves the view. On foot the motions are multiplied
        // in the order lower, override, upper, and a layer without motion is left out.
        if (isInVehicle()) {
            if (hasOverride)
                m_firstPersonMotion = overriding;
        } else {
            if (hasLower)
                m_firstPersonMotion = lower;
            if (hasOverride)
                m_firstPersonMotion *= overriding;
            if (hasUpper)
                m_firstPersonMotion *= upper;
        }
    }
    if (!isHidden() && machine() != nullptr) {
        advanceSpeech(dt);
        int32_t pose = soldierTemplate()->getStateIds().weaponPoses[getStance()];
        // A kit's fallback state, when there is one, takes precedence over the weapon pose for the
        // stance.
        if (int32_t kitPose = kitFallbackState(); kitPose >= 0)
            pose = kitPose;
        if (pose >= 0)
            m_layers[SLUpper].setFallbackState(pose);
        // The exact opposite of the test in updateAnimations, so a layer is not advanced by both
        // updates.
        if (!m_firstPerson || (mFlags & OFVisible) == 0)
            updateLayers(dt);
    }
    updatePartVisibility();
    if (!isInVehicle() && m_skeleton != nullptr)
        m_skeleton->updateBones(&m_skeletonRoot, -1);
}

void TWSoldier::updateVisual(float dt, float)
{
    KOV2_PROFILE_SCOPE("handleVisualUpdate_soldier");
    if (m_firstPerson) {
        // Closes a quarter of the remaining gap per call, regardless of dt: a gap of 1 becomes
        // 0.75, then 0.5625.
        if (!(m_cameraOffset == m_targetCameraOffset))
            m_cameraOffset += (m_targetCameraOffset - m_cameraOffset) * 0.25f;
        // Also a step per call: from 0 towards 1 the zoom goes 0.3, 0.51, 0.657. The blend alone
        // would only creep up on the target, so it snaps once within 0.001, here at the twentieth
        // call.
        m_zoom = 0.3f * m_zoomTarget + 0.7f * m_zoom;
        if (std::fabs(m_zoom - m_zoomTarget) < 0.001f)
            m_zoom = m_zoomTarget;
    }
    updateAnimations(dt);
}

// Samples the layers into the skeleton, moves the lean, places the skeleton's root and finally
// lets the bound parts follow the bones. The layers have to be advanced before they are sampled.
void TWSoldier::updateAnimations(float dt)
{
    KOV2_PROFILE_SCOPE("updateAnimations");
    float pitch = -m_pitch;
    float yaw = -m_yawOffset;
    // In third person a lower state may forbid free look; the body then ignores pitch and yaw.
    if (!m_firstPerson && (getAnimationStateFlags(SLLower) & AFLockFreeLook) != 0)
        pitch = yaw = 0.0f;
    if (m_firstPerson && (mFlags & OFVisible) != 0 && machine() != nullptr)
        updateLayers(dt);
    bool near = m_scaledDistance <= c_nearDistance;
    if (m_skeleton != nullptr) {
        int32_t depth = near ? -1 : c_reducedDetailDepth;
        // First person leaves the lower layer out and takes the upper layer's group 1, the same
        // group that updateLayers advances.
        if (!m_firstPerson)
            m_layers[SLLower].updateAnimations(*m_skeleton, 0, depth);
        m_layers[SLUpper].updateAnimations(*m_skeleton, m_firstPerson ? 1 : 0, depth);
        // The hand sign is sampled after the other layers, and only while it has a state.
        if (m_layers[SLHandSign].getCurrentState() >= 0)
            m_layers[SLHandSign].updateAnimations(*m_skeleton, 0, depth);
    }
    // A distant soldier keeps the lean he had. Near by, the step is cut at the target so that it
    // cannot overshoot: with dt 0.1 a lean towards 0.8 goes 0.3, 0.6, 0.8.
    if (near) {
        float target = leanTarget(m_movementFlags);
        float step = c_leanPerSecond * dt;
        m_lean = m_lean < target ? std::min(m_lean + step, target) : std::max(m_lean - step, target);
    }
    ICamera* camera = getCurrentCamera();
    IObject* eye = camera != nullptr ? asObject(camera) : nullptr;
    // On foot in first person the skeleton hangs from the camera. In a vehicle, or without a
    // camera, a first-person soldier keeps his previous root.
    if (m_firstPerson && !isInVehicle() && eye != nullptr) {
        Mat4 root = m_firstPersonMotion;
        root *= getWorldMatrix(eye);
        // The offset is turned by the root first, so the hands stay in place relative to the view
        // as it rotates.
        root.setRow(3, root.getTranslation() + root.transformVector(m_cameraOffset + soldierTemplate()->m_center1pHands));
        // Height 0, because the eye's matrix already supplies the position; only the -90 degree
        // turn is wanted.
        Mat4 turned = soldierSkeletonRoot(0.0f);
        turned *= root;
        m_skeletonRoot = turned;
    } else if (!m_firstPerson) {
        poseThirdPerson(pitch, yaw);
    }
    followBones();
}

void TWSoldier::poseThirdPerson(float pitch, float yaw)
{
    TWSoldierTemplate* t = soldierTemplate();
    if ((getAnimationStateFlags(SLLower) & AFIsLying) != 0) {
        // Element 0 is the upper limit and element 1 the lower. Separate min and max stay defined
        // even if the template gives them reversed, where std::clamp would not.
        pitch = std::min(pitch, t->m_liePointUpDownAngle[0]);
        pitch = std::max(pitch, t->m_liePointUpDownAngle[1]);
    } else {
        pitch = std::clamp(pitch, -c_pitchLimit, c_pitchLimit);
    }
    // While leaning, the spine turns against the root instead of following yaw. A lean of 0.8
    // turns the root by 72 degrees below and each of the first three bends by -24, which adds up
    // to -72.
    float turn = m_lean != 0.0f ? m_lean * -30.0f : yaw;
    int32_t spine = t->getSpineBone();
    if (m_skeleton != nullptr && spine >= 0) {
        struct Bend {
            int32_t offset;
            float aboutX;
            float aboutY;
        };
        // Offsets count from the spine bone and rely on the skeleton's bone order; the last entry
        // carries the twist rather than the look angles. Bones beyond the skeleton's count are
        // skipped.
        const Bend bends[] = {
            {0, pitch, turn},
            {1, pitch, turn},
            {2, pitch / 2.0f, turn},
            {5, -m_verticalTwist, -2.0f * m_horizontalTwist},
        };
        for (const Bend& bend : bends)
            if (spine + bend.offset < m_skeleton->getBoneCount())
                m_skeleton->setBoneTarget(spine + bend.offset, rotationXY(bend.aboutX, bend.aboutY));
    }
    Mat4 root = soldierSkeletonRoot(t->m_characterHeight);
    if (m_lean != 0.0f) {
        Mat4 lean;
        lean.setRotationY(m_lean * 90.0f);
        lean.setRow(3, root.getTranslation());
        // The height has moved into the lean matrix; left here as well, it would be counted twice
        // in the product.
        root.setRow(3, Vec3());
        root *= lean;
    }
    m_skeletonRoot = root;
}

// Moves the bound parts to their bones. Empty or removed parts and bones outside the skeleton are
// passed over, so a stale binding does no indexing.
void TWSoldier::followBones()
{
    if (m_skeleton == nullptr)
        return;
    Mat4 halfTurn;
    halfTurn.setRotationY(180.0f);
    for (const BoundPart& bound : m_boneMap) {
        IObject* part = bound.part.get();
        if (part == nullptr || (part->getFlags() & OFRemoved) != 0 || bound.bone < 0 || bound.bone >= m_skeleton->getBoneCount())
            continue;
        // A part with a copy count takes bones into a skeleton of its own once parts carry one (copyBoneRun).
        if (bound.count > 0)
            continue;
        // The half turn about Y goes in front of the bone's matrix, so it is made about the part's
        // own origin and does not shift the part.
        Mat4 matrix = halfTurn;
        matrix *= m_skeleton->getWorldMatrix(bound.bone);
        part->setMatrix(matrix);
    }
}

} // namespace tovi::kov2::world
