/*
 * Builds SimpleObjects from their template and equips them with a physics node, a collision
 * response and armor, then writes the template back out as console lines. The feature flags choose
 * the kind of node and response, and the makers from TemplateComponents.h do the actual
 * construction, so a component whose maker is not installed is skipped. Node and response keep
 * their creation reference until the matching remove method, while armor is owned by the object
 * alone. Sound scripts live in two lists, paths and loaded scripts, which loading extends
 * together. Saving runs the base's lines, then the sound lines, then the properties, and stops at
 * the first failure.
 */
#include "Engine/WorldObjTemplBase/SimpleObjectTemplate.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Core/ConsoleTypes.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/SimpleObject.h"
#include "Engine/WorldObjTemplBase/ScriptContext.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"
#include "Engine/WorldObjTemplBase/TemplateSettings.h"

namespace tovi::kov2::world {

namespace {

const char* const c_simpleObjectTemplateSource = "Engine\\WorldObjTemplBase\\SimpleObjectTemplate";

// The grip values that have a console constant. Other values (bits combined,
// or 128 which has no constant) are saved as numbers so that they read back.
struct GripName {
    uint8_t value;
    const char* name;
};
// Only exact values match. 36 is 4 and 32 combined and has its own constant, so it is saved by
// name, while 5 (1 and 4 combined) is saved as the number 5.
constexpr GripName c_gripNames[] = {
    {0, "c_PGFNoGrip"},      {1, "c_PGFContactGrip"},        {2, "c_PGFRollGrip"},  {4, "c_PGFEngineGrip"},
    {8, "c_PGFRollGripWhenOccupied"}, {32, "c_PGFDummyGrip"}, {36, "c_PGFEngineDummyGrip"},
};

void appendGrip(std::string& out, uint8_t grip)
{
    for (const GripName& entry : c_gripNames) {
        if (entry.value == grip) {
            out += entry.name;
            return;
        }
    }
    formatConsoleUnsigned(out, grip);
}

// The folder part of a script name, up to and including its last slash
// (a backslash when it has none), as the console takes a script's folder.
std::string folderOf(const std::string& fileName)
{
    // A forward slash wins even when a backslash follows it: "a/b\c.con" gives "a/", and only
    // "b\c.con" gives "b\". A bare file name gives an empty folder.
    size_t slash = fileName.rfind('/');
    if (slash == std::string::npos)
        slash = fileName.rfind('\\');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

// A missing manager leaves the new component unregistered, with an Error.
bool managerExists(const void* manager, const char* error)
{
    if (manager == nullptr)
        DebugMessage(DTError, c_simpleObjectTemplateSource, __LINE__) << error;
    return manager != nullptr;
}

// Takes a component that a create operation made off the object: after the
// manager lets go (unregister), the object's reference, then the one kept
// since creation.
template <class Unregister>
void removeCreatedComponent(IObject* object, uint32_t iid, Unregister unregister)
{
    // The raw pointer stays valid through both steps because the creation reference is dropped
    // last. An object without this component is left untouched.
    IBase* component = object != nullptr ? object->getComponent(iid, iid) : nullptr;
    if (component == nullptr)
        return;
    unregister(component);
    object->setComponent(iid, nullptr);
    component->release();
}

// The returned pointer owns the script. It is null when no loader is installed or when the loader
// fails, and callers store that null so that scripts and paths keep the same indices.
std::unique_ptr<SoundScript> loadScript(const std::string& path)
{
    SoundScriptLoader loader = getSoundScriptLoader();
    return std::unique_ptr<SoundScript>(loader != nullptr ? loader(path) : nullptr);
}

} // namespace

int SimpleObjectTemplate::release()
{
    // The count starts at 1 for the creator. It is copied to a local because the member no longer
    // exists after delete this.
    int count = --m_refCount;
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

IBase* SimpleObjectTemplate::queryInterface(uint32_t iid)
{
    // The base is named in the cast because the template has more than one interface base, and
    // each caller needs the address of the part it asked for. No reference is added here.
    if (iid == IBase::c_iid || iid == IObjectTemplate::c_iid)
        return static_cast<IObjectTemplate*>(this);
    if (iid == ObjectSaver::c_iid)
        return static_cast<ObjectSaver*>(this);
    return nullptr;
}

IObjectTemplate* SimpleObjectTemplate::queryImplementation(uint32_t classId)
{
    // Each class answers for its own id and passes the others to its base, so a derived template
    // also answers to the ids of the classes it extends.
    if (classId == c_classId)
        return this;
    return ObjectTemplate::queryImplementation(classId);
}

IObject* SimpleObjectTemplate::createObject() { return new SimpleObject(this); }

void SimpleObjectTemplate::setFeature(uint8_t bit, bool on)
{
    // The operators work on int, hence the cast back to eight bits. Clearing 0x10 in 0x11 leaves
    // 0x01, and the other features keep their state.
    m_featureFlags = static_cast<uint8_t>(on ? (m_featureFlags | bit) : (m_featureFlags & ~bit));
}

uint32_t SimpleObjectTemplate::hitPointsFromFloat(float value)
{
    // Written so that NaN takes the first branch.
    if (!(value > 0.0f))
        return 0;
    // Rounding up keeps small positive values alive: 0.3 becomes 1 and 10.2 becomes 11. The work
    // is done in double because the largest u32 has no exact float. The limit is tested before the
    // cast, since converting an out of range value, infinity included, is undefined.
    double ceiling = std::ceil(static_cast<double>(value));
    constexpr double c_max = std::numeric_limits<uint32_t>::max();
    return ceiling >= c_max ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(ceiling);
}

// ---- Components ----

void SimpleObjectTemplate::setPhysicsComponent(IObject*)
{
    DebugMessage(DTError, c_simpleObjectTemplateSource, __LINE__) << "Should not set PhysicsComponent but PhysicsNodeComponent!";
}

void SimpleObjectTemplate::removePhysicsComponent(IObject*)
{
    DebugMessage(DTError, c_simpleObjectTemplateSource, __LINE__) << "Removing physicsComponent, not physicsNodeComponent!";
}

void SimpleObjectTemplate::createPhysicsNodeComponent(IObject* object)
{
    ITemplatePhysics* physics = getTemplatePhysics();
    if (object == nullptr || physics == nullptr)
        return;
    // Point physics counts here only together with mobile physics: flags 0x09 give a point node,
    // 0x01 a rigid one, and 0x08 alone stays static.
    PhysicsNodeKind kind = PNKStatic;
    if (hasFeature(SOFHasMobilePhysics))
        kind = hasFeature(SOFHasPointPhysics) ? PNKPoint : PNKRigid;
    // The creation reference is kept until removePhysicsNodeComponent.
    IBase* node = physics->createPhysicsNode(kind, object);
    if (node == nullptr)
        return;
    object->setComponent(c_iidPhysicsNode, node);
    // A static node is only attached to the object. It gets no dynamic flag, no body settings and
    // no place in the node manager.
    if (kind == PNKStatic)
        return;
    object->setFlags(OFDynamic, 0);
    physics->setBody(node, kind, PhysicsBodySettings{m_drag, m_dragOffset, m_mass, m_centerOfMassOffset,
                                                     m_inertiaModifier});
    if (managerExists(physicsNodeManager, "No physicsNodeManager allocated."))
        physics->addNode(node);
}

void SimpleObjectTemplate::removePhysicsNodeComponent(IObject* object)
{
    // The manager and the physics may already be gone at shutdown or never have been set. The
    // object's reference and the creation reference are dropped in either case.
    removeCreatedComponent(object, c_iidPhysicsNode, [](IBase* node) {
        if (physicsNodeManager != nullptr && getTemplatePhysics() != nullptr)
            getTemplatePhysics()->removeNode(node);
    });
}

void SimpleObjectTemplate::createResponseComponent(IObject* object)
{
    ITemplatePhysics* physics = getTemplatePhysics();
    if (object == nullptr || physics == nullptr)
        return;
    // Point physics decides first: a point response also without mobile physics.
    ResponseKind kind = RKStatic;
    // This differs from the node's choice: flags 0x08 alone give a point response beside a static
    // node.
    if (hasFeature(SOFHasPointPhysics))
        kind = RKPoint;
    else if (hasFeature(SOFHasMobilePhysics))
        kind = RKRigid;
    IBase* response = physics->createResponse(kind, object, m_grip, m_collisionGroups);
    if (response == nullptr)
        return;
    object->setComponent(c_iidResponsePhysics, response);
    // Static responses are registered too, unlike static nodes. The manager is given the object,
    // not the response, so removal passes the object as well.
    if (managerExists(responsePhysicsManager, "No responsePhysicsManager allocated."))
        physics->addResponseObject(object);
}

void SimpleObjectTemplate::removeResponseComponent(IObject* object)
{
    removeCreatedComponent(object, c_iidResponsePhysics, [object](IBase*) {
        if (responsePhysicsManager != nullptr && getTemplatePhysics() != nullptr)
            getTemplatePhysics()->removeResponseObject(object);
    });
}

void SimpleObjectTemplate::resolveArmorEffects()
{
    // The three lists are read by index, so the shortest one bounds the loop and an incomplete
    // entry at the end is ignored.
    size_t count = std::min({m_armorEffectNames.size(), m_armorEffectLevels.size(), m_armorEffectOffsets.size()});
    for (size_t i = 0; i < count; ++i) {
        int32_t level = m_armorEffectLevels[i];
        const std::string& name = m_armorEffectNames[i];
        if (equalsNoCase(name, "none")) {
            // "none" makes the level exist with an empty effect list. If the level already has
            // effects, try_emplace leaves them as they are.
            m_armorEffectsResolved.try_emplace(level);
            continue;
        }
        IObjectTemplate* effect = objectTemplateManager != nullptr ? objectTemplateManager->getTemplateByName(name)
                                                                   : nullptr;
        // Effects of the same level collect in list order. A name without a template adds nothing,
        // not even an empty level.
        if (effect != nullptr)
            m_armorEffectsResolved[level].push_back(ArmorEffect{effect, m_armorEffectOffsets[i]});
    }
    m_armorEffectsDirty = false;
}

void SimpleObjectTemplate::createArmorComponent(IObject* object)
{
    if (object == nullptr)
        return;
    // Names are resolved at the first armor rather than when the property is set, so effect
    // templates may be created after this one. Later armors reuse the result.
    if (m_armorEffectsDirty)
        resolveArmorEffects();
    ArmorMaker maker = getArmorMaker();
    IArmor* armor = maker != nullptr ? maker(m_armorEffectsResolved) : nullptr;
    if (armor == nullptr)
        return;
    // The hit points come from the object's own template.
    auto* own = dynamic_cast<SimpleObjectTemplate*>(object->getTemplate());
    // The object may have been built by another template than the one making its armor. Then only
    // the two hit point values come from the object's template, and all settings below come from
    // this one. A template that is no SimpleObjectTemplate falls back to this one.
    const SimpleObjectTemplate& hitPointSource = own != nullptr ? *own : *this;
    armor->setOwner(object);
    armor->setMaxHitPoints(static_cast<float>(hitPointSource.m_maxHitPoints));
    armor->setHitPoints(static_cast<float>(hitPointSource.m_hitPoints));
    armor->setDamageMod(m_damageMod);
    armor->setDamageFromWater(m_damageFromWater);
    armor->setSpeedMod(m_speedMod);
    armor->setCriticalDamage(m_criticalDamage);
    armor->setAngleMod(m_angleMod);
    armor->setExplosionRadius(m_explosionRadius);
    armor->setExplosionMaterial(m_explosionMaterial);
    armor->setExplosionDamage(m_explosionDamage);
    armor->setExplosionForce(m_explosionForce);
    armor->setExplosionForceMod(m_explosionForceMod);
    armor->setExplosionForceMax(m_explosionForceMax);
    armor->setHpLostWhileCriticalDamage(m_hpLostWhileCriticalDamage);
    armor->setHpLostWhileUpSideDown(m_hpLostWhileUpSideDown);
    armor->setHpLostWhileDamageFromWater(m_hpLostWhileDamageFromWater);
    armor->setCanBeRepairedAndDestroyed(m_canBeRepairedAndDestroyed);
    armor->setWaterDamageDelay(m_waterDamageDelay);
    armor->setHpLostWhileDamageFromDeepWater(m_hpLostWhileDamageFromDeepWater);
    armor->setDamageFromDeepWater(m_damageFromDeepWater);
    armor->setDeepWaterLevel(m_deepWaterLevel);
    armor->setDeepWaterDamageDelay(m_deepWaterDamageDelay);
    object->setComponent(c_iidArmor, armor);
    // The object now holds its own reference, so the creation reference is given up at once. That
    // is why removeArmorComponent only has to clear the component.
    armor->release();
}

void SimpleObjectTemplate::removeArmorComponent(IObject* object)
{
    if (object != nullptr)
        object->setComponent(c_iidArmor, nullptr);
}

// ---- Sound scripts ----

void SimpleObjectTemplate::loadSoundScript(const std::string& fileName)
{
    if (disableSoundScript)
        return;
    // The folder is stored with the name, so that a reload finds the file whatever script
    // directory is current by then.
    std::string path = currentScriptDirectory() + fileName;
    m_soundSettings.paths.push_back(path);
    m_soundSettings.scripts.push_back(loadScript(path));
}

void SimpleObjectTemplate::reloadSoundScripts()
{
    // The list is rebuilt from the paths, which restores one entry per path, also after
    // clearSoundScripts. Pointers to the old scripts are invalid from here on.
    m_soundSettings.scripts.clear();
    for (const std::string& path : m_soundSettings.paths)
        m_soundSettings.scripts.push_back(loadScript(path));
}

void SimpleObjectTemplate::clearSoundScripts() { m_soundSettings.scripts.clear(); }

// ---- Saving ----

std::string SimpleObjectTemplate::soundBlock()
{
    std::string text;
    // The attach setting is written only beside at least one script; without scripts it is not
    // saved.
    if (m_soundSettings.attachToListener && !m_soundSettings.paths.empty())
        text += "ObjectTemplate.setAttachToListener 1\n";
    // Paths were stored with the folder of the script that loaded them; the
    // folder of the template's own script is left out again, so that the line
    // reads back from a script in that folder.
    std::string folder;
    if (objectTemplateManager != nullptr)
        folder = folderOf(objectTemplateManager->getTemplateFileName(m_name));
    for (const std::string& path : m_soundSettings.paths) {
        // With folder "Objects/Tank/", the path "Objects/Tank/Sounds/a.ssc" is written as
        // "Sounds/a.ssc". The comparison is case sensitive, and a path outside the folder is
        // written whole.
        bool inFolder = !folder.empty() && path.compare(0, folder.size(), folder) == 0;
        text += "ObjectTemplate.loadSoundScript " + (inFolder ? path.substr(folder.size()) : path) + "\n";
    }
    return text;
}

// The literals compared here repeat the member initializers in the header. Change both together,
// or a changed default is either saved needlessly or lost on reading back.
std::string SimpleObjectTemplate::propertyBlock()
{
    std::string text;
    LineWriter line(text);
    if (!m_geometry.empty())
        line.text("ObjectTemplate.geometry", m_geometry);
    if (hasFeature(SOFHasMobilePhysics))
        line.flag("ObjectTemplate.hasMobilePhysics");
    // The drag offset is saved only with a positive drag.
    if (m_drag > 0.0f) {
        line.number("ObjectTemplate.drag", m_drag);
        if (!(m_dragOffset == Vec3()))
            line.vector("ObjectTemplate.dragOffset", m_dragOffset);
    }
    if (m_mass != 1.0f)
        line.number("ObjectTemplate.mass", m_mass);
    if (!(m_inertiaModifier == Vec3(1.0f, 1.0f, 1.0f)))
        line.vector("ObjectTemplate.inertiaModifier", m_inertiaModifier);
    if (hasFeature(SOFHasCollisionPhysics))
        line.flag("ObjectTemplate.hasCollisionPhysics");
    if (hasFeature(SOFHasResponsePhysics))
        line.flag("ObjectTemplate.hasResponsePhysics");
    if (hasFeature(SOFHasDecalEmitter))
        line.flag("ObjectTemplate.hasDecalEmitter");
    if (m_hasArmor) {
        line.flag("ObjectTemplate.hasArmor");
        if (m_hitPoints != c_defaultHitPoints)
            line.number("ObjectTemplate.hitpoints", m_hitPoints);
        if (m_maxHitPoints != c_defaultHitPoints)
            line.number("ObjectTemplate.maxHitPoints", m_maxHitPoints);
        if (m_material != -1)
            line.number("ObjectTemplate.material", m_material);
        if (m_criticalDamage != 0.0f)
            line.number("ObjectTemplate.criticalDamage", m_criticalDamage);
        // Written for every armored template, even at its default of 1.
        line.number("ObjectTemplate.hpLostWhileCriticalDamage", m_hpLostWhileCriticalDamage);
        // Bounded by the shortest list, as in resolveArmorEffects, so the saved effects are the
        // ones that resolving looks at.
        size_t effects =
            std::min({m_armorEffectNames.size(), m_armorEffectLevels.size(), m_armorEffectOffsets.size()});
        for (size_t i = 0; i < effects; ++i) {
            text += "ObjectTemplate.addArmorEffect ";
            formatConsoleInt(text, m_armorEffectLevels[i]);
            text += " " + m_armorEffectNames[i] + " ";
            ConsoleType<Vec3>::format(text, m_armorEffectOffsets[i]);
            text += '\n';
        }
        // Stored per tick, written per second as the console property takes it.
        if (m_sinkInToLandAfterDeathSpeed > 0.0001f)
            line.number("ObjectTemplate.sinkInToLandAfterDeathSpeed", m_sinkInToLandAfterDeathSpeed * c_tickRate);
        if (m_damageFromWater)
            line.flag("ObjectTemplate.damageFromWater");
    }
    if (m_grip != c_defaultGrip) {
        text += "ObjectTemplate.grip ";
        appendGrip(text, m_grip);
        text += '\n';
    }
    if (!m_aiTemplate.empty())
        line.text("ObjectTemplate.aiTemplate", m_aiTemplate);
    if (hasFeature(SOFHasDynamicShadow))
        line.flag("ObjectTemplate.hasDynamicShadow");
    // The explosion values are written with or without armor.
    if (m_explosionRadius != 15.0f)
        line.number("ObjectTemplate.explosionRadius", m_explosionRadius);
    if (m_explosionDamage != 10.0f)
        line.number("ObjectTemplate.explosionDamage", m_explosionDamage);
    if (m_explosionMaterial != 204)
        line.number("ObjectTemplate.explosionMaterial", m_explosionMaterial);
    if (m_explosionForce != 150.0f)
        line.number("ObjectTemplate.explosionForce", m_explosionForce);
    if (m_explosionForceMod != 1.0f)
        line.number("ObjectTemplate.explosionForceMod", m_explosionForceMod);
    if (m_explosionForceMax != 300.0f)
        line.number("ObjectTemplate.explosionForceMax", m_explosionForceMax);
    return text;
}

bool SimpleObjectTemplate::save(IStream* stream)
{
    if (!ObjectTemplate::save(stream))
        return false;
    // The property block is not written when the sound block fails.
    return writeBlock(stream, soundBlock()) && writeBlock(stream, propertyBlock());
}

} // namespace tovi::kov2::world
