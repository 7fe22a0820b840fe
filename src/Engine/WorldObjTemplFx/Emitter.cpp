/*
 * Turns a template's random distributions into a timed stream of spawned objects. A start event
 * draws the timers and puts the emitter into the update list; updateInGroup() then counts down the
 * delay, advances the age and calls spawnDue(), which emits through spawnOne() until the next
 * emission time has passed the age. An emission either feeds one shared sprite particle object,
 * remembered by id, or creates a separate child and launches it. Children are made locally, except
 * those of spawn effects, which the game server creates. Values are drawn from one shared random
 * source, so the order of the draws affects the result.
 */
#include "Engine/WorldObjTemplFx/Emitter.h"

#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPhysicsSystem.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"
#include "Engine/WorldObjTemplFx/EffectBundle.h"
#include "Engine/WorldObjTemplFx/SpriteParticle.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2::world {

namespace {

const char* const c_emitterSource = "Engine\\WorldObjTemplFx\\Emitter";

constexpr int32_t c_emitterEventStart = 0;
constexpr int32_t c_emitterEventStop = 1;
constexpr uint32_t c_emitterUpdateFlagSkip = 0x4;
constexpr uint32_t c_visibleFrames = 100;
constexpr float c_epsilon = 1.1920929e-7f;
constexpr float c_idleInterval = 100.0f;
constexpr float c_backlogSeconds = 1.5f;
constexpr float c_minLoopLength = 0.01f;
constexpr float c_waterOffset = 0.2f;
constexpr uint32_t c_noPhysicsUpdateFlag = 0x4000000;
// A sprite particle object joins the grid, is visible, is updated and measured.
constexpr uint32_t c_feedFlags = OFVisible | OFInGrid | OFInUpdateList | OFVisualUpdate;
// However large the rate, one update spawns at most this many objects; what
// is due beyond them is dropped rather than hanging the frame.
constexpr int32_t c_maxSpawnsPerUpdate = 1000;

bool isDefault(const RandomDistribution& d, float a)
{
    return d.type == CRD_NONE && d.a == a && d.b == 0.0f;
}

// One distribution line unless it holds its default (type, a and b compared).
void distributionLine(LineWriter& line, const char* key, const RandomDistribution& d, float a)
{
    if (!isDefault(d, a))
        line.value(key, d);
}

// The matrix rows are the axes: row 2 forward, row 1 up, row 0 right. With an identity matrix, dof
// 3, up 1 and right 0 give (0, 1, 3).
Vec3 scaledAxes(const Mat4& m, float dof, float up, float right)
{
    return m.getRow(2) * dof + m.getRow(1) * up + m.getRow(0) * right;
}

float draw(const RandomDistribution& d) { return d.getValue(sharedRandom); }

// Three draws in the order forward, up, right.
Vec3 drawAlongAxes(const Mat4& m, const RandomDistribution& dof, const RandomDistribution& up,
                   const RandomDistribution& right)
{
    // Separate statements fix the order of the draws. As arguments of one call they would be
    // evaluated in an unspecified order, and the same random sequence could give different
    // vectors.
    float a = draw(dof);
    float b = draw(up);
    float c = draw(right);
    return scaledAxes(m, a, b, c);
}

float gravity() { return physicsSystem != nullptr ? physicsSystem->getGravity() : -14.73f; }

} // namespace

// ---- Template ----

EmitterTemplate::EmitterTemplate() { setFlags(OTFPreCacheObject, 0); }

IObjectTemplate* EmitterTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return SimpleObjectTemplate::queryImplementation(classId);
}

IObject* EmitterTemplate::createObject() { return new Emitter(this); }

void EmitterTemplate::setStartProbability(float probability)
{
    // A value outside 0 to 1, or NaN, is ignored and the previous probability stays.
    if (probability >= 0.0f && probability <= 1.0f)
        m_startProbability = probability;
}

IObjectTemplate* EmitterTemplate::findChildTemplate() const
{
    if (m_childTemplateName.empty() || objectTemplateManager == nullptr)
        return nullptr;
    return objectTemplateManager->getTemplateByName(m_childTemplateName);
}

