/*
 * Helpers that the objects made by templates share.
 *
 * createNetworkable gives an object the networkable its template names;
 * object classes call it from their createNetworkable hook with their
 * networkable class:
 *
 *     void Turret::createNetworkable() { world::createNetworkable(this, c_classIdRotationalBundleNetworkable); }
 *
 * The ladder and swimming functions move a soldier on ladders and in water.
 * The game's soldier implements ISoldierMotion over its own fields and
 * animation layers and calls them from its update, its input handling and
 * its animation changes:
 *
 *     world::updateLadderClimb(soldier, &input, &moveDirection);   // each input tick
 *     world::updateSwimming(soldier, dt);                          // each update
 *
 * A ladder is an object whose absolute matrix is ladder space (row 0
 * sideways, row 1 up, row 2 forward) and whose geometry's box spans the
 * ladder in that space.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Math/Vector.h"
#include "Engine/World/ObjectRef.h"

namespace tovi::kov2::io {
class PlayerInput;
}

namespace tovi::kov2::world {

class IObject;

// Attaches a networkable of the class, bound to the info the object's
// template names. True, attaching nothing, when the template names no info;
// false, with a Warning, when the class or the info cannot be had.
bool createNetworkable(IObject* object, uint32_t classId);

// The sideways position on a ladder not yet taken for this climb.
constexpr float c_ladderOffsetUnset = -4711.0f;

// The soldier's fields the ladder and swimming functions read and write.
struct SoldierMotionFields {
    // The ladder touched or climbed, kept by id: it may be deleted while the
    // soldier is on it (get() is then null).
    ObjectRef ladder;
    // Above 0 while the soldier touched the ladder this tick; with a ladder
    // set, 0 means he climbs it.
    int32_t ladderContact = 0;
    float ladderOffsetX = c_ladderOffsetUnset;
    // Set when he gets off a ladder; the soldier counts it down.
    float ladderCooldown = 0.0f;
    // Follows the swimming flag of the lower body's animation state.
    bool swimming = false;
};

// A soldier as the ladder and swimming functions see it. Animation layer 0
// is the lower body, layer 1 the upper body.
class ISoldierMotion {
public:
    // Flags of an animation state.
    static constexpr uint32_t c_stateSwimming = 0x08;
    static constexpr uint32_t c_stateClimbing = 0x10;

    virtual IObject* getSoldierObject() = 0;
    virtual SoldierMotionFields& getMotionFields() = 0;
    virtual bool isDestroyed() = 0;
    // False while the soldier has no animation state machine.
    virtual bool hasAnimationSystem() = 0;
    // The flags of the layer's current state; 0 without one.
    virtual uint32_t getAnimationStateFlags(int32_t layer) = 0;
    // Whether the layer's current state is the soldier template's state of that name.
    virtual bool isInAnimationState(int32_t layer, const std::string& name) = 0;
    virtual void setAnimationState(int32_t layer, const std::string& name, bool force) = 0;
    // Both layers back to their start states.
    virtual int32_t resetAnimationStates() = 0;
    // Read for its sign: looking up is above 0.
    virtual float getAimPitch() = 0;
    // Zeroes the aim values other than the pitch.
    virtual void resetAim() = 0;
    // The first of the soldier's cameras; null without one.
    virtual IObject* getEye() = 0;

protected:
    ~ISoldierMotion() = default;
};

// The point in front of the ladder where a soldier at the position climbs;
// the sideways position is taken into *ladderOffsetX once per climb.
// (0, 0, 0) for a ladder without geometry.
Vec3 getLadderPosition(const Vec3& position, float* ladderOffsetX, IObject* ladder);
// When the lower body's state gains the climbing flag.
void startClimbLadder(ISoldierMotion* soldier);
// Gets the soldier off his ladder; the result of his animation reset.
int32_t endClimbLadder(ISoldierMotion* soldier);
// Once per input tick, before the soldier's movement reads the input:
// mounts, climbs and leaves the ladder, rewriting throttle, action and the
// move direction.
void updateLadderClimb(ISoldierMotion* soldier, io::PlayerInput* input, Vec3* moveDirection);
// Once per soldier update: starts and ends swimming by the water's depth and
// holds a swimming or dead soldier just below the surface.
void updateSwimming(ISoldierMotion* soldier, float dt);
// A swimmer cannot use the action input.
void clearActionWhileSwimming(ISoldierMotion* soldier, io::PlayerInput* input);

} // namespace tovi::kov2::world
