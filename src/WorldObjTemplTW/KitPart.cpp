/*
 * Builds kit parts, active kit parts and obstacles from their templates and runs the active part's
 * state machine. A tick enters through updateActive, driven by input, or updateRemote, driven by
 * the state that setState stored. Unless the part is off, both pass through thrust, stayActive or
 * goIdle, and both finish with cool. These steps share the state, the heat, the burst timer and
 * the last sound state, and getAcceleration turns the resulting state into a push. init has to run
 * before the first update, because it finds the effect child that sendChildren treats differently
 * from the others.
 */
#include "WorldObjTemplTW/KitPart.h"

#include "Engine/BoneAnimation/BoneManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/TemplateComponents.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2::world {

namespace {

const char* const c_kitPartSource = "WorldObjTemplTW\\KitPart";

bool isWord(const std::string& name, const char* word) { return name == word; }

// Collidable objects outside one hierarchy.
class OutsideHierarchyFilter final : public ObjectFlagFilter {
public:
    explicit OutsideHierarchyFilter(IObject* root) : ObjectFlagFilter(OFCollidable), m_root(root) {}

    bool accept(IObject* object) override
    {
        if (!ObjectFlagFilter::accept(object))
            return false;
        // The walk starts at the object itself, so the root is refused along with everything below
        // it. Otherwise a segment starting at the soldier's position could hit his own body or
        // kit.
        for (IObject* up = object; up != nullptr; up = up->getParent())
            if (up == m_root)
                return false;
        return true;
    }

private:
    IObject* m_root;
};

} // namespace

// ---- kit part template ----

KitPartTemplate::KitPartTemplate() : m_bone(geom::c_noBoneName) {}

IObjectTemplate* KitPartTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return BundleTemplate::queryImplementation(classId);
}

IObject* KitPartTemplate::createObject() { return new KitPart(this); }

void KitPartTemplate::setBoneName(const std::string& name)
{
    // The list refuses a name once it holds 65535 (Warning); the part keeps its bone.
    uint16_t index = geom::getBoneManager().addBoneName(name);
    if (index != geom::c_noBoneName)
        m_bone = index;
}

const std::string& KitPartTemplate::getBoneName() const
{
    // The function returns a reference, so the empty name has to outlive the call.
    static const std::string none;
    return m_bone == geom::c_noBoneName ? none : geom::getBoneManager().getBoneName(m_bone);
}

const std::string* KitPartTemplate::getTeamGeometry(int32_t team) const
{
    auto found = m_teamGeometry.find(team);
    if (found == m_teamGeometry.end())
        found = m_teamGeometry.find(0);
    return found != m_teamGeometry.end() ? &found->second : nullptr;
}

// ---- kit part ----

void KitPart::setTeam(uint8_t team)
{
    // The team is kept even when the template has no geometry for it; the part then goes on
    // showing what it had.
    m_team = team;
    const std::string* geometry = kitPartTemplate()->getTeamGeometry(m_team);
    if (geometry == nullptr)
        return;
    if (!object_setGeometry(this, *geometry))
        DebugMessage(DTWarning, c_kitPartSource, __LINE__) << "Couldn't create geometry \"" << *geometry
                                                    << "\" when creating object of template \""
                                                    << getTemplate()->getName() << "\"";
}

// ---- active kit part template ----

ActiveKitPartTemplate::ActiveKitPartTemplate() { m_active = true; }

IObjectTemplate* ActiveKitPartTemplate::queryImplementation(uint32_t classId)
{
    // The base call also answers to KitPartTemplate's id, so an active part's template can be
    // found as either class.
    if (classId == c_classId)
        return this;
    return KitPartTemplate::queryImplementation(classId);
}

IObject* ActiveKitPartTemplate::createObject() { return new ActiveKitPart(this); }

void ActiveKitPartTemplate::setAnims(KitPartSituation situation, const std::string& lower, const std::string& upper)
{
    // Just these two spellings count: "EMPTY" would be stored as an ordinary name.
    auto stored = [](const std::string& name) {
        return isWord(name, "Empty") || isWord(name, "empty") ? std::string() : name;
    };
    m_lowerAnims[situation] = stored(lower);
    m_upperAnims[situation] = stored(upper);
}

// ---- active kit part ----

ActiveKitPart::ActiveKitPart(ActiveKitPartTemplate* objectTemplate)
    : KitPart(objectTemplate), m_state(objectTemplate->m_activater == ActiveKitPartTemplate::c_noInput ? APSIdle
                                                                                                      : APSOff)
{
}