// Takes one child through creation and init() and then out of the world again; the emitter keeps
// no reference to it. Without a child template, or when creation returns null, nothing happens.
void EmitterTemplate::precache()
{
    IObjectTemplate* child = findChildTemplate();
    IObject* object = child != nullptr ? child->createObject() : nullptr;
    if (object == nullptr)
        return;
    object->init();
    if (SpriteParticle* sprite = asSpriteParticle(object)) {
        sprite->finish();
        sprite->setFlags(OFInUpdateList, 0);
    }
    object->removeFromWorld();
}

// A value equal to the literal it is compared with is left out of the text. These literals must
// therefore agree with what a fresh template holds, or a saved template would read back
// differently.
std::string EmitterTemplate::emitterBlock()
{
    std::string text;
    LineWriter line(text);
    line.text("ObjectTemplate.template", m_childTemplateName);
    if (m_looping)
        line.flag("ObjectTemplate.looping");
    if (m_startAtCreation)
        line.flag("ObjectTemplate.startAtCreation");
    if (m_addEmitterSpeed) {
        line.flag("ObjectTemplate.addEmitterSpeed");
        // Written only together with its switch, because the scale is used only where
        // addEmitterSpeed is on.
        line.number("ObjectTemplate.emitterSpeedScale", m_emitterSpeedScale);
    }
    if (m_startProbability != 1.0f)
        line.number("ObjectTemplate.startProbability", m_startProbability);
    if (m_lodDistance != 300.0f)
        line.number("ObjectTemplate.lodDistance", m_lodDistance);
    distributionLine(line, "ObjectTemplate.delay", m_delay, 0.0f);
    distributionLine(line, "ObjectTemplate.timeToLive", m_timeToLive, 10.0f);
    distributionLine(line, "ObjectTemplate.intensity", m_intensity, 1.0f);
    if (m_intensityOverTime.hasKeys())
        line.value("ObjectTemplate.intensityOverTime", m_intensityOverTime);
    if (m_intensityAtSpeed != 0.0f)
        line.number("ObjectTemplate.IntensityAtSpeed", m_intensityAtSpeed);
    if (m_useCameraOrientation)
        line.flag("ObjectTemplate.useCameraOrientation");
    distributionLine(line, "ObjectTemplate.relativePositionInDof", m_relativePositionInDof, 0.0f);
    distributionLine(line, "ObjectTemplate.relativePositionInUp", m_relativePositionInUp, 0.0f);
    distributionLine(line, "ObjectTemplate.relativePositionInRight", m_relativePositionInRight, 0.0f);
    distributionLine(line, "ObjectTemplate.positionalSpeedInDof", m_positionalSpeedInDof, 0.0f);
    distributionLine(line, "ObjectTemplate.positionalSpeedInUp", m_positionalSpeedInUp, 0.0f);
    distributionLine(line, "ObjectTemplate.positionalSpeedInRight", m_positionalSpeedInRight, 0.0f);
    distributionLine(line, "ObjectTemplate.rotationalSpeedInDof", m_rotationalSpeedInDof, 1.0f);
    distributionLine(line, "ObjectTemplate.rotationalSpeedInUp", m_rotationalSpeedInUp, 1.0f);
    distributionLine(line, "ObjectTemplate.rotationalSpeedInRight", m_rotationalSpeedInRight, 1.0f);
    line.value("ObjectTemplate.startRotation", m_startRotation);
    const std::pair<bool, const char*> flags[] = {
        {m_hasOverDamage, "ObjectTemplate.hasOverDamage"},
        {m_noPhysics, "ObjectTemplate.noPhysics"},
        {m_addChild, "ObjectTemplate.addChild"},
        {m_showInFirstPerson, "ObjectTemplate.showInFirstPerson"},
        {m_showInThirdPerson, "ObjectTemplate.showInThirdPerson"},
        {m_moveToWaterSurface, "ObjectTemplate.moveToWaterSurface"},
        {m_isSpawnEffect, "ObjectTemplate.IsSpawnEffect"},
    };
    for (const auto& [on, key] : flags)
        if (on)
            line.flag(key);
    return text;
}

bool EmitterTemplate::save(IStream* stream)
{
    if (!SimpleObjectTemplate::save(stream))
        return false;
    return writeBlock(stream, emitterBlock());
}

