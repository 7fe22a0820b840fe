/*
 * Passes start and stop events on to a group of child effects. Events come in through handleEvent,
 * player input through handlePlayerInput and the water depth through updateInGroup. The masks that
 * choose between start and stop sit in the template's child entries, which an object finds by the
 * index byte of each child. Child emitters report back through childEffectStarted and
 * childEffectStopped, and that count decides whether a bundle without a life stays active. The
 * constructor draws the life and sets the first flags; init has to run after the parent and
 * children are in place, since it reads both.
 */
#include "Engine/WorldObjTemplFx/EffectBundle.h"

#include <algorithm>

#include "Engine/Io/Input.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"
#include "Engine/WorldObjTemplFx/Emitter.h"

namespace tovi::kov2::world {

namespace {

constexpr int32_t c_eventStart = 0;
constexpr int32_t c_eventStop = 1;
constexpr uint32_t c_updateFlagSkip = 0x4;
constexpr float c_orphanLife = 0.5f;

// The mask bit of each vehicle event (2 to 5).
int32_t triggerOfEvent(int32_t type)
{
    switch (type) {
    case 2: return ETEnter;
    case 3: return ETExit;
    case 4: return ETEntered;
    case 5: return ETExiting;
    // Start (0) and stop (1) end here too: with no bit, handleEvent skips the masks and goes on to
    // the base class.
    default: return 0;
    }
}

EmitterTemplate* emitterTemplateOf(IObject* object)
{
    // The class test has to come first, because static_cast checks nothing itself.
    return hasTemplateClass(object, EmitterTemplate::c_classId) ? static_cast<EmitterTemplate*>(object->getTemplate())
                                                                 : nullptr;
}

} // namespace

EffectBundle* asEffectBundle(IObject* object)
{
    // countChild passes the parent of the topmost bundle, which may be null, so the class test has
    // to cope with null before the cast.
    return hasTemplateClass(object, EffectBundleTemplate::c_classId) ? dynamic_cast<EffectBundle*>(object) : nullptr;
}

// ---- Template ----

EffectBundleTemplate::EffectBundleTemplate() { setFlags(OTFPreCacheObject, 0); }

IBase* EffectBundleTemplate::queryInterface(uint32_t iid)
{
    // Each interface is a base of its own at its own address, so the cast must name the one asked
    // for.
    if (iid == IEffectBundleCulling::c_iid)
        return static_cast<IEffectBundleCulling*>(this);
    if (iid == IEffectMaterialList::c_iid)
        return static_cast<IEffectMaterialList*>(this);
    return BundleTemplate::queryInterface(iid);
}

IObjectTemplate* EffectBundleTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return BundleTemplate::queryImplementation(classId);
}

// EffectBundle's operator new is noexcept, so a null from the pool makes the whole expression null
// and the constructor doesn't run.
IObject* EffectBundleTemplate::createObject() { return new EffectBundle(this); }

std::unique_ptr<BundleChildEntry> EffectBundleTemplate::createChildEntry() const
{
    return std::make_unique<EffectBundleChildEntry>();
}

EffectBundleChildEntry* EffectBundleTemplate::writableEntry(int32_t index)
{
    // Every entry of this template is made by createChildEntry.
    return static_cast<EffectBundleChildEntry*>(getWritableChildEntry(index));
}

const EffectBundleChildEntry* EffectBundleTemplate::effectEntry(int32_t index) const
{
    return static_cast<const EffectBundleChildEntry*>(getChildEntry(index));
}

int32_t EffectBundleTemplate::getMaterial(int32_t index)
{
    // A listed material may be 0 as well, so a caller that must tell it from a bad index compares
    // with getMaterialCount first.
    return index >= 0 && index < getMaterialCount() ? m_workOnMaterial[static_cast<size_t>(index)] : 0;
}

void EffectBundleTemplate::setStartOnEffects(int32_t mask, int32_t index)
{
    if (EffectBundleChildEntry* entry = writableEntry(index))
        entry->startOnEffects = mask;
}

void EffectBundleTemplate::setStopOnEffects(int32_t mask, int32_t index)
{
    if (EffectBundleChildEntry* entry = writableEntry(index))
        entry->stopOnEffects = mask;
}

int32_t EffectBundleTemplate::getStartOnEffects(int32_t index) const
{
    const EffectBundleChildEntry* entry = effectEntry(index);
    return entry != nullptr ? entry->startOnEffects : 0;
}

int32_t EffectBundleTemplate::getStopOnEffects(int32_t index) const
{
    const EffectBundleChildEntry* entry = effectEntry(index);
    return entry != nullptr ? entry->stopOnEffects : 0;
}

