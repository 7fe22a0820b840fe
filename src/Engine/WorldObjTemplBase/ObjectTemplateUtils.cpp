/*
 * Attaches networkables to objects and moves soldiers on ladders and in water. For ladders,
 * updateLadderClimb runs each tick: a touch may become a climb through tryMount, climb then steers
 * the soldier and decides when he leaves, and endClimbLadder puts him off and clears the state.
 * That state is kept in SoldierMotionFields, where the ladder reference and the contact count
 * together tell a touch from a climb. updateSwimming works from the water level and the animation
 * flags, and stands back while the climbing flag is set.
 */
#include "Engine/WorldObjTemplBase/ObjectTemplateUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Io/Input.h"
#include "Engine/Io/NetworkableInfoManagerGlobal.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IResponsePhysics.h"
#include "Engine/World/Networkable.h"

namespace tovi::kov2::world {

namespace {

const char* const c_objectTemplateUtilsSource = "Engine\\WorldObjTemplBase\\ObjectTemplateUtils";

} // namespace

bool createNetworkable(IObject* object, uint32_t classId)
{
    IObjectTemplate* objectTemplate = object->getTemplate();
    // A template that names no info is a normal case, so it counts as success.
    if (objectTemplate == nullptr || objectTemplate->getNetworkableInfo().empty())
        return true;
    if (networkableInfoManager == nullptr)
        return false;
    auto* networkable =
        static_cast<Networkable*>(classManager->createInstance(classId, Networkable::c_iid, nullptr));
    if (networkable == nullptr) {
        DebugMessage(DTWarning, c_objectTemplateUtilsSource, __LINE__) << "Failed to create networkable";
        return false;
    }
    // Without a history the networkable could neither sample nor read.
    if (!networkable->setObject(object)) {
        DebugMessage(DTWarning, c_objectTemplateUtilsSource, __LINE__) << "Failed to create networkable";
        // Both failures after creation undo the binding to the object before giving up the
        // reference, and the object's component is not set until nothing more can fail.
        networkable->clearObject();
        networkable->release();
        return false;
    }
    const std::string& name = objectTemplate->getNetworkableInfo();
    INetworkableInfo* info = networkableInfoManager->getInfoByName(name);
    if (info == nullptr) {
        DebugMessage(DTWarning, c_objectTemplateUtilsSource, __LINE__) << "networkable info " << name << " not found!";
        networkable->clearObject();
        networkable->release();
        return false;
    }
    networkable->setInfo(info);
    object->setComponent(c_iidNetworkable, networkable);
    // Gives up the reference from createInstance; from here on the networkable lives as the
    // object's component.
    networkable->release();
    return true;
}

namespace {

// The collision group of soldiers on a ladder.
constexpr uint32_t c_ladderCollisionGroup = 4;
// In front of the ladder's face, in ladder space.
constexpr float c_ladderDepth = -0.48f;
// How far inside the ladder's sides a climber is held.
constexpr float c_ladderSideMargin = 0.4f;
// Below this height under the ladder's top the climber is at the top.
constexpr float c_ladderTopMargin = 0.8f;
// Below this height above the ladder's bottom, a climber going down gets off. With the box
// starting at 0, he leaves at 1.5 but climbs on at 1.7.
constexpr float c_ladderBottomMargin = 1.6f;
// Stepping off at the top: this much higher, then one step forward.
constexpr float c_ladderStepUp = 2.0f;
// Input values of smaller magnitude count as 0.
constexpr float c_inputDeadZone = 0.001f;

// Null when the ladder has no geometry or the geometry has no box; callers must check, as the
// limits of the climb come from it.
const BoundingBox* ladderBox(IObject* ladder)
{
    auto* geometry = static_cast<geom::IGeometryInstance*>(ladder->getComponent(c_iidGeometry, c_iidGeometry));
    return geometry != nullptr ? geometry->getBoundingBox() : nullptr;
}

Vec3 toLadderSpace(IObject* ladder, const Vec3& position)
{
    Mat4 inverse;
    // This inverse holds only for a matrix of pure rotation and translation, so ladders must not
    // be scaled.
    inverse.setInverseOrthonormal(ladder->getAbsoluteMatrix());
    return inverse.transformPoint(position);
}

// How far the water surface lies above the point; never above it without a terrain.
float waterAbove(const Vec3& p)
{
    // Minus infinity stays under the limits for mounting and for climbing down, so without a
    // terrain water never hinders a climb.
    if (geom::terrainBase == nullptr)
        return -std::numeric_limits<float>::infinity();
    // Positive under water: a level of 10 over a point at 9.4 gives 0.6.
    return geom::terrainBase->getWaterLevel(p.x, p.z) - p.y;
}

float inputValue(const io::PlayerInput& input, int index)
{
    float value = input.getInput(index);
    // Small values become exactly 0, so callers can test against 0 directly.
    return std::fabs(value) < c_inputDeadZone ? 0.0f : value;
}

// The soldier's matrix on the ladder from the position: facing the ladder,
// at the climbing point.
Mat4 ladderMatrix(ISoldierMotion* soldier, const Vec3& from)
{
    SoldierMotionFields& fields = soldier->getMotionFields();
    Mat4 matrix = soldier->getSoldierObject()->getAbsoluteMatrix();
    IObject* ladderObject = fields.ladder.get();
    // With the ladder gone the soldier's own matrix comes back, and placeOnLadder leaves him where
    // he is.
    if (ladderObject == nullptr)
        return matrix;
    const Mat4& ladder = ladderObject->getAbsoluteMatrix();
    // Row 3 is the translation. The call also fixes ladderOffsetX if it is still unset; the loop
    // below then copies the ladder's rotation.
    matrix.setRow(3, getLadderPosition(from, &fields.ladderOffsetX, ladderObject));
    for (int row = 0; row < 3; ++row)
        matrix.setRow(row, ladder.getRow(row));
    return matrix;
}

void placeOnLadder(ISoldierMotion* soldier, const Vec3& from)
{
    soldier->getSoldierObject()->setAbsoluteMatrix(ladderMatrix(soldier, from));
}

void changeLadderGroup(IObject* object, bool join)
{
    // An object without response physics has no groups to change.
    if (IResponsePhysics* response = responseOf(object)) {
        if (join)
            response->addToCollisionGroup(c_ladderCollisionGroup);
        else
            response->removeFromCollisionGroup(c_ladderCollisionGroup);
    }
}

void playOnBothLayers(ISoldierMotion* soldier, const char* lower, const char* upper)
{
    soldier->setAnimationState(0, lower, true);
    soldier->setAnimationState(1, upper, true);
}

// A touching soldier mounts when he walks into the ladder from below or
// backs onto it from above, unless he stands in water.
void tryMount(ISoldierMotion* soldier, const Vec3& direction)
{
    SoldierMotionFields& fields = soldier->getMotionFields();
    IObject* object = soldier->getSoldierObject();
    IObject* ladder = fields.ladder.get();
    if (ladder == nullptr)
        return;
    // For a direction of unit length this is the cosine of the angle to the ladder's forward axis,
    // so the limit of 0.8 allows about 37 degrees either way.
    float facing = dot(ladder->getAbsoluteMatrix().getRow(2), direction);
    Vec3 p = object->getAbsolutePosition();
    float ladderY = ladder->getAbsolutePosition().y;
    if (waterAbove(p) >= 0.48f)
        return;
    // Height is judged against the ladder's origin. With the origin at 5, a soldier at 2 and
    // facing 0.9 mounts from below; one at 9 and facing -0.9 mounts from above.
    bool fromBelow = ladderY > p.y && facing > 0.8f;
    bool fromAbove = ladderY < p.y && facing < -0.8f;
    if (!fromBelow && !fromAbove)
        return;
    // Clearing the contact turns the touch into a climb: updateLadderClimb then keeps the ladder
    // and climbs in the same tick.
    fields.ladderContact = 0;
    playOnBothLayers(soldier, "Lb_ClimbLadder1", "Ub_ClimbLadder1");
    soldier->resetAim();
    changeLadderGroup(object, true);
    // Lowered so that he starts beneath the zone where climb lets him off. Level with an upright
    // ladder's top at 6 he starts at 4, under the limit of 5.2.
    if (fromAbove)
        placeOnLadder(soldier, p - Vec3(0.0f, c_ladderStepUp, 0.0f));
}

// The climb of one tick: along the ladder, up or down by where the soldier
// looks; true when he is to get off.
bool climb(ISoldierMotion* soldier, float& throttle, Vec3* moveDirection, bool server)
{
    IObject* ladder = soldier->getMotionFields().ladder.get();
    IObject* object = soldier->getSoldierObject();
    if (ladder == nullptr)
        return true;
    // Placing him anew each tick undoes any drift sideways or away from the ladder and keeps his
    // height along it.
    placeOnLadder(soldier, object->getAbsolutePosition());
    if (throttle != 0.0f) {
        // The throttle only says that he moves, the sign of the pitch says which way, at full
        // speed: throttle -0.3 with pitch 0.2 becomes 1. At a pitch of exactly 0 the throttle
        // stays as given.
        float pitch = soldier->getAimPitch();
        if (pitch < 0.0f)
            throttle = -1.0f;
        else if (pitch > 0.0f)
            throttle = 1.0f;
    }
    *moveDirection = ladder->getAbsoluteMatrix().getRow(1);
    // Only the server decides about getting off by height or water; a client just follows the
    // ladder.
    if (!server)
        return false;
    bool exit = false;
    Vec3 p = object->getAbsolutePosition();
    if (const BoundingBox* box = ladderBox(ladder)) {
        float height = toLadderSpace(ladder, p).y;
        if (height < box->min.y + c_ladderBottomMargin && throttle < 0.0f) {
            exit = true;
        } else if (height > box->max.y - c_ladderTopMargin) {
            // At the top, pushing up ends the climb unless the exit animation is already playing,
            // which must be left to finish.
            bool exiting = soldier->isInAnimationState(0, "Lb_ClimbLadderExit");
            if (throttle > 0.0f && !exiting && !soldier->isInAnimationState(0, "StopClimbing"))
                exit = true;
            // The exit animation climbs on by itself.
            if (exiting || soldier->isInAnimationState(0, "Lb_ClimbLadderEnd1"))
                throttle = 1.0f;
        }
    }
    // No climbing down into deep water.
    if (throttle < 0.0f && waterAbove(p) > 0.5f)
        exit = true;
    return exit;
}

} // namespace

Vec3 getLadderPosition(const Vec3& position, float* ladderOffsetX, IObject* ladder)
{
    const BoundingBox* box = ladder != nullptr ? ladderBox(ladder) : nullptr;
    if (box == nullptr)
        return Vec3(0.0f, 0.0f, 0.0f);
    Vec3 local = toLadderSpace(ladder, position);
    // The exact comparison works because the unset value is only ever assigned, never computed.
    if (*ladderOffsetX != c_ladderOffsetUnset)
        local.x = *ladderOffsetX;
    // A box from -1 to 1 gives limits of -0.6 and 0.6, so a first position of 0.9 is held at 0.6.
    float low = box->min.x + c_ladderSideMargin;
    float high = box->max.x - c_ladderSideMargin;
    if (local.x < low)
        local.x = low;
    else if (local.x > high)
        local.x = high;
    // Stored after the clamp, so later calls in the same climb return to the same sideways place.
    if (*ladderOffsetX == c_ladderOffsetUnset)
        *ladderOffsetX = local.x;
    // The local height is left as it came in; only the sideways position and the depth are set.
    local.z = c_ladderDepth;
    return ladder->getAbsoluteMatrix().transformPoint(local);
}

void startClimbLadder(ISoldierMotion* soldier)
{
    SoldierMotionFields& fields = soldier->getMotionFields();
    IObject* object = soldier->getSoldierObject();
    changeLadderGroup(object, true);
    fields.ladderContact = 0;
    soldier->setAnimationState(1, "Ub_ClimbLadder1", true);
    if (fields.ladder.get() != nullptr && fields.ladderContact == 0) {
        // Forgets the previous offset, so the placement below takes a new one from where he stands
        // now.
        fields.ladderOffsetX = c_ladderOffsetUnset;
        placeOnLadder(soldier, object->getAbsolutePosition());
    }
}

int32_t endClimbLadder(ISoldierMotion* soldier)
{
    SoldierMotionFields& fields = soldier->getMotionFields();
    IObject* object = soldier->getSoldierObject();
    changeLadderGroup(object, false);
    // A soldier attached to a parent is neither moved nor pushed, and gets no cooldown.
    if (object->getParent() != nullptr) {
        fields.ladderCooldown = 0.0f;
    } else {
        IObject* ladder = fields.ladder.get();
        const BoundingBox* box = ladder != nullptr ? ladderBox(ladder) : nullptr;
        if (box != nullptr) {
            Vec3 p = object->getAbsolutePosition();
            if (toLadderSpace(ladder, p).y > box->max.y - c_ladderTopMargin) {
                // Off at the top: up and one step forward onto what the ladder leads to.
                Vec3 forward = object->getAbsoluteMatrix().getRow(2);
                // Only the sideways position is clamped, so the added height survives. On an
                // upright ladder with its top at 6, a soldier at 5.5 is past 5.2 and ends at 7.5,
                // one unit forward.
                Mat4 matrix = ladderMatrix(soldier, p + Vec3(0.0f, c_ladderStepUp, 0.0f));
                matrix.setRow(3, matrix.getTranslation() + forward);
                object->setAbsoluteMatrix(matrix);
            }
        }
        IObject* root = object;
        while (root->getParent() != nullptr)
            root = root->getParent();
        if (IPhysicsNode* node = physicsNodeOf(root))
            node->addAccelerationAtRelativePoint(Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, -100.0f, 0.0f));
        fields.ladderCooldown = 1.0f;
    }
    int32_t result = soldier->resetAnimationStates();
    // Cleared after the animation reset and after the last use of the ladder above, so the fields
    // end up empty whatever the reset did to them.
    fields.ladder.reset();
    fields.ladderContact = 0;
    fields.ladderOffsetX = c_ladderOffsetUnset;
    return result;
}