// ---- Object ----

Emitter::Emitter(EmitterTemplate* objectTemplate) : SimpleObject(objectTemplate)
{
    // Idle until started: out of the object manager's updates.
    setFlags(OFRemoved, 0);
}

Emitter::~Emitter() { finishParticleSystem(true); }

void Emitter::init()
{
    SimpleObject::init();
    // An emitter with a parent is not started here, even with startAtCreation set; it waits for a
    // start event.
    if (emitterTemplate()->m_startAtCreation && m_parent == nullptr)
        handleEvent(c_emitterEventStart, nullptr);
}

void Emitter::destroy()
{
    finishParticleSystem(false);
    SimpleObject::destroy();
}

void Emitter::handleEvent(int32_t type, const void*)
{
    if (type == c_emitterEventStart)
        start();
    else if (type == c_emitterEventStop)
        stop();
}

// The system is looked up by id on each use instead of being held by pointer, since it can end
// independently of the emitter. An id that is gone or inactive gives null, and the next emission
// then creates a new system.
IObject* Emitter::getParticleSystemObject() const
{
    if (m_particleSystemId == 0 || objectManager == nullptr)
        return nullptr;
    ObjectMap& objects = objectManager->getAllObjects();
    auto it = objects.find(m_particleSystemId);
    if (it == objects.end() || (it->second->getFlags() & OFIsActive) == 0)
        return nullptr;
    return it->second;
}

void Emitter::finishParticleSystem(bool keepUpdating)
{
    SpriteParticle* sprite = asSpriteParticle(getParticleSystemObject());
    // The id may be cleared only after the lookup above, because id 0 finds nothing. With
    // keepUpdating false the id stays, so the destructor can still find the system after
    // destroy().
    if (keepUpdating)
        m_particleSystemId = 0;
    if (sprite == nullptr)
        return;
    sprite->finish();
    // An idle object updates again, so that it ends once its particles are gone.
    if (keepUpdating)
        sprite->setFlags(OFInUpdateList, 0);
}

void Emitter::tellParent(bool started)
{
    EffectBundle* bundle = asEffectBundle(m_parent);
    if (bundle == nullptr)
        return;
    if (started)
        bundle->childEffectStarted();
    else
        bundle->childEffectStopped();
}

void Emitter::start()
{
    EmitterTemplate* t = emitterTemplate();
    if (t->m_isSpawnEffect && getGameServer() == nullptr)
        return;
    // A probability of 1 skips the draw and leaves the shared random sequence untouched. At 0.25,
    // a draw of 0.2 goes on and one of 0.25 gives up.
    if (t->m_startProbability < 1.0f) {
        float u = RandomDistribution{CRD_UNIFORM, 0.0f, 1.0f, false}.getValue(sharedRandom);
        if (!(u < t->m_startProbability))
            return;
    }
    // A restart while the age is -1 or above 0 skips this block, so the parent bundle does not
    // count the same emitter twice; the delay and time to live are still drawn afresh. Without a
    // child template the emitter does not enter the update list here.
    if (m_age == 0.0f) {
        tellParent(true);
        if (m_childTemplate == nullptr)
            m_childTemplate = t->findChildTemplate();
        if (m_childTemplate != nullptr)
            setFlags(OFInUpdateList | OFVisualUpdate, OFRemoved);
    }
    m_delayLeft = draw(t->m_delay);
    m_timeToLive = draw(t->m_timeToLive);
    m_nextEmissionTime = 0.0f;
    // The value -1 marks a start that no update has handled yet. The first update past the delay
    // sets the age to 0 instead of adding its step, and as the next emission time is also 0, the
    // first object is due at once.
    m_age = -1.0f;
    m_previousPosition = getAbsolutePosition();
    uint32_t frame = rendererFrameNumber();
    if (t->m_isSpawnEffect) {
        // The window is an absolute frame number: opened at frame 500, it lasts up to and
        // including frame 600. Spawn effects get it here whatever the distance to the camera.
        m_visibleUntilFrame = frame + c_visibleFrames;
        return;
    }
    IObject* camera = objectManager != nullptr ? objectManager->getCamera() : nullptr;
    float reach = t->m_lodDistance;
    // Comparing squares avoids the root: a distance of 300 is tested as 90000. Without a camera
    // the window stays at 0, which suppresses spawning until updateVisual() opens it.
    bool near = camera != nullptr && distanceSquared(camera->getAbsolutePosition(), m_previousPosition) < reach * reach;
    m_visibleUntilFrame = near ? frame + c_visibleFrames : 0;
}