bool EffectBundleTemplate::saveChildEntry(const BundleChildEntry& entry, IStream* stream)
{
    if (!BundleTemplate::saveChildEntry(entry, stream))
        return false;
    const auto& effect = static_cast<const EffectBundleChildEntry&>(entry);
    std::string text;
    LineWriter line(text);
    // A mask of 0 is the entry's default and needs no line.
    if (effect.startOnEffects != 0)
        line.number("ObjectTemplate.setStartOnEffects", static_cast<uint32_t>(effect.startOnEffects));
    if (effect.stopOnEffects != 0)
        line.number("ObjectTemplate.setStopOnEffects", static_cast<uint32_t>(effect.stopOnEffects));
    // The life belongs to the template, yet it follows every child entry.
    line.value("ObjectTemplate.timeToLive", m_timeToLive);
    return writeBlock(stream, text);
}

bool EffectBundleTemplate::save(IStream* stream)
{
    if (!BundleTemplate::save(stream))
        return false;
    std::string text;
    LineWriter line(text);
    // Only the default of -1 is left out; a distance of 0 must be written, because it turns the
    // depth band mode on.
    if (m_minDistanceUnderWaterSurface != -1.0f)
        line.number("ObjectTemplate.minDistanceUnderwaterSurface", m_minDistanceUnderWaterSurface);
    if (m_maxDistanceUnderWaterSurface != -1.0f)
        line.number("ObjectTemplate.maxDistanceUnderwaterSurface", m_maxDistanceUnderWaterSurface);
    for (int32_t material : m_workOnMaterial)
        line.number("ObjectTemplate.addWorkOnMaterial", material);
    return writeBlock(stream, text);
}

// ---- Object ----

EffectBundle::EffectBundle(EffectBundleTemplate* objectTemplate)
    : Bundle(objectTemplate), m_remainingLife(objectTemplate->m_timeToLive.getValue(sharedRandom))
{
    // The first argument of setFlags sets bits, the second clears them. A bundle with neither life
    // nor depth band starts out with OFRemoved, until countChild sees a child start.
    if (m_remainingLife > 0.0f || objectTemplate->isUnderwaterMode())
        setFlags(OFInUpdateList, 0);
    else
        setFlags(OFRemoved, 0);
}

void EffectBundle::init()
{
    SimpleObject::init();
    // The constructor gave this bundle OFRemoved, so the flag is taken off again and the update
    // list bit set; otherwise the half second wouldn't run down.
    if (m_remainingLife < 0.0f && m_parent == nullptr) {
        m_remainingLife = c_orphanLife;
        setFlags(OFInUpdateList, OFRemoved);
    }
    // With no emitter among the children, reach stays at -1 and the template keeps its cull
    // distance. Emitters with lodDistance 100 and 300 give 300.
    float reach = -1.0f;
    for (IObject* child = getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        EmitterTemplate* emitter = emitterTemplateOf(child);
        if (emitter == nullptr)
            continue;
        if (emitter->m_startAtCreation)
            handleEvent(c_eventStart, nullptr);
        reach = std::max(reach, emitter->m_lodDistance);
    }
    if (reach >= 0.0f)
        effectTemplate()->m_cullDistance = reach;
}

void EffectBundle::updateInGroup(float dt, uint32_t updateFlags)
{
    if ((updateFlags & c_updateFlagSkip) != 0)
        return;
    // A life of 0 or less means none, so it isn't counted down. With 0.05 left and a dt of 0.1 the
    // life falls to -0.05 and the bundle goes.
    if (m_remainingLife > 0.0f) {
        m_remainingLife -= dt;
        if (m_remainingLife < 0.0f)
            removeFromWorld();
    }
    if (effectTemplate()->isUnderwaterMode())
        updateDepthBand();
}

void EffectBundle::updateDepthBand()
{
    EffectBundleTemplate* t = effectTemplate();
    // Positive below the surface: water at 50 and the bundle at 47 give a depth of 3, inside a
    // band from 1 to 5.
    float depth = waterHeightAtOrigin() - getAbsolutePosition().y;
    bool inBand =
        depth >= 0.0f && depth >= t->m_minDistanceUnderWaterSurface && depth <= t->m_maxDistanceUnderWaterSurface;
    // Children get an event only when the band is entered or left, not at each update. As m_inside
    // begins false, a bundle made inside the band starts at its first update.
    if (inBand == m_inside)
        return;
    m_inside = inBand;
    // Sent directly, since handleEvent ignores events in the depth band mode.
    sendToChildren(inBand ? c_eventStart : c_eventStop, nullptr);
    if (inBand)
        playSounds();
}