void ActiveKitPart::init()
{
    KitPart::init();
    const std::string& effectName = activeTemplate()->m_defaultEffectTemplate;
    // The name is resolved when a part is initialised, so the effect's template need not exist yet
    // when the script sets the name.
    IObjectTemplate* effectTemplate = !effectName.empty() && objectTemplateManager != nullptr
                                          ? objectTemplateManager->getTemplateByName(effectName)
                                          : nullptr;
    // The first child made from the effect template wins. Without such a template the loop does
    // not run and m_effect stays as it was.
    for (IObject* child = getFirstChild(); child != nullptr && effectTemplate != nullptr;
         child = child->getNextSibling())
        if (child->getTemplate() == effectTemplate) {
            m_effect = child;
            break;
        }
    stopVoice();
}

void ActiveKitPart::stopVoice()
{
    if (SoundObject* sound = getSoundObject())
        sound->stop();
}

void ActiveKitPart::switchSound(int32_t state)
{
    // A request for the current state ends here, which keeps its patch from being restarted every
    // tick.
    if (m_lastSoundState == state)
        return;
    // Noted before the voice is looked up, so a part without sound still tracks its state.
    m_lastSoundState = state;
    // The first script's patches are the part's states: the state's patch
    // plays, the others stop.
    SoundObject* sound = getSoundObject();
    SoundContainer* voice = sound != nullptr ? sound->getContainer(0) : nullptr;
    if (voice == nullptr)
        return;
    for (int32_t index = 0; index <= APSOff; ++index)
        if (SoundPatch* patch = index != state ? voice->getPatch(index) : nullptr)
            patch->stop();
    if (SoundPatch* patch = voice->getPatch(state))
        patch->start();
}

void ActiveKitPart::sendChildren(int32_t effectEvent, int32_t otherEvent)
{
    // When the effect child is gone this is null, and the remaining children all get otherEvent.
    IObject* effect = m_effect.get();
    for (IObject* child = getFirstChild(); child != nullptr; child = child->getNextSibling())
        child->handleEvent(child == effect ? effectEvent : otherEvent, nullptr);
}

bool ActiveKitPart::queryClearAbove(const Vec3& position, IObject* soldier)
{
    // With no object manager there is nothing to hit, so the space counts as clear.
    if (objectManager == nullptr)
        return true;
    OutsideHierarchyFilter filter(soldier);
    IObject* hit = nullptr;
    Vec3 point;
    Vec3 normal;
    return !objectManager->intersectSegment(hit, point, normal, position, Vec3(0.0f, c_clearAboveReach, 0.0f),
                                            &filter);
}

// Starts one burst and arms the timer that holds back the next. With a burst frequency of 2 the
// timer is set to 0.5, and cool takes 0.0333 off it in this same update. Fifteen steps leave
// 0.0005 and the sixteenth goes below zero, so the next thrust can come 16 updates later.
void ActiveKitPart::thrust()
{
    ActiveKitPartTemplate* t = activeTemplate();
    m_state = APSThrusting;
    m_thrusting = true;
    m_heat += t->m_activeHeatIncrement;
    m_burstTimer = t->m_burstPeriod;
    sendChildren(1, 0);
    // Forgetting the last sound state makes switchSound start the thrust patch again for each
    // burst.
    m_lastSoundState = -1;
    switchSound(APSThrusting);
    m_stillActiveTicks = 0;
}

void ActiveKitPart::stayActive()
{
    ActiveKitPartTemplate* t = activeTemplate();
    m_state = APSStillActive;
    m_heat += t->m_passiveHeatIncrement;
    // The effect outlives the thrust by the persistence. A value of 15 ticks lets the counter run
    // from 0 to 15, so 16 updates renew the effect and the 17th falls through to switch it off.
    // Until then m_thrusting and the thrust sound are left alone.
    if (float(m_stillActiveTicks) <= t->m_effectPersistence) {
        ++m_stillActiveTicks;
        if (IObject* effect = m_effect.get())
            effect->handleEvent(1, nullptr);
        return;
    }
    m_thrusting = false;
    sendChildren(0, 1);
    switchSound(APSStillActive);
}

void ActiveKitPart::goIdle()
{
    m_state = APSIdle;
    // An overheated part is stored as idle too; the heat decides only which sound is heard.
    switchSound(m_heat >= 1.0f ? APSOverheated : APSIdle);
}

// Runs once per update in every state, so a part that is switched off still loses heat and its
// burst timer still runs down. Heat stops at zero, while the timer may go on falling since it is
// only tested against zero.
void ActiveKitPart::cool()
{
    m_heat -= activeTemplate()->m_coolingFactor;
    if (m_heat < 0.0f)
        m_heat = 0.0f;
    m_burstTimer -= c_burstStep;
}