// A looping emitter stays in the world with a newly drawn time to live, and one with a parent
// stays so that it can be started again. A one-shot emitter without a parent removes itself, so a
// caller should not go on using it afterwards; updateInGroup() returns straight after the stop
// event.
void Emitter::stop()
{
    setFlags(OFRemoved, OFInUpdateList | OFVisualUpdate);
    m_age = 0.0f;
    tellParent(false);
    EmitterTemplate* t = emitterTemplate();
    if (t->m_looping) {
        m_timeToLive = draw(t->m_timeToLive);
        m_nextEmissionTime = 0.0f;
    } else if (m_parent == nullptr) {
        removeFromWorld();
    }
}

void Emitter::updateVisual(float, float distanceToCamera)
{
    bool near = distanceToCamera <= emitterTemplate()->m_lodDistance;
    // Coming near renews the window from the current frame, while moving out of range closes it at
    // once instead of letting the remaining frames run out.
    m_visibleUntilFrame = near ? rendererFrameNumber() + c_visibleFrames : 0;
}

// The node comes from the root parent, so an emitter deep in a hierarchy takes its speed from the
// object at the top. The result may be null, and callers test it before casting it to
// IPhysicsNode.
IBase* Emitter::carrier()
{
    IObject* root = getRootParent(this);
    return root != nullptr ? root->getComponent(c_iidPhysicsNode, c_iidPhysicsNode) : nullptr;
}

Vec3 Emitter::carrierVelocityAt(const Vec3& point)
{
    auto* node = static_cast<IPhysicsNode*>(carrier());
    Vec3 velocity;
    if (node != nullptr)
        node->getVelocityAtPoint(velocity, point);
    return velocity;
}

float Emitter::carrierSpeed()
{
    return carrier() != nullptr ? carrierVelocityAt(getAbsolutePosition()).length() : 0.0f;
}

float Emitter::emissionInterval(float speed)
{
    EmitterTemplate* t = emitterTemplate();
    // For times of 0 or less, updateInGroup() ends the run or draws a new time of at least 0.01
    // before it gets to an interval.
    if (!(m_timeToLive > 0.0f))
        DebugMessage(DTAssert, c_emitterSource, __LINE__, "mTimeToLive > 0.0f") << "zero timetolive";
    // With an intensityAtSpeed of 10, a speed of 5 halves the rate and 20 doubles it. At 0 the
    // speed has no influence.
    float speedFactor = t->m_intensityAtSpeed < c_epsilon ? 1.0f : speed / t->m_intensityAtSpeed;
    int32_t index = 0;
    float fraction = 0.0f;
    OverTimeDistribution::splitTime(m_age / m_timeToLive, index, fraction);
    float overTime = t->m_intensityOverTime.getValueAt(index, fraction);
    float rate = draw(t->m_intensity) * overTime * getIntensityScale() * speedFactor;
    if (!std::isfinite(rate))
        rate = c_idleInterval;
    // The interval is the inverse of the rate: an intensity of 20, halved by the over-time curve
    // with the other factors at 1, gives a rate of 10 and an interval of 0.1. A rate close to 0
    // gives 100 instead of a division by zero, and the absolute value keeps time moving forwards
    // for a negative rate.
    return std::fabs(rate) < c_epsilon ? c_idleInterval : std::fabs(1.0f / rate);
}

void Emitter::trace(const char* text)
{
    if (isSpawnEffect())
        DebugMessage(DTDebug, c_emitterSource, __LINE__) << text;
}