void EffectBundle::sendToChildren(int32_t type, const void* data)
{
    for (IObject* child = getFirstChild(); child != nullptr;) {
        // The sibling is fetched first, so the walk goes on even if the event unlinks the child.
        IObject* next = child->getNextSibling();
        child->handleEvent(type, data);
        child = next;
    }
}

void EffectBundle::playSounds()
{
    SoundObject* sound = getSoundObject();
    if (sound == nullptr)
        return;
    sound->start();
    sound->setParameter(0, m_soundParameter0);
    sound->setParameter(1, m_soundParameter1);
}

void EffectBundle::setSoundParameters(float parameter0, float parameter1)
{
    // Only stored here; a sound gets the values at the next playSounds, so set them before the
    // start event.
    m_soundParameter0 = parameter0;
    m_soundParameter1 = parameter1;
}

const EffectBundleChildEntry* EffectBundle::entryOf(IObject* child) const
{
    // The child's byte is its index into the template's entries, so changing the byte would give
    // the child another entry's masks.
    return effectTemplate()->effectEntry(child->getPlayerByteA());
}

void EffectBundle::handlePlayerInput(IPlayer* player, const io::PlayerInput* input, float)
{
    if (particlesDisabled || input == nullptr)
        return;
    struct InputTrigger {
        int32_t bit;
        int32_t input;
    };
    constexpr InputTrigger c_triggers[] = {{ETFire, io::PIFire}, {ETAction, io::PIAction}, {ETUse, io::PIUse}};
    for (IObject* child = getFirstChild(); child != nullptr;) {
        IObject* next = child->getNextSibling();
        if (const EffectBundleChildEntry* entry = entryOf(child)) {
            // Tried in the order fire, action, use, and the first match ends the search, so a
            // child gets at most one event per call. With start mask 1 and stop mask 2, fire and
            // action held together start the child.
            for (const InputTrigger& trigger : c_triggers) {
                if (!input->isActive(trigger.input))
                    continue;
                if ((entry->startOnEffects & trigger.bit) != 0) {
                    child->handleEvent(c_eventStart, player);
                    break;
                }
                if ((entry->stopOnEffects & trigger.bit) != 0) {
                    child->handleEvent(c_eventStop, player);
                    break;
                }
            }
        }
        child = next;
    }
}

void EffectBundle::handleEvent(int32_t type, const void* data)
{
    // While particles are off, only direct child emitters marked as spawn effects still get
    // events; sounds, masks and the base class are passed over.
    if (particlesDisabled) {
        for (IObject* child = getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            EmitterTemplate* emitter = emitterTemplateOf(child);
            if (emitter != nullptr && emitter->m_isSpawnEffect)
                child->handleEvent(type, data);
        }
        return;
    }
    if (effectTemplate()->isUnderwaterMode())
        return;
    if (type == c_eventStart)
        playSounds();
    // Event 3 gives bit 0x10, so a start mask of 0x18 starts the child on events 2 and 3. If both
    // masks hold the bit, start wins. The event itself still goes to the base class afterwards.
    if (int32_t bit = triggerOfEvent(type)) {
        for (IObject* child = getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            const EffectBundleChildEntry* entry = entryOf(child);
            if (entry == nullptr)
                continue;
            if ((entry->startOnEffects & bit) != 0)
                child->handleEvent(c_eventStart, data);
            else if ((entry->stopOnEffects & bit) != 0)
                child->handleEvent(c_eventStop, data);
        }
    }
    Bundle::handleEvent(type, data);
}

void EffectBundle::childEffectStarted() { countChild(true); }

void EffectBundle::childEffectStopped() { countChild(false); }

void EffectBundle::countChild(bool started)
{
    // Climbs through the enclosing bundles, so an emitter in a nested bundle also counts for the
    // bundles around it. The first bundle with a life or a depth band ends the climb, and those
    // above it aren't told.
    for (EffectBundle* bundle = this; bundle != nullptr; bundle = asEffectBundle(bundle->m_parent)) {
        if (bundle->m_remainingLife > 0.0f || bundle->effectTemplate()->isUnderwaterMode())
            return;
        // Only the change from 0 to 1 clears OFRemoved, and only the return to 0 sets it: with two
        // emitters running, the first stop leaves 1 and changes no flag.
        if (started) {
            if (bundle->m_activeChildren == 0)
                bundle->setFlags(0, OFRemoved);
            ++bundle->m_activeChildren;
        } else if (--bundle->m_activeChildren <= 0) {
            // Holds the count at 0 when a stop arrives without a counted start, so the next start
            // is again seen as the first.
            bundle->m_activeChildren = 0;
            bundle->setFlags(OFRemoved, 0);
        }
    }
}

} // namespace tovi::kov2::world