void updateLadderClimb(ISoldierMotion* soldier, io::PlayerInput* input, Vec3* moveDirection)
{
    IObject* object = soldier->getSoldierObject();
    if (object->getParent() != nullptr || !soldier->hasAnimationSystem())
        return;
    SoldierMotionFields& fields = soldier->getMotionFields();
    // climb replaces the move direction with the ladder's up axis; this copy restores it if he
    // gets off in the same tick.
    const Vec3 direction = *moveDirection;
    float action = inputValue(*input, io::PIAction);
    bool exit = false;
    if (fields.ladder.get() == nullptr) {
        // Also reached when the ladder was deleted during a climb, so he does not stay in the
        // ladder group.
        changeLadderGroup(object, false);
    } else {
        float throttle = inputValue(*input, io::PIThrottle);
        bool server = getGameServer() != nullptr;
        // A client does not mount on a touch; it drops the ladder. With no contact left, a ladder
        // that is set is climbed below as on the server.
        if (!server) {
            if (fields.ladderContact > 0) {
                fields.ladderContact = 0;
                fields.ladder.reset();
            }
        } else if (fields.ladderContact > 0) {
            if (throttle > 0.0f)
                tryMount(soldier, direction);
            // A touch without a mount lets go of the ladder.
            if (fields.ladderContact > 0)
                fields.ladder.reset();
        } else {
            // Already climbing: the action input or the stop animation takes him off.
            exit = soldier->isInAnimationState(0, "StopClimbing") || action != 0.0f;
        }
        if (fields.ladder.get() != nullptr && fields.ladderContact == 0) {
            // climb stands on the left so that it runs even when the exit is already decided.
            exit = climb(soldier, throttle, moveDirection, server) || exit;
            input->setInput(io::PIThrottle, throttle);
        }
    }
    if (exit) {
        endClimbLadder(soldier);
        // The press that got him off is used up, so nothing that reads the input later acts on it
        // again.
        action = 0.0f;
        *moveDirection = direction;
    }
    input->setInput(io::PIAction, action);
    // Contact counts for one tick only and must be reported again.
    fields.ladderContact = 0;
}