bool Emitter::isSuppressed(uint32_t frame) const
{
    EmitterTemplate* t = emitterTemplate();
    // A window of 0 means out of range, and a past frame number means it has run out; both stop
    // spawning.
    if (m_childTemplate != nullptr && (m_visibleUntilFrame == 0 || m_visibleUntilFrame < frame)) {
        if (isSpawnEffect())
            DebugMessage(DTDebug, c_emitterSource, __LINE__)
                << (m_visibleUntilFrame != 0 ? "T" : "F") << " " << m_visibleUntilFrame << " " << frame;
        return true;
    }
    bool firstPerson = m_firstPersonFov > 0.0f;
    if (isSpawnEffect())
        DebugMessage(DTDebug, c_emitterSource, __LINE__) << (firstPerson ? "X" : "Y") << "Early exit";
    // A field of view above 0 counts as first person. showInFirstPerson then hides the effect in
    // other views and showInThirdPerson hides it in first person; with both set it is hidden in
    // either view, with neither it shows in both.
    return (firstPerson && t->m_showInThirdPerson) || (!firstPerson && t->m_showInFirstPerson);
}

// The age keeps growing while a looping emitter is suppressed, so without this the missed
// emissions would come out in one burst. With age 10, next emission at 4 and an interval of 1, the
// time moves on to 9, which leaves at most 1.5 seconds to catch up.
void Emitter::skipBacklog()
{
    float speed = carrierSpeed();
    for (int32_t n = 0; m_nextEmissionTime + c_backlogSeconds < m_age; ++n) {
        float next = m_nextEmissionTime + emissionInterval(speed);
        // An interval lost in the time's precision, or a rate beyond reason, ends the catch-up.
        if (!(next > m_nextEmissionTime) || n >= c_maxSpawnsPerUpdate) {
            m_nextEmissionTime = m_age - c_backlogSeconds;
            return;
        }
        m_nextEmissionTime = next;
    }
}

void Emitter::updateInGroup(float dt, uint32_t updateFlags)
{
    if ((updateFlags & c_emitterUpdateFlagSkip) != 0)
        return;
    if (particlesDisabled && !isSpawnEffect())
        return;
    if (isSpawnEffect() && getGameServer() == nullptr)
        return;
    trace("Wreck delay");
    float step = dt;
    if (m_delayLeft > 0.0f) {
        float before = m_delayLeft;
        m_delayLeft -= dt;
        // The delay ends only when it drops below 0. A delay of 0.05 with updates of 0.03 leaves
        // 0.02 after the first, and the second goes on to the age.
        if (m_delayLeft >= 0.0f)
            return;
        m_delayLeft = 0.0f;
        step = before;
    }
    m_age = m_age < 0.0f ? 0.0f : m_age + step;
    trace("Time to live check");

    EmitterTemplate* t = emitterTemplate();
    if (m_age >= m_timeToLive || m_timeToLive == 0.0f) {
        if (!t->m_looping) {
            handleEvent(c_emitterEventStop, nullptr);
            return;
        }
        m_delayLeft = draw(t->m_delay);
        // The lower limit keeps the division of age by time to live finite and stops a loop from
        // restarting with a length of 0.
        m_timeToLive = std::max(draw(t->m_timeToLive), c_minLoopLength);
        m_age = 0.0f;
        // The first emission of a new round lies one interval ahead of age 0, so nothing is due in
        // this update, and the new delay is counted down from the next one.
        m_nextEmissionTime = emissionInterval(carrierSpeed());
    }
    if (isSuppressed(rendererFrameNumber())) {
        // A one-shot emitter keeps its missed emissions and catches up on them if it is shown
        // before its time runs out.
        if (t->m_looping)
            skipBacklog();
        return;
    }
    trace("While before");
    spawnDue(step);
}

