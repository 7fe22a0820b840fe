/*
 * Each update measures the altitude over ground and water, takes the engine's drive from the
 * nearest engine up the parent links, and from both decides whether the gear is up. That decision
 * becomes the turning input, which has to be set before the base class turns the parts. The sounds
 * come last, because they compare the new rotation with the one kept from the previous update. The
 * thresholds stay on the template and are read from there each time, while the object keeps the up
 * or down state and the last rotation.
 */
#include "Engine/WorldObjTemplVehicle/LandingGear.h"

#include <algorithm>

#include "Engine/World/TemplateClassIds.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"
#include "Engine/WorldObjTemplVehicle/Engine.h"

namespace tovi::kov2::world {

namespace {

constexpr int32_t c_retractPatch = 0;
constexpr int32_t c_extendPatch = 1;

} // namespace

IObjectTemplate* LandingGearTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return RotationalBundleTemplate::queryImplementation(classId);
}

IObject* LandingGearTemplate::createObject() { return new LandingGear(this); }

// The literals repeat the member initializers in the header and must change together with them: a
// gearDownHeight of 30 writes no line, so loading relies on the initializer to bring it back.
bool LandingGearTemplate::save(IStream* stream)
{
    if (!RotationalBundleTemplate::save(stream))
        return false;
    std::string text;
    LineWriter line(text);
    if (m_gearDownHeight != 30.0f)
        line.number("ObjectTemplate.setGearDownHeight", m_gearDownHeight);
    if (m_gearUpHeight != 20.0f)
        line.number("ObjectTemplate.setGearUpHeight", m_gearUpHeight);
    if (m_gearDownEngineInput != 0.65f)
        line.number("ObjectTemplate.setGearDownEngineInput", m_gearDownEngineInput);
    if (m_gearUpEngineInput != 0.85f)
        line.number("ObjectTemplate.setGearUpEngineInput", m_gearUpEngineInput);
    return writeBlock(stream, text);
}

LandingGear::LandingGear(LandingGearTemplate* objectTemplate) : RotationalBundle(objectTemplate)
{
    // Keeps the gear silent until playSound() sees it turn.
    if (SoundObject* sound = getSoundObject())
        sound->stop();
}

float LandingGear::engineSpeed()
{
    // The walk starts at the gear itself and ends at the first engine, even if that one has no
    // engine node.
    for (IObject* object = this; object != nullptr; object = object->getParent()) {
        if (!hasTemplateClass(object, EngineTemplate::c_classId))
            continue;
        if (auto* node = dynamic_cast<EnginePhysicsNode*>(physicsNodeOf(object)))
            return node->getDrive(0.0f);
        break;
    }
    // This fallback passes the "down" engine test in updateInGroup(). With the defaults, 0.65 is
    // below the 0.85 needed for "up", so a gear without an engine can go down but not up.
    return static_cast<LandingGearTemplate*>(m_template)->m_gearDownEngineInput;
}

void LandingGear::updateInGroup(float dt, uint32_t updateFlags)
{
    LandingGearTemplate& t = *static_cast<LandingGearTemplate*>(m_template);
    const Vec3& p = getAbsolutePosition();
    // The smaller distance counts, so the higher of ground and water is the reference: at y 50
    // over ground at 10 and water at 25 the altitude is 25.
    float altitude = std::min(p.y - groundHeightAt(p.x, p.z), p.y - waterHeightAt(p.x, p.z));
    float e = engineSpeed();
    // With the defaults, altitude 25 and drive 0.5 put the gear down, and altitude 25 and drive
    // 0.9 put it up. A drive of 0.7 changes nothing at any height. If thresholds are set so that
    // both tests pass, the second one wins.
    if (altitude < t.m_gearDownHeight && e <= t.m_gearDownEngineInput)
        m_gearUp = false;
    if (altitude > t.m_gearUpHeight && e >= t.m_gearUpEngineInput)
        m_gearUp = true;
    float direction = m_gearUp ? 1.0f : -1.0f;
    m_state.input = Vec3(direction, direction, direction);
    RotationalBundle::updateInGroup(dt, updateFlags);
    playSound();
}

void LandingGear::playSound()
{
    SoundObject* sound = getSoundObject();
    SoundContainer* container = sound != nullptr ? sound->getContainer(0) : nullptr;
    if (container == nullptr)
        return;
    SoundPatch* retract = container->getPatch(c_retractPatch);
    SoundPatch* extend = container->getPatch(c_extendPatch);
    // Movement is judged by the result, not by the input: the input stays at 1 or -1 even when the
    // rotation no longer changes.
    bool moving = !(m_state.rotation == m_lastRotation);
    SoundPatch* start = nullptr;
    SoundPatch* stop = nullptr;
    if (m_gearUp) {
        // While the gear turns, the opposite sound is stopped, which covers a reversal halfway.
        // Once it stands still, the sound of its own direction is stopped.
        start = moving ? retract : nullptr;
        stop = moving ? extend : retract;
    } else {
        start = moving ? extend : nullptr;
        stop = moving ? retract : extend;
    }
    if (start != nullptr)
        start->start();
    if (stop != nullptr)
        stop->stop();
    m_lastRotation = m_state.rotation;
}

} // namespace tovi::kov2::world