void ActiveKitPart::updateActive(const io::PlayerInput& input, uint32_t flags, IObject* soldier)
{
    ActiveKitPartTemplate* t = activeTemplate();
    const bool switchPressed = input.isActive(t->m_activater);
    // Switching on uses up the update: the part becomes idle and can thrust from the next one on.
    if (m_state == APSOff) {
        if (switchPressed)
            m_state = APSIdle;
        cool();
        return;
    }
    // No negative flag may be set and every positive one must be. With a positive mask of 6, flags
    // 4 fail and flags 7 pass; a mask of 0 demands nothing.
    const bool ready = (flags & t->m_negativeMask) == 0 && (flags & t->m_positiveMask) == t->m_positiveMask &&
                       m_heat < 1.0f;
    bool thrusted = false;
    if (ready && input.isActive(t->m_trigger) && m_burstTimer <= 0.0f) {
        // The query is made only when a thrust is otherwise due. Its answer stays in m_clearAbove
        // until the next attempt, and getAcceleration uses it to grant or withhold the passive
        // push.
        m_clearAbove = queryClearAbove(soldier != nullptr ? soldier->getAbsolutePosition() : getAbsolutePosition(),
                                       soldier != nullptr ? soldier : this);
        if (m_clearAbove) {
            thrust();
            thrusted = true;
        }
    }
    // A ready part that did not thrust lands here whether the trigger is up, the burst timer is
    // still running or the space above is blocked.
    if (ready && !thrusted)
        stayActive();
    else if (!ready)
        goIdle();
    // Comes after the thrust or idle step so that APSOff replaces the state just stored. Heat
    // added in this update remains.
    if (switchPressed) {
        m_state = APSOff;
        if (m_lastSoundState != APSOff) {
            stopVoice();
            m_lastSoundState = APSOff;
        }
    }
    cool();
}

void ActiveKitPart::setState(int32_t state)
{
    if (state < APSThrusting || state > APSOff)
        return;
    m_state = state;
    // Clearing the mark makes the next updateRemote thrust again, even if the part was already
    // thrusting.
    if (state == APSThrusting)
        m_remoteThrustSeen = false;
}

void ActiveKitPart::updateRemote()
{
    // After one setState(APSThrusting) the first update thrusts and sets the mark; the second
    // finds the mark and falls back to still active.
    if (m_state == APSThrusting && m_remoteThrustSeen)
        m_state = APSStillActive;
    switch (m_state) {
    case APSThrusting:
        DebugMessage(DTDebug, c_kitPartSource, __LINE__) << "Active";
        thrust();
        m_remoteThrustSeen = true;
        break;
    case APSStillActive:
        // Logged before stayActive runs, because that call advances the counter the text depends
        // on.
        DebugMessage(DTDebug, c_kitPartSource, __LINE__)
            << (float(m_stillActiveTicks) <= activeTemplate()->m_effectPersistence ? "Still Active"
                                                                                     : "Passive passive");
        stayActive();
        break;
    case APSOverheated:
    case APSIdle:
        DebugMessage(DTDebug, c_kitPartSource, __LINE__) << "Inactive";
        goIdle();
        break;
    // A part that is off makes no sound and sends no events here; it only cools.
    default:
        break;
    }
    cool();
}

Vec3 ActiveKitPart::getAcceleration() const
{
    if (m_state == APSThrusting)
        return activeTemplate()->m_activeAcceleration;
    if (m_state == APSStillActive && m_clearAbove)
        return activeTemplate()->m_passiveAcceleration;
    return Vec3(0.0f, 0.0f, 0.0f);
}

const std::string& ActiveKitPart::getLowerAnim(KitPartSituation situation) const
{
    return activeTemplate()->m_lowerAnims[situation];
}

const std::string& ActiveKitPart::getUpperAnim(KitPartSituation situation) const
{
    return activeTemplate()->m_upperAnims[situation];
}

const std::string& ActiveKitPart::getFallbackAnim(KitPartSituation situation) const
{
    return activeTemplate()->m_fallbackAnims[situation];
}

// ---- obstacle ----

IObjectTemplate* ObstacleTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return BundleTemplate::queryImplementation(classId);
}

IObject* ObstacleTemplate::createObject() { return new Obstacle(this); }

bool Obstacle::handleCollision(IObject* other, const Vec3*, const Vec3*, const Vec3*, int32_t, int32_t)
{
    if (hasTemplateClass(other, c_templateClassSoldier))
        return true;
    handleEvent(0, nullptr);
    return false;
}

} // namespace tovi::kov2::world
