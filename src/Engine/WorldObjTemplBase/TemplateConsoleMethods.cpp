// Every binding of the module lives in this one file: their construction
// order is the order of the module's binding list.
#include "Engine/WorldObjTemplBase/TemplateConsoleMethods.h"

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/WorldLookup.h"
#include "Engine/WorldObjTemplBase/Camera.h"
#include "Engine/WorldObjTemplBase/EntryPoint.h"
#include "Engine/WorldObjTemplBase/PlayerInputNames.h"
#include "Engine/WorldObjTemplBase/SimpleObjectTemplate.h"
#include "Engine/WorldObjTemplBase/SpawnPoint.h"
#include "Engine/WorldObjTemplBase/TemplateSettings.h"

namespace tovi::kov2 {

namespace world {

// The optional index argument of the bundle commands: without it they act
// on the current child index.
struct BundleChildIndex {
    // Only meaningful while given is true; a default-built index keeps 0 here, and resolve()
    // ignores it.
    int32_t value = 0;
    // Set by the console parser alone, so it tells an index typed as 0 from no index at all.
    bool given = false;

    // The fallback is read when the command runs, not when its default argument was built. After
    // "setActiveTemplate 2", "getTemplate" answers for child 2 while "getTemplate 0" answers for
    // child 0.
    int32_t resolve() const { return given ? value : BundleTemplate::currentChildIndex(); }
};

} // namespace world

// Lets the console read the optional argument like a plain int. A type of its own is needed
// because an int could not carry the "nothing typed" state that resolve() depends on.
template <>
struct ConsoleType<world::BundleChildIndex> {
    static const char* name() { return "int"; }
    static bool parse(const std::string& text, world::BundleChildIndex& index)
    {
        // A text that is no number leaves the last value, as the int parser does.
        index.given = true;
        // Starts from the old value so that a failed parse has nothing to undo. As given is
        // already true by now, a text that is no number still counts as an index: a fresh one then
        // resolves to 0, not to the current child.
        int value = index.value;
        if (parseConsoleInt(text.c_str(), value))
            index.value = value;
        return true;
    }
    // Writes the stored value and not the resolved one, so an index that was never given prints as
    // 0 whatever the current child is.
    static void format(std::string& out, world::BundleChildIndex index) { formatConsoleInt(out, index.value); }
};

// The list is a local static, built on the first call. The bindings below are namespace-scope
// objects that pass it to their constructors, so it is ready before the first of them, even if
// another source file asks for it earlier, and it is destroyed after them.
ConsoleMethodList& worldObjTemplBaseConsoleMethods()
{
    static ConsoleMethodList list;
    return list;
}

namespace world {
// These start from constants, so they hold their values before any binding below is constructed.
// The bindings take their addresses: a console write changes the global directly, and readers see
// it at their next read.
bool enableFreeCamera = false;
float freeCameraBaseSpeed = 1.0f;
float freeCameraSlowSpeed = 0.1f;
float freeCameraFastSpeed = 10.0f;
bool reloadSoundScript = false;
bool disableSoundScript = false;
// Has no binding below, so the commands of this list neither print nor set it.
bool replicatedGameFlag = false;
} // namespace world

namespace {

using world::SimpleObjectTemplate;

ConsoleMethodList& methods() { return worldObjTemplBaseConsoleMethods(); }

// Stands in for a plain variable binding so that the switch is logged. It logs on each call, also
// when the setting already had that value.
void setReloadSoundScript(bool on)
{
    // Reports a change of setting, nothing more: Info, not an assertion.
    DebugMessage(DTInfo, "Engine\\WorldObjTemplBase\\SimpleObject", __LINE__, "0")
        << (on ? "All sound scripts will be auto reloaded!" : "Auto reload of sound scripts turned off!");
    world::reloadSoundScript = on;
}

// A scope gives its object name and access level to the bindings constructed after it, up to the
// next scope. Declaration order therefore matters: a variable moved below the next scope line
// would change both its console name and who may use it.
ConsoleObjectScope s_gameScope("Game", c_endUserAccess);
auto s_enableFreeCamera = consoleVariable(methods(), "EnableFreeCamera", &world::enableFreeCamera);
auto s_freeCameraBaseSpeed = consoleVariable(methods(), "freeCameraBaseSpeed", &world::freeCameraBaseSpeed);
auto s_freeCameraSlowSpeed = consoleVariable(methods(), "freeCameraSlowSpeed", &world::freeCameraSlowSpeed);
auto s_freeCameraFastSpeed = consoleVariable(methods(), "freeCameraFastSpeed", &world::freeCameraFastSpeed);

ConsoleObjectScope s_soundScope("Sound", c_fullAccess);
// Reading needs no side effect, so the getter is a bare lambda; writing goes through
// setReloadSoundScript for its log line.
auto s_reloadSoundScript =
    consoleProperty(methods(), "reloadSoundScript", [] { return world::reloadSoundScript; }, &setReloadSoundScript);
auto s_disableSoundScript = consoleVariable(methods(), "disableSoundScript", &world::disableSoundScript);

// ---- ObjectTemplate ----

world::IObjectTemplate* anyTemplate() { return world::getActiveTemplate(world::ObjectTemplate::c_classId); }

// A class that answers for SimpleObject templates without being one has none of their properties.
SimpleObjectTemplate* simpleTemplate()
{
    // A null from getActiveTemplate passes through the cast as null, so "no active template of the
    // class" and "not really a SimpleObjectTemplate" reach the bindings as the same answer.
    return dynamic_cast<SimpleObjectTemplate*>(world::getActiveTemplate(SimpleObjectTemplate::c_classId));
}

// Binds a member that needs no conversion and no side effect. The console type follows from the
// member's own type, and the template is looked up through simpleTemplate at each use, since the
// active template changes as scripts run.
template <class T>
auto field(const char* name, T SimpleObjectTemplate::*member)
{
    return consoleInstanceVariable(methods(), name, &simpleTemplate, member);
}

// For values that field() cannot serve: those stored in another form, kept in a nested struct, or
// changing a second member when set.
template <class Get, class Set>
auto property(const char* name, Get get, Set set)
{
    return consoleInstanceProperty(methods(), name, &simpleTemplate, get, set);
}

// Presents one feature bit as a boolean. The lambdas must capture the bit by value, because they
// run long after this function has returned.
auto feature(const char* name, uint8_t bit)
{
    return property(
        name, [bit](SimpleObjectTemplate& t) { return t.hasFeature(bit); },
        [bit](SimpleObjectTemplate& t, bool on) { t.setFeature(bit, on); });
}

// Hit points are stored unsigned but read and written as floats: a stored 100 is handed to the
// console as 100.0. Writing goes through hitPointsFromFloat rather than a bare cast, so keep new
// hit point bindings on this helper.
auto hitPoints(const char* name, uint32_t SimpleObjectTemplate::*member)
{
    return property(
        name, [member](SimpleObjectTemplate& t) { return static_cast<float>(t.*member); },
        [member](SimpleObjectTemplate& t, float value) { t.*member = SimpleObjectTemplate::hitPointsFromFloat(value); });
}

// The target is a template parameter because the two lookups return different pointer types. The
// lambdas take the interface, which fits both.
template <class Target>
auto networkableInfo(Target target)
{
    return consoleInstanceProperty(
        methods(), "networkableInfo", target, [](world::IObjectTemplate& t) { return t.getNetworkableInfo(); },
        [](world::IObjectTemplate& t, const std::string& name) { t.setNetworkableInfo(name); });
}

ConsoleObjectScope s_objectTemplateScope("ObjectTemplate", c_fullAccess);
// The same name is bound again further down for SimpleObject templates. Both call the same getter
// and setter of the interface, so whichever one answers, the result is the same.
auto s_networkableInfoAny = networkableInfo(&anyTemplate);
// Uses anyTemplate, so it also works on templates that are not SimpleObject templates, unlike the
// fields that follow.
auto s_cullRadiusScale = consoleInstanceProperty(
    methods(), "cullRadiusScale", &anyTemplate, [](world::IObjectTemplate& t) { return t.getCullRadiusScale(); },
    [](world::IObjectTemplate& t, float scale) { t.setCullRadiusScale(scale); });
auto s_mesh = property(
    "mesh", [](SimpleObjectTemplate& t) { return t.m_meshName; },
    [](SimpleObjectTemplate& t, const std::string& name) {
        // The bare name is kept for reading back, while the geometry gets the prefixed form: "mesh
        // tank" stores "tank" and passes "MRMMesh:tank" to setGeometry. The geometry command uses
        // setGeometry too, so the order of the two lines in a script matters.
        t.m_meshName = name;
        t.setGeometry("MRMMesh:" + name);
    });
auto s_networkableInfo = networkableInfo(&simpleTemplate);
auto s_hasMobilePhysics = feature("hasMobilePhysics", world::SOFHasMobilePhysics);
auto s_hasCollisionPhysics = feature("hasCollisionPhysics", world::SOFHasCollisionPhysics);
auto s_hasPointPhysics = feature("hasPointPhysics", world::SOFHasPointPhysics);
// Takes a bit mask, not a group number, and only ever adds bits: 1 followed by 4 leaves 5, and 3
// sets the two lowest bits. No value given here clears a group.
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
// A member of its own and not a feature bit, so it goes through field() and not feature().
auto s_hasArmor = field("hasArmor", &SimpleObjectTemplate::m_hasArmor);
auto s_material = field("material", &SimpleObjectTemplate::m_material);
// Current and maximum hit points are separate members. Setting one does not move the other, so a
// script that wants both must give both.
auto s_hitPoints = hitPoints("hitPoints", &SimpleObjectTemplate::m_hitPoints);
auto s_maxHitPoints = hitPoints("maxHitPoints", &SimpleObjectTemplate::m_maxHitPoints);
auto s_damageMod = field("damageMod", &SimpleObjectTemplate::m_damageMod);
auto s_speedMod = field("speedMod", &SimpleObjectTemplate::m_speedMod);
auto s_angleMod = field("angleMod", &SimpleObjectTemplate::m_angleMod);
auto s_addArmorEffect = consoleInstanceCommand(
    methods(), "addArmorEffect", &simpleTemplate,
    [](SimpleObjectTemplate& t, int level, const std::string& effect, const Vec3& offset) {
        // The three lists run in parallel: entry i of each describes the same effect, so all three
        // must grow together. A repeated line adds a further entry instead of replacing one, and
        // entries stay in script order, not sorted by level.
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
        // Giving a start time also turns the fade on, even for 0 seconds. A script that wants the
        // time but no fade must put "fadeAtTimeToLiveAfterDeath 0" after this line, not before it.
        t.m_fadeAtTimeToLiveAfterDeath = true;
    });
auto s_resetWhenRemoved = property(
    "resetWhenRemoved", [](SimpleObjectTemplate& t) { return t.m_resetWhenRemoved; },
    [](SimpleObjectTemplate& t, bool on) {
        t.m_resetWhenRemoved = on;
        // Works one way only: turning the reset on also allows repair and destruction, but turning
        // it off leaves that permission as it is. A later "canBeRepairedAndDestroyed 0" still
        // withdraws it.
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
// The switch lies inside m_soundSettings, which a pointer to a template member cannot reach, hence
// the lambdas instead of field().
auto s_attachToListener = property(
    "attachToListener", [](SimpleObjectTemplate& t) { return t.m_soundSettings.attachToListener; },
    [](SimpleObjectTemplate& t, bool on) { t.m_soundSettings.attachToListener = on; });
auto s_isPortalPassing = field("isPortalPassing", &SimpleObjectTemplate::m_isPortalPassing);
auto s_portalPassingPosition = field("portalPassingPosition", &SimpleObjectTemplate::m_portalPassingPosition);

// ---- Bundles, cameras, entry and spawn points ----

using world::activeTemplateOf;
using world::BundleChildIndex;
using world::BundleTemplate;
using world::CameraTemplate;
using world::EntryPointTemplate;
using world::PlayerInputIndex;
using world::RotationalBundleTemplate;
using world::SpawnPointTemplate;

// The default for a left-out index. It must stay above the bindings that copy it, as they are
// constructed in declaration order; it holds no child number, only the state "not given".
const auto c_noIndex = consoleDefaults(BundleChildIndex());

template <class F>
auto bundleCommand(const char* name, F fn)
{
    return consoleInstanceCommand(methods(), name, &activeTemplateOf<BundleTemplate>, fn);
}

// As bundleCommand, but the last argument may be left out, so the function must take a
// BundleChildIndex last. "setRandomGeometries 3" acts on the current child, "setRandomGeometries 3
// 1" on child 1.
template <class F>
auto bundleIndexCommand(const char* name, F fn)
{
    return consoleInstanceCommand(methods(), name, &activeTemplateOf<BundleTemplate>, fn, c_noIndex);
}

// T is deduced from the class that declares the member, not from the class written at the call.
// Naming an inherited member through a derived class therefore binds the command to the base
// class, and it answers for base templates as well.
template <class T, class V>
auto fieldOf(const char* name, V T::*member)
{
    return consoleInstanceVariable(methods(), name, &activeTemplateOf<T>, member);
}

// The member is a plain int32_t, but it passes through PlayerInputIndex so that the console uses
// that type's text form. With fieldOf it would be read and printed as a bare number.
auto inputField(const char* name, int32_t RotationalBundleTemplate::*member)
{
    return consoleInstanceProperty(
        methods(), name, &activeTemplateOf<RotationalBundleTemplate>,
        [member](RotationalBundleTemplate& t) { return PlayerInputIndex{t.*member}; },
        [member](RotationalBundleTemplate& t, PlayerInputIndex input) { t.*member = input.value; });
}

// Makes a command that only stores its argument; unlike a fieldOf variable it cannot be used to
// read the value back. T is deduced from the declaring class here too.
template <class T, class V>
auto setterOf(const char* name, V T::*member)
{
    return consoleInstanceCommand(methods(), name, &activeTemplateOf<T>,
                                  [member](T& t, const V& value) { t.*member = value; });
}

auto s_listTemplates = bundleCommand("listTemplates", [](BundleTemplate& t) { return t.listChildren(); });
auto s_clearTemplateList = bundleCommand("clearTemplateList", [](BundleTemplate& t) { t.clearChildren(); });
auto s_getTemplate = bundleIndexCommand(
    "getTemplate", [](BundleTemplate& t, BundleChildIndex index) { return t.getTemplateName(index.resolve()); });
auto s_addTemplate =
    bundleCommand("addTemplate", [](BundleTemplate& t, const std::string& name) { t.addTemplate(name); });
// The index is required: this command does not fall back on the current child as getTemplate does.
auto s_removeTemplate = bundleCommand("removeTemplate", [](BundleTemplate& t, int index) { t.removeTemplate(index); });
auto s_setActiveTemplate = bundleCommand("setActiveTemplate", [](BundleTemplate& t, int index) {
    // An invalid index is dropped without a message and the earlier choice stays. The check is
    // made against the template active now, while the stored index is static and belongs to no
    // single template, so choose a child again after changing the active template.
    if (t.isValidIndex(index))
        BundleTemplate::currentChildIndex() = index;
});
auto s_setRandomGeometries =
    bundleIndexCommand("setRandomGeometries", [](BundleTemplate& t, int count, BundleChildIndex index) {
        t.setChildRandomGeometries(count, index.resolve());
    });
auto s_setPosition = bundleIndexCommand("setPosition", [](BundleTemplate& t, const Vec3& position,
                                                          BundleChildIndex index) {
    t.setChildPosition(position, index.resolve());
});
auto s_setRotation = bundleIndexCommand("setRotation", [](BundleTemplate& t, const Vec3& rotation,
                                                          BundleChildIndex index) {
    t.setChildRotation(rotation, index.resolve());
});
auto s_getPosition = bundleIndexCommand(
    "getPosition", [](BundleTemplate& t, BundleChildIndex index) { return t.getChildPosition(index.resolve()); });
auto s_getRotation = bundleIndexCommand(
    "getRotation", [](BundleTemplate& t, BundleChildIndex index) { return t.getChildRotation(index.resolve()); });
auto s_setExplodePartAtDestroy = setterOf("setExplodePartAtDestroy", &BundleTemplate::m_explodePartAtDestroy);

// From here on the commands need a rotational bundle, or a template derived from one, to be
// active; on a plain bundle they are unknown.
auto s_minRotation = fieldOf("minRotation", &RotationalBundleTemplate::m_minRotation);
auto s_maxRotation = fieldOf("maxRotation", &RotationalBundleTemplate::m_maxRotation);
auto s_pivotPosition = fieldOf("PivotPosition", &RotationalBundleTemplate::m_pivotPosition);
auto s_maxSpeed = fieldOf("maxSpeed", &RotationalBundleTemplate::m_maxSpeed);
auto s_acceleration = fieldOf("acceleration", &RotationalBundleTemplate::m_acceleration);
auto s_continousRotationSpeed = fieldOf("continousRotationSpeed", &RotationalBundleTemplate::m_continousRotationSpeed);
auto s_inputToYaw = inputField("inputToYaw", &RotationalBundleTemplate::m_inputToYaw);
auto s_inputToPitch = inputField("inputToPitch", &RotationalBundleTemplate::m_inputToPitch);
auto s_inputToRoll = inputField("inputToRoll", &RotationalBundleTemplate::m_inputToRoll);
auto s_automaticReset = fieldOf("automaticReset", &RotationalBundleTemplate::m_automaticReset);
auto s_rememberExcessInput = fieldOf("rememberExcessInput", &RotationalBundleTemplate::m_rememberExcessInput);
// Reads the member directly but writes through the template's setter, so it must not be turned
// into a fieldOf binding, which would bypass that method.
auto s_lesserYawAtSpeed = consoleInstanceProperty(
    methods(), "lesserYawAtSpeed", &activeTemplateOf<RotationalBundleTemplate>,
    [](RotationalBundleTemplate& t) { return t.m_lesserYawAtSpeed; }, &RotationalBundleTemplate::setLesserYawAtSpeed);
auto s_automaticYawStabilization =
    fieldOf("automaticYawStabilization", &RotationalBundleTemplate::m_automaticYawStabilization);
auto s_automaticPitchStabilization =
    fieldOf("automaticPitchStabilization", &RotationalBundleTemplate::m_automaticPitchStabilization);

auto s_setHasTarget = setterOf("setHasTarget", &CameraTemplate::m_hasTarget);
auto s_pcoId = fieldOf("pcoId", &CameraTemplate::m_pcoId);
auto s_cameraId = fieldOf("cameraId", &CameraTemplate::m_cameraId);
// Each of these switches writes its own member only: turning one on does not turn another off.
auto s_cvmInside = fieldOf("CVMInside", &CameraTemplate::m_cvmInside);
auto s_cvmChase = fieldOf("CVMChase", &CameraTemplate::m_cvmChase);
auto s_cvmFrontChase = fieldOf("CVMFrontChase", &CameraTemplate::m_cvmFrontChase);
auto s_cvmFlyBy = fieldOf("CVMFlyBy", &CameraTemplate::m_cvmFlyBy);
auto s_cvmTrace = fieldOf("CVMTrace", &CameraTemplate::m_cvmTrace);
auto s_cvmExternTrace = fieldOf("CVMExternTrace", &CameraTemplate::m_cvmExternTrace);
auto s_toggleMouseLook = fieldOf("toggleMouseLook", &CameraTemplate::m_toggleMouseLook);
auto s_outsideHudOffset = fieldOf("outsideHudOffset", &CameraTemplate::m_outsideHudOffset);

auto s_setEntryRadius = setterOf("setEntryRadius", &EntryPointTemplate::m_entryRadius);

auto s_setSpawnRotation = setterOf("setSpawnRotation", &SpawnPointTemplate::m_spawnRotation);
auto s_setSpawnPositionOffset = setterOf("setSpawnPositionOffset", &SpawnPointTemplate::m_spawnPositionOffset);
auto s_setSpawnPreventionDelay = setterOf("setSpawnPreventionDelay", &SpawnPointTemplate::m_spawnPreventionDelay);
auto s_setSpawnId = setterOf("setSpawnId", &SpawnPointTemplate::m_spawnId);

} // namespace

} // namespace tovi::kov2