// Emits everything due up to the current age. With the next emission at 1.0, age 1.25 and a steady
// interval of 0.1, objects come out for 1.0, 1.1 and 1.2 with offsets 0, 0.1 and 0.2, and the next
// is set to 1.3. The interval is drawn again after each object, so the spacing may vary.
void Emitter::spawnDue(float step)
{
    EmitterTemplate* t = emitterTemplate();
    IObject* camera = t->m_useCameraOrientation && objectManager != nullptr ? objectManager->getCamera() : nullptr;
    SpawnFrame frame;
    // This matrix serves all objects of the update, and spawnOne() changes it in place, so a
    // rotation applied for one object carries over to the next.
    frame.orientation = camera != nullptr ? camera->getAbsoluteMatrix() : getAbsoluteMatrix();
    frame.position = getAbsolutePosition();
    frame.moved = frame.position - m_previousPosition;
    frame.step = step;
    float t_ = 0.0f;
    for (int32_t n = 0; m_age >= m_nextEmissionTime; ++n) {
        if (n >= c_maxSpawnsPerUpdate) {
            m_nextEmissionTime = m_age + emissionInterval(carrierSpeed());
            break;
        }
        trace("Wreck delay");
        spawnOne(frame, t_);
        float interval = emissionInterval(carrierSpeed());
        float next = m_nextEmissionTime + interval;
        // An interval lost in the time's precision would never catch up with the age.
        if (!(next > m_nextEmissionTime)) {
            m_nextEmissionTime = m_age + interval;
            break;
        }
        t_ += interval;
        m_nextEmissionTime = next;
    }
    m_previousPosition = frame.position;
}

void Emitter::spawnOne(SpawnFrame& frame, float t)
{
    EmitterTemplate* et = emitterTemplate();
    Mat4& m = frame.orientation;
    Vec3 velocity =
        drawAlongAxes(m, et->m_positionalSpeedInDof, et->m_positionalSpeedInUp, et->m_positionalSpeedInRight);
    // A step of 0 (or none at all) places every object at the previous position.
    float share = frame.step > 0.0f && std::isfinite(frame.step) ? t / frame.step : 0.0f;
    // Spreads the objects along the path moved since the previous position, so a fast emitter
    // leaves a trail and not clumps. With a movement of 2, a step of 0.1 and an offset of 0.05,
    // the object starts halfway, at 1.
    Vec3 position = m_previousPosition + frame.moved * share;
    position +=
        drawAlongAxes(m, et->m_relativePositionInDof, et->m_relativePositionInUp, et->m_relativePositionInRight);
    position += velocity * t;
    float rotation = draw(et->m_startRotation);
    IObject* system = getParticleSystemObject();
    // With addChild the rotation is applied further down to the child's local matrix, and the
    // water placement does not apply.
    if (!et->m_addChild) {
        if (rotation != 0.0f)
            m.rotateAroundAxis(m.getRow(2), rotation);
        if (et->m_moveToWaterSurface) {
            // The axes are made upright only when a child may still be created from them; an
            // existing system is handed just a position and a velocity.
            if (system == nullptr) {
                Vec3 right = m.getRow(0), up(0.0f, 1.0f, 0.0f), forward = m.getRow(2);
                orthonormalizeBasis(right, up, forward);
                m.setRow(0, right);
                m.setRow(1, up);
                m.setRow(2, forward);
            }
            // The height comes from the water level at the origin, whatever the object's x and z:
            // a level of 12 gives 12.2.
            position.y = waterHeightAtOrigin() + c_waterOffset;
        }
    }
    m.setRow(3, position);
    IObject* child = nullptr;
    if (system == nullptr) {
        child = createChild(frame, position);
        if (child == nullptr)
            return;
        // A sprite particle object is not attached, since it goes on to collect the particles of
        // later emissions.
        if (et->m_addChild && asSpriteParticle(child) == nullptr) {
            addChild(child);
            if (child->getParent() == nullptr)
                DebugMessage(DTError, c_emitterSource, __LINE__) << "Emitter add child on non composite object";
            Mat4 local = child->getMatrix();
            local.rotateAroundAxis(local.getRow(2), rotation);
            child->setMatrix(local);
        }
        if (asSpriteParticle(child) != nullptr) {
            // The first sprite child becomes the shared system, and it is fed in this same call,
            // so the emission that created it also yields a particle.
            m_particleSystemId = child->getId();
            system = child;
        }
    }
    if (system != nullptr)
        feedParticleSystem(system, velocity, position);
    else
        startChild(child, velocity, frame);
}

