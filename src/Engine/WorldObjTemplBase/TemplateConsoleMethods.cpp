// Every binding of the module lives in this one file: their construction
// order is the order of the module's binding list.
#include "Engine/WorldObjTemplBase/TemplateConsoleMethods.h"

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/WorldLookup.h"
#include "Engine/WorldObjTemplBase/SimpleObjectTemplate.h"
#include "Engine/WorldObjTemplBase/TemplateSettings.h"

namespace tovi::kov2 {

ConsoleMethodList& worldObjTemplBaseConsoleMethods()
{
    static ConsoleMethodList list;
    return list;
}

namespace world {
bool enableFreeCamera = false;
float freeCameraBaseSpeed = 1.0f;
float freeCameraSlowSpeed = 0.1f;
float freeCameraFastSpeed = 10.0f;
bool reloadSoundScript = false;
bool disableSoundScript = false;
} // namespace world

namespace {

using world::SimpleObjectTemplate;

ConsoleMethodList& methods() { return worldObjTemplBaseConsoleMethods(); }

void setReloadSoundScript(bool on)
{
    // Reports a change of setting, nothing more: Info, not an assertion.
    DebugMessage(DTInfo, "Engine\\WorldObjTemplBase\\SimpleObject", __LINE__, "0")
        << (on ? "All sound scripts will be auto reloaded!" : "Auto reload of sound scripts turned off!");
    world::reloadSoundScript = on;
}

ConsoleObjectScope s_gameScope("Game", c_endUserAccess);
auto s_enableFreeCamera = consoleVariable(methods(), "EnableFreeCamera", &world::enableFreeCamera);
auto s_freeCameraBaseSpeed = consoleVariable(methods(), "freeCameraBaseSpeed", &world::freeCameraBaseSpeed);
auto s_freeCameraSlowSpeed = consoleVariable(methods(), "freeCameraSlowSpeed", &world::freeCameraSlowSpeed);
auto s_freeCameraFastSpeed = consoleVariable(methods(), "freeCameraFastSpeed", &world::freeCameraFastSpeed);

ConsoleObjectScope s_soundScope("Sound", c_fullAccess);
auto s_reloadSoundScript =
    consoleProperty(methods(), "reloadSoundScript", [] { return world::reloadSoundScript; }, &setReloadSoundScript);
auto s_disableSoundScript = consoleVariable(methods(), "disableSoundScript", &world::disableSoundScript);

// ---- ObjectTemplate ----

world::IObjectTemplate* anyTemplate() { return world::getActiveTemplate(world::ObjectTemplate::c_classId); }

// A class that answers for SimpleObject templates without being one has none of their properties.
SimpleObjectTemplate* simpleTemplate()
{
    return dynamic_cast<SimpleObjectTemplate*>(world::getActiveTemplate(SimpleObjectTemplate::c_classId));
}

template <class T>
auto field(const char* name, T SimpleObjectTemplate::*member)
{
    return consoleInstanceVariable(methods(), name, &simpleTemplate, member);
}

template <class Get, class Set>
auto property(const char* name, Get get, Set set)
{
    return consoleInstanceProperty(methods(), name, &simpleTemplate, get, set);
}

auto feature(const char* name, uint8_t bit)
{
    return property(
        name, [bit](SimpleObjectTemplate& t) { return t.hasFeature(bit); },
        [bit](SimpleObjectTemplate& t, bool on) { t.setFeature(bit, on); });
}

auto hitPoints(const char* name, uint32_t SimpleObjectTemplate::*member)
{
    return property(
        name, [member](SimpleObjectTemplate& t) { return static_cast<float>(t.*member); },
        [member](SimpleObjectTemplate& t, float value) { t.*member = SimpleObjectTemplate::hitPointsFromFloat(value); });
}

template <class Target>
auto networkableInfo(Target target)
{
    return consoleInstanceProperty(
        methods(), "networkableInfo", target, [](world::IObjectTemplate& t) { return t.getNetworkableInfo(); },
        [](world::IObjectTemplate& t, const std::string& name) { t.setNetworkableInfo(name); });
}

ConsoleObjectScope s_objectTemplateScope("ObjectTemplate", c_fullAccess);
auto s_networkableInfoAny = networkableInfo(&anyTemplate);
auto s_cullRadiusScale = consoleInstanceProperty(
    methods(), "cullRadiusScale", &anyTemplate, [](world::IObjectTemplate& t) { return t.getCullRadiusScale(); },
    [](world::IObjectTemplate& t, float scale) { t.setCullRadiusScale(scale); });
auto s_mesh = property(
    "mesh", [](SimpleObjectTemplate& t) { return t.m_meshName; },
    [](SimpleObjectTemplate& t, const std::string& name) {
        t.m_meshName = name;
        t.setGeometry("MRMMesh:" + name);
    });
auto s_networkableInfo = networkableInfo(&simpleTemplate);
auto s_hasMobilePhysics = feature("hasMobilePhysics", world::SOFHasMobilePhysics);
auto s_hasCollisionPhysics = feature("hasCollisionPhysics", world::SOFHasCollisionPhysics);
auto s_hasPointPhysics = feature("hasPointPhysics", world::SOFHasPointPhysics);
auto s_addToCollisionGroup = consoleInstanceCommand(methods(), "addToCollisionGroup", &simpleTemplate,
                                                    [](SimpleObjectTemplate& t, uint32_t mask) { t.m_collisionGroups |= mask; });
auto s_hasResponsePhysics = feature("hasResponsePhysics", world::SOFHasResponsePhysics);
auto s_physicsFrequency = field("physicsFrequency", &SimpleObjectTemplate::m_physicsFrequency);
auto s_isBundable = feature("isBundable", world::SOFIsBundable);
auto s_drag = field("drag", &SimpleObjectTemplate::m_drag);
auto s_dragOffset = field("dragOffset", &SimpleObjectTemplate::m_dragOffset);
auto s_mass = field("mass", &SimpleObjectTemplate::m_mass);
auto s_centerOfMassOffset = field("centerOfMassOffset", &SimpleObjectTemplate::m_centerOfMassOffset);
auto s_inertiaModifier = field("inertiaModifier", &SimpleObjectTemplate::m_inertiaModifier);
auto s_hasDynamicShadow = feature("hasDynamicShadow", world::SOFHasDynamicShadow);
auto s_hasDecalEmitter = feature("hasDecalEmitter", world::SOFHasDecalEmitter);
auto s_geometry = property(
    "geometry", [](SimpleObjectTemplate& t) { return t.m_geometry; },
    [](SimpleObjectTemplate& t, const std::string& name) { t.setGeometry(name); });
// Held in 8 bits: 260 keeps 4.
auto s_grip = property(
    "grip", [](SimpleObjectTemplate& t) { return static_cast<int>(t.m_grip); },
    [](SimpleObjectTemplate& t, int grip) { t.m_grip = static_cast<uint8_t>(grip & 0xFF); });
auto s_aiTemplate = field("aiTemplate", &SimpleObjectTemplate::m_aiTemplate);
auto s_hasArmor = field("hasArmor", &SimpleObjectTemplate::m_hasArmor);
auto s_material = field("material", &SimpleObjectTemplate::m_material);
auto s_hitPoints = hitPoints("hitPoints", &SimpleObjectTemplate::m_hitPoints);
auto s_maxHitPoints = hitPoints("maxHitPoints", &SimpleObjectTemplate::m_maxHitPoints);
auto s_damageMod = field("damageMod", &SimpleObjectTemplate::m_damageMod);
auto s_speedMod = field("speedMod", &SimpleObjectTemplate::m_speedMod);
auto s_angleMod = field("angleMod", &SimpleObjectTemplate::m_angleMod);
auto s_addArmorEffect = consoleInstanceCommand(
    methods(), "addArmorEffect", &simpleTemplate,
    [](SimpleObjectTemplate& t, int level, const std::string& effect, const Vec3& offset) {
        t.m_armorEffectLevels.push_back(level);
        t.m_armorEffectNames.push_back(effect);
        t.m_armorEffectOffsets.push_back(offset);
    });
auto s_timeToLiveAfterDeath = field("timeToLiveAfterDeath", &SimpleObjectTemplate::m_timeToLiveAfterDeath);
auto s_fadeAtTimeToLiveAfterDeath =
    field("fadeAtTimeToLiveAfterDeath", &SimpleObjectTemplate::m_fadeAtTimeToLiveAfterDeath);
auto s_timeToStartFadeAfterDeath = property(
    "timeToStartFadeAfterDeath", [](SimpleObjectTemplate& t) { return t.m_timeToStartFadeAfterDeath; },
    [](SimpleObjectTemplate& t, float seconds) {
        t.m_timeToStartFadeAfterDeath = seconds;
        t.m_fadeAtTimeToLiveAfterDeath = true;
    });
auto s_resetWhenRemoved = property(
    "resetWhenRemoved", [](SimpleObjectTemplate& t) { return t.m_resetWhenRemoved; },
    [](SimpleObjectTemplate& t, bool on) {
        t.m_resetWhenRemoved = on;
        if (on)
            t.m_canBeRepairedAndDestroyed = true;
    });
auto s_damageFromWater = field("damageFromWater", &SimpleObjectTemplate::m_damageFromWater);
auto s_waterDamageDelay = field("waterDamageDelay", &SimpleObjectTemplate::m_waterDamageDelay);
auto s_criticalDamage = field("criticalDamage", &SimpleObjectTemplate::m_criticalDamage);
auto s_explosionRadius = field("explosionRadius", &SimpleObjectTemplate::m_explosionRadius);
auto s_explosionDamage = field("explosionDamage", &SimpleObjectTemplate::m_explosionDamage);
auto s_explosionMaterial = field("explosionMaterial", &SimpleObjectTemplate::m_explosionMaterial);
auto s_explosionForce = field("explosionForce", &SimpleObjectTemplate::m_explosionForce);
auto s_explosionForceMod = field("explosionForceMod", &SimpleObjectTemplate::m_explosionForceMod);
auto s_explosionForceMax = field("explosionForceMax", &SimpleObjectTemplate::m_explosionForceMax);
// Scripts give metres a second; objects sink by the stored amount each tick.
auto s_sinkInToLandAfterDeathSpeed = property(
    "sinkInToLandAfterDeathSpeed",
    [](SimpleObjectTemplate& t) { return t.m_sinkInToLandAfterDeathSpeed * world::c_tickRate; },
    [](SimpleObjectTemplate& t, float speed) { t.m_sinkInToLandAfterDeathSpeed = speed / world::c_tickRate; });
auto s_hpLostWhileCriticalDamage =
    field("hpLostWhileCriticalDamage", &SimpleObjectTemplate::m_hpLostWhileCriticalDamage);
auto s_hpLostWhileUpSideDown = field("hpLostWhileUpSideDown", &SimpleObjectTemplate::m_hpLostWhileUpSideDown);
auto s_hpLostWhileDamageFromWater =
    field("hpLostWhileDamageFromWater", &SimpleObjectTemplate::m_hpLostWhileDamageFromWater);
auto s_destroyed = field("destroyed", &SimpleObjectTemplate::m_destroyed);
auto s_noCollisionAsDestroyed = field("noCollisionAsDestroyed", &SimpleObjectTemplate::m_noCollisionAsDestroyed);
auto s_canBeRepairedAndDestroyed =
    field("canBeRepairedAndDestroyed", &SimpleObjectTemplate::m_canBeRepairedAndDestroyed);
auto s_stayAsDestroyed = field("stayAsDestroyed", &SimpleObjectTemplate::m_stayAsDestroyed);
auto s_damageFromDeepWater = field("damageFromDeepWater", &SimpleObjectTemplate::m_damageFromDeepWater);
auto s_deepWaterDamageDelay = field("deepWaterDamageDelay", &SimpleObjectTemplate::m_deepWaterDamageDelay);
auto s_deepWaterLevel = field("deepWaterLevel", &SimpleObjectTemplate::m_deepWaterLevel);
auto s_hpLostWhileDamageFromDeepWater =
    field("hpLostWhileDamageFromDeepWater", &SimpleObjectTemplate::m_hpLostWhileDamageFromDeepWater);
auto s_loadSoundScript = consoleInstanceCommand(methods(), "loadSoundScript", &simpleTemplate,
                                                &SimpleObjectTemplate::loadSoundScript);
auto s_attachToListener = property(
    "attachToListener", [](SimpleObjectTemplate& t) { return t.m_soundSettings.attachToListener; },
    [](SimpleObjectTemplate& t, bool on) { t.m_soundSettings.attachToListener = on; });
auto s_isPortalPassing = field("isPortalPassing", &SimpleObjectTemplate::m_isPortalPassing);
auto s_portalPassingPosition = field("portalPassingPosition", &SimpleObjectTemplate::m_portalPassingPosition);

} // namespace

} // namespace tovi::kov2