void updateSwimming(ISoldierMotion* soldier, float)
{
    if (geom::terrainBase == nullptr || (soldier->getAnimationStateFlags(0) & ISoldierMotion::c_stateClimbing) != 0)
        return;
    IObject* object = soldier->getSoldierObject();
    Vec3 p = object->getAbsolutePosition();
    float water = geom::terrainBase->getWaterLevel(p.x, p.z);
    float depth = std::max(water - p.y, 0.0f);
    // A destroyed soldier skips the animation changes and goes straight to being held under the
    // surface.
    if (!soldier->isDestroyed()) {
        SoldierMotionFields& fields = soldier->getMotionFields();
        fields.swimming = (soldier->getAnimationStateFlags(0) & ISoldierMotion::c_stateSwimming) != 0;
        if (fields.swimming) {
            // Swimming ends below 0.35 but starts above 0.43, so a depth of 0.4 changes neither
            // state and the animations do not flicker between the two.
            if (depth < 0.35f) {
                playOnBothLayers(soldier, "Lb_EndSwim", "Ub_EndSwim");
                return;
            }
        } else {
            // An eye under water starts swimming even where the depth alone would not.
            IObject* eye = soldier->getEye();
            if ((eye != nullptr && eye->getAbsolutePosition().y < water) || depth > 0.43f)
                playOnBothLayers(soldier, "Lb_StartSwim", "Ub_StartSwim");
            return;
        }
    }
    // Just below the surface.
    if (p.y < water) {
        // The resulting depth of 0.4 lies above the limit that ends swimming, so holding him here
        // does not stop it. A level of 10 puts him at 9.6.
        p.y = water - 0.4f;
        object->setAbsolutePosition(p);
    }
}

void clearActionWhileSwimming(ISoldierMotion* soldier, io::PlayerInput* input)
{
    SoldierMotionFields& fields = soldier->getMotionFields();
    // Read anew from the animation state, so the result does not depend on updateSwimming having
    // run before.
    fields.swimming = (soldier->getAnimationStateFlags(0) & ISoldierMotion::c_stateSwimming) != 0;
    if (fields.swimming)
        input->setInput(io::PIAction, 0.0f);
}

} // namespace tovi::kov2::world