IObject* Emitter::createChild(SpawnFrame& frame, const Vec3& position)
{
    IObject* child = nullptr;
    if (!isSpawnEffect()) {
        // Relies on start(), which puts the emitter into the update list only once it has a child
        // template.
        child = m_childTemplate->createObject();
        if (child == nullptr)
            return nullptr;
        // The matrix is set before init(), so that init() already finds the child in its place.
        child->setAbsoluteMatrix(frame.orientation);
        child->init();
    } else if (IGameServer* server = getGameServer()) {
        // A stand-in server that makes no objects for its clients makes none.
        auto* objects = queryInterfaceAs<IServerObjects>(server);
        child = objects != nullptr ? objects->createObjectOnAllClients(m_childTemplate, position,
                                                                       getRotationFromMatrix(frame.orientation))
                                   : nullptr;
        if (child == nullptr)
            return nullptr;
    } else {
        return nullptr;
    }
    // The value -1 means that no field of view was given, and the geometry keeps its own.
    if (m_firstPersonFov != -1.0f) {
        IBase* geometry = child->getComponent(c_iidGeometry, c_iidGeometry);
        if (auto* ownFov = queryInterfaceAs<geom::IOwnFovGeometry>(geometry))
            ownFov->setFov(m_firstPersonFov);
    }
    return child;
}

void Emitter::feedParticleSystem(IObject* system, Vec3 velocity, const Vec3& position)
{
    EmitterTemplate* t = emitterTemplate();
    system->setFlags(c_feedFlags, 0);
    if (t->m_addEmitterSpeed && carrier() != nullptr) {
        velocity += carrierVelocityAt(getAbsolutePosition()) * t->m_emitterSpeedScale;
        // Gravity is negative, so the subtraction lifts the particle: the fallback of -14.73 adds
        // 0.982 to the upward speed.
        velocity.y -= gravity() * 2.0f / 30.0f;
    }
    float damage = 0.0f;
    auto* childTemplate = dynamic_cast<SpriteParticleTemplate*>(m_childTemplate);
    if (childTemplate != nullptr && childTemplate->parameters().hasStaticColor && t->m_hasOverDamage) {
        IObject* root = getRootParent(this);
        auto* armor = root != nullptr ? static_cast<IArmor*>(root->getComponent(c_iidArmor, c_iidArmor)) : nullptr;
        // Without armor on the root parent there is no damage to show, and the particle is dropped
        // instead of being added as undamaged.
        if (armor == nullptr)
            return;
        float maximum = armor->getMaxHitPoints();
        // The damage is the lost share of the hit points: 30 left of 120 gives 0.75. A maximum of
        // 0 counts as undamaged and avoids the division.
        damage = maximum != 0.0f ? 1.0f - armor->getHitPoints() / maximum : 0.0f;
    }
    asSpriteParticle(system)->addParticle(position, velocity, damage);
}

void Emitter::startChild(IObject* child, Vec3 velocity, const SpawnFrame& frame)
{
    EmitterTemplate* t = emitterTemplate();
    // With noPhysics set, the child gets neither velocity nor spin, but the start event below is
    // still considered.
    IPhysicsNode* node = t->m_noPhysics ? nullptr : physicsNodeOf(child);
    if (node != nullptr) {
        bool carried = t->m_addEmitterSpeed && carrier() != nullptr;
        if (carried) {
            // The carrier's velocity is taken at the child's own position, so a turning carrier
            // passes on the motion of that point.
            velocity += carrierVelocityAt(node->getAbsolutePosition()) * t->m_emitterSpeedScale;
            velocity.y -= gravity() * 2.0f / 30.0f;
        }
        node->setVelocity(velocity);
        if ((child->getFlags() & c_noPhysicsUpdateFlag) == 0) {
            Vec3 spin = drawAlongAxes(frame.orientation, t->m_rotationalSpeedInDof, t->m_rotationalSpeedInUp,
                                      t->m_rotationalSpeedInRight);
            if (carried)
                spin += static_cast<IPhysicsNode*>(carrier())->getRotationalVelocity() * t->m_emitterSpeedScale;
            node->setRotationalVelocity(spin);
        }
    }
    uint32_t childClass = templateClassOf(child);
    // Children other than sprite and mesh particles are told to start; a child that is itself an
    // emitter begins its run through this event.
    if (childClass != c_classIdSpriteParticleTemplate && childClass != c_classIdParticleTemplate)
        child->handleEvent(c_emitterEventStart, nullptr);
}

} // namespace tovi::kov2::world
