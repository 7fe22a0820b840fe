/*
 * Where SimpleObject templates get the components they give their objects.
 *
 * Physics nodes and collision responses come from the physics module's
 * pools, armors from the game's armor pool, sound scripts and the objects'
 * sound objects from the sound engine; the templates cannot name those
 * classes. Each owning module installs its maker at init and removes it
 * (null) at shutdown, except the physics, whose nodes and responses outlive
 * its module and are still taken off its managers afterwards:
 *
 *     world::setArmorMaker(&makeArmor);                 // game: the armor pool
 *     world::setTemplatePhysics(&s_physicsMakers);      // physics module
 *     world::setSoundScriptLoader(&loadSoundScript);    // sound engine
 *     world::setSoundObjectMaker(&createSoundObject);   // sound engine
 *     world::setToneBufferMaker(&createTone);           // sound engine
 *
 * A missing maker answers as an empty pool does: the object goes without
 * that component or sound, and a sound script without a loader does not
 * load.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/IBase.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::world {

// The physics node classes a template chooses from.
enum PhysicsNodeKind {
    PNKStatic = 0, // objects that do not move
    PNKPoint = 1,  // point masses
    PNKRigid = 2,  // rigid bodies (PhysicsNode)
};

// The collision response classes.
enum ResponseKind {
    RKStatic = 0,
    RKPoint = 1,
    RKRigid = 2,
};

// What a moving node takes from its template.
struct PhysicsBodySettings {
    float drag;
    Vec3 dragOffset;
    float mass;
    Vec3 centerOfMassOffset; // rigid nodes only
    Vec3 inertiaModifier;
};

class ITemplatePhysics {
public:
    virtual ~ITemplatePhysics() = default;
    // A node of the kind from its pool with the owner set, holding one
    // reference for the caller; null when the pool yields none.
    virtual IBase* createPhysicsNode(PhysicsNodeKind kind, IObject* owner) = 0;
    // Sets drag, drag offset, mass, for a rigid node the centre of mass, and
    // the inertia modifier, in that order.
    virtual void setBody(IBase* node, PhysicsNodeKind kind, const PhysicsBodySettings& body) = 0;
    // The physics node manager's add and remove; called only while it exists.
    virtual void addNode(IBase* node) = 0;
    virtual void removeNode(IBase* node) = 0;
    // A response of the kind from its pool with owner, grip and collision
    // group mask set, one reference for the caller; null when none.
    virtual IBase* createResponse(ResponseKind kind, IObject* owner, uint8_t grip, uint32_t collisionGroups) = 0;
    // The response physics manager's add and remove of the object.
    virtual void addResponseObject(IObject* object) = 0;
    virtual void removeResponseObject(IObject* object) = 0;
};

// A new armor over the template's damage levels (which outlive it), one
// reference for the caller; null when the armor pool yields none.
using ArmorMaker = IArmor* (*)(const ArmorDamageLevels& levels);

// A loaded sound script; the sound engine's scripts derive from it.
class SoundScript {
public:
    virtual ~SoundScript() = default;
};

// Loads the sound script file; null when it cannot be loaded.
using SoundScriptLoader = SoundScript* (*)(const std::string& path);

// One sound of a container (a landing gear's retract or extend sound).
class SoundPatch {
public:
    virtual void start() = 0;
    virtual void stop() = 0;

protected:
    ~SoundPatch() = default;
};

// The sounds one script made; patches by index, null beyond the list.
class SoundContainer {
public:
    virtual SoundPatch* getPatch(int32_t index) = 0;

protected:
    ~SoundContainer() = default;
};

// The sound of one object, played from its template's scripts; owned and
// deleted by the object. The sound engine's sound objects derive from it.
class SoundObject {
public:
    virtual ~SoundObject() = default;
    // A script of the template's list; null where the script did not load.
    virtual void addScript(SoundScript* script) = 0;
    virtual void attach(IObject* object) = 0;
    // Starts, stops or restarts every sound the scripts made.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void restart() = 0;
    // A value the scripts read (a turret's turning speed as parameter 0).
    virtual void setParameter(int32_t index, float value) = 0;
    // Plays the sound at the listener rather than at the object.
    virtual void attachToListener() = 0;
    // Whether the sound is heard in first person (at the listener) or at the object.
    virtual void setAttachToListener(bool on)
    {
        if (on)
            attachToListener();
    }
    // A container by index; null beyond the list.
    virtual SoundContainer* getContainer(int32_t) { return nullptr; }
    // Plays the sounds at a matrix the caller keeps alive while the sound
    // object lives (an area's nearest point); null: at the attached object.
    virtual void setMatrix(const Mat4*) {}
};

// A new sound object; null when the sound pool yields none.
using SoundObjectMaker = SoundObject* (*)();

// A tone played once, from a wave file (a soldier's speech); owned by whoever made it.
class ToneBuffer {
public:
    virtual ~ToneBuffer() = default;
    // False when the wave does not load.
    virtual bool loadWave(const std::string& name) = 0;
};

// A new empty tone; null without a sound driver.
using ToneBufferMaker = ToneBuffer* (*)();

void setTemplatePhysics(ITemplatePhysics* physics);
ITemplatePhysics* getTemplatePhysics();
void setArmorMaker(ArmorMaker maker);
ArmorMaker getArmorMaker();
void setSoundScriptLoader(SoundScriptLoader loader);
SoundScriptLoader getSoundScriptLoader();
void setSoundObjectMaker(SoundObjectMaker maker);
SoundObjectMaker getSoundObjectMaker();
void setToneBufferMaker(ToneBufferMaker maker);
ToneBufferMaker getToneBufferMaker();
// How often a second the sound thread feeds its voices (20 until the sound setup says).
void setSoundStreamUpdateFrequency(int32_t frequency);
int32_t getSoundStreamUpdateFrequency();

} // namespace tovi::kov2::world
