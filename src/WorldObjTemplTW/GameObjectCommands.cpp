// The game's "Object" commands, the soldier template's "ObjectTemplate"
// properties and the game-wide "Admin" and "Soldier" settings. Within a list
// the declaration order is the registration order.
#include "WorldObjTemplTW/GameObjectConsole.h"
#include "WorldObjTemplTW/TemplateBindings.h"

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "WorldObjTemplTW/SoldierSettings.h"
#include "WorldObjTemplTW/TWSoldier.h"
#include "WorldObjTemplTW/TWSoldierTemplate.h"

namespace tovi::kov2 {

// The function-local static is built on the first call. The console variables below call this
// function while they are being initialised, so a plain global list defined in another file might
// not exist yet at that moment.
ConsoleMethodList& gameObjectCommands()
{
    static ConsoleMethodList list;
    return list;
}

ConsoleMethodList& soldierTemplateCommands()
{
    static ConsoleMethodList list;
    return list;
}

// One list can hold entries of several console objects: both the "Admin" and the "Soldier"
// settings below register here. The list decides when a group is registered, not which object name
// its entries carry.
ConsoleMethodList& gameSettingsCommands()
{
    static ConsoleMethodList list;
    return list;
}

namespace {
namespace gameObjectCommandsLocal {

using world::TWSoldier;
using world::TWSoldierTemplate;

// ---- Object: the active object when it is a soldier ----

TWSoldier* activeSoldier()
{
    // Without an object manager there is no active object, and the function ends in null like any
    // other missing target.
    world::IObject* object = world::objectManager != nullptr ? world::objectManager->getActiveObject() : nullptr;
    // The template class is tested first and the C++ type second. If either does not match, the
    // result is null and the "Object" commands below have no soldier to act on, so another kind of
    // active object is left alone.
    if (!world::hasTemplateClass(object, TWSoldierTemplate::c_classId))
        return nullptr;
    return dynamic_cast<TWSoldier*>(object);
}

ConsoleMethodList& objects() { return gameObjectCommands(); }

// The commands below do not name their console object; the name and access level come from the
// scope declared last above them. This works because variables at namespace scope in one file are
// initialised from top to bottom, so moving a command across a scope line changes its object or
// its access.
ConsoleObjectScope s_objectScope("Object", c_fullAccess);
// The lookup function is passed, not called, so the soldier is found when the command runs and not
// at registration. The same holds for each instance command of this group.
auto s_handleDamage = consoleInstanceCommand(objects(), "handleDamage", &activeSoldier,
                                             [](TWSoldier& s, float amount) { s.handleDamage(amount); });
auto s_setFirstPerson = consoleInstanceCommand(objects(), "setFirstPerson", &activeSoldier,
                                               [](TWSoldier& s, bool on) { s.setFirstPerson(on); });
auto s_addItem = consoleInstanceCommand(
    objects(), "addItem", &activeSoldier,
    [](TWSoldier& s, const std::string& name, int index) { s.addItemByName(name, index); });
auto s_addKitByName = consoleInstanceCommand(objects(), "addKitByName", &activeSoldier,
                                             [](TWSoldier& s, const std::string& name) { s.addKitByName(name); });
// Set also when the layer is in the state already.
auto s_setAnimationState = consoleInstanceCommand(
    objects(), "setAnimationState", &activeSoldier,
    [](TWSoldier& s, int layer, const std::string& name) { s.setAnimationState(layer, name, true); });
auto s_showAnimationStateInfo = consoleInstanceCommand(objects(), "showAnimationStateInfo", &activeSoldier,
                                                       [](TWSoldier& s) { s.showAnimationStateInfo(); });

// ---- ObjectTemplate: the active template when it is a soldier template ----

constexpr TemplateField<TWSoldierTemplate, soldierTemplateCommands> soldierField{};
// Binds something to run on the active soldier template, either a member function or a lambda that
// takes the template first. The field helper above takes a plain data member instead.
constexpr TemplateCommand<TWSoldierTemplate, soldierTemplateCommands> soldierCommand{};
// Takes a getter and a setter, for a value that is reached through functions and not through a
// data member.
constexpr TemplateProperty<TWSoldierTemplate, soldierTemplateCommands> soldierProperty{};

// Makes a command that only assigns a data member. The value type V is deduced from the member
// pointer, so the console argument always has the member's own type, and the value is stored as
// given, without a range check.
template <class V>
auto soldierSetter(const char* name, V TWSoldierTemplate::*member)
{
    return soldierCommand(name, [member](TWSoldierTemplate& t, const V& value) { t.*member = value; });
}

// A pair of limits, set together.
auto anglePair(const char* name, float (TWSoldierTemplate::*pair)[2])
{
    // The first argument goes to element 0 and the second to element 1, neither sorted nor
    // clamped: setPointUpDownAngle with -60 and 70 leaves m_pointUpDownAngle as {-60, 70}.
    return soldierCommand(name, [pair](TWSoldierTemplate& t, float first, float second) {
        (t.*pair)[0] = first;
        (t.*pair)[1] = second;
    });
}

// From here down to the "Admin" scope, entries belong to "ObjectTemplate" and go into the soldier
// template's list.
ConsoleObjectScope s_templateScope("ObjectTemplate", c_fullAccess);
auto s_createSkeleton = soldierCommand("createSkeleton", &TWSoldierTemplate::createSkeleton);
auto s_bindToSkeletonPart = soldierCommand("bindToSkeletonPart", &TWSoldierTemplate::bindToSkeletonPart);
auto s_setPoseCameraPos = soldierCommand("setPoseCameraPos", &TWSoldierTemplate::setPoseCameraPos);
auto s_setSkeletonCollisionBone =
    soldierCommand("setSkeletonCollisionBone", &TWSoldierTemplate::setSkeletonCollisionBone);
auto s_setIsFirstPersonPart = soldierCommand("setIsFirstPersonPart", &TWSoldierTemplate::setIsFirstPersonPart);
auto s_setLodDistance = soldierSetter("setLodDistance", &TWSoldierTemplate::m_lodDistance);
auto s_setLodValue = soldierCommand("setLodValue", &TWSoldierTemplate::setLodValue);
// The console name is the same as that of the "Object" command above, but this one acts on the
// template and sits in another list. Only the variable needs a different name, since both live in
// one namespace.
auto s_setAnimationStateDefault = soldierCommand("setAnimationState", &TWSoldierTemplate::setAnimationState);
auto s_setTurnLeftRightAngle = anglePair("setTurnLeftRightAngle", &TWSoldierTemplate::m_turnLeftRightAngle);
auto s_setPointUpDownAngle = anglePair("setPointUpDownAngle", &TWSoldierTemplate::m_pointUpDownAngle);
// Lying has a pair of its own, so changing the limits of setPointUpDownAngle leaves these as they
// are.
auto s_setLiePointUpDownAngle = anglePair("setLiePointUpDownAngle", &TWSoldierTemplate::m_liePointUpDownAngle);
auto s_setCharacterHeight = soldierSetter("setCharacterHeight", &TWSoldierTemplate::m_characterHeight);
// Entries made with soldierField carry the bare property name, while those made with soldierSetter
// or anglePair have a "set" prefix and offer no way to read the value back.
auto s_center1pHands = soldierField("center1pHands", &TWSoldierTemplate::m_center1pHands);
auto s_set1pFov = soldierSetter("set1pFov", &TWSoldierTemplate::m_1pFov);
auto s_setParachuteDrag = soldierSetter("setParachuteDrag", &TWSoldierTemplate::m_parachuteDrag);
auto s_setParachuteSpeed = soldierSetter("setParachuteSpeed", &TWSoldierTemplate::m_parachuteSpeed);
auto s_healFactor = soldierField("healFactor", &TWSoldierTemplate::m_healFactor);
auto s_selfHealFactor = soldierField("selfHealFactor", &TWSoldierTemplate::m_selfHealFactor);
auto s_repairFactor = soldierField("repairFactor", &TWSoldierTemplate::m_repairFactor);
auto s_repairDistance = soldierField("repairDistance", &TWSoldierTemplate::m_repairDistance);
auto s_disarmMinesDistance = soldierField("disarmMinesDistance", &TWSoldierTemplate::m_disarmMinesDistance);
auto s_healDistance = soldierField("healDistance", &TWSoldierTemplate::m_healDistance);
// The id is reached through getId and setId, so it cannot be bound as a field. The conversion to
// int gives the getter the same type as the setter's argument.
auto s_id = soldierProperty(
    "id", [](TWSoldierTemplate& t) { return int(t.getId()); }, [](TWSoldierTemplate& t, int id) { t.setId(id); });
auto s_soldierStandingIcon = soldierField("soldierStandingIcon", &TWSoldierTemplate::m_soldierStandingIcon);
auto s_soldierCrouchIcon = soldierField("soldierCrouchIcon", &TWSoldierTemplate::m_soldierCrouchIcon);
auto s_soldierProneIcon = soldierField("soldierProneIcon", &TWSoldierTemplate::m_soldierProneIcon);
auto s_controlPointIcon = soldierField("controlPointIcon", &TWSoldierTemplate::m_controlPointIcon);
auto s_minimapIcon = soldierField("minimapIcon", &TWSoldierTemplate::m_minimapIcon);
auto s_ticketIcon = soldierField("ticketIcon", &TWSoldierTemplate::m_ticketIcon);
auto s_teamFlagIcon = soldierField("teamFlagIcon", &TWSoldierTemplate::m_teamFlagIcon);
auto s_radioLanguage = soldierField("radioLanguage", &TWSoldierTemplate::m_radioLanguage);
auto s_slowDownMod = soldierField("slowDownMod", &TWSoldierTemplate::m_slowDownMod);

// ---- Admin and Soldier: settings of the whole run ----

ConsoleMethodList& settings() { return gameSettingsCommands(); }
// Called inside the command lambdas, so the settings are fetched each time a command runs.
world::SoldierSettings& soldier() { return world::soldierSettings(); }

ConsoleObjectScope s_adminScope("Admin", c_fullAccess);
// The address is taken while this file's variables are initialised. soldierSettings() must
// therefore work that early and keep returning the same object, or the console would write to a
// value the game does not read.
auto s_collisionLatency = consoleVariable(settings(), "collisionLatency", &world::soldierSettings().collisionLatency);

ConsoleObjectScope s_soldierScope("Soldier", c_fullAccess);
// Speeds are kept per stance, so one call changes the forward and backward speed of a single
// stance; the other stances need calls of their own.
auto s_setForwardSpeed = consoleCommand(settings(), "setForwardSpeed", [](int stance, float forward, float backward) {
    soldier().setForwardSpeed(stance, forward, backward);
});
auto s_setStrafeSpeed =
    consoleCommand(settings(), "setStrafeSpeed", [](int stance, float speed) { soldier().setStrafeSpeed(stance, speed); });
// Assigned directly, with no setter between the console and the value, and shared by all stances.
auto s_setWalkSpeedFactor =
    consoleCommand(settings(), "setWalkSpeedFactor", [](float factor) { soldier().walkSpeedFactor = factor; });

// Same console object as above, opened again with end user access. The entries from here on get
// that level, so a setting meant to stay at full access has to be declared above this line.
ConsoleObjectScope s_soldierEndUserScope("Soldier", c_endUserAccess);
auto s_setMoveAccelerationDeacceleration =
    consoleCommand(settings(), "setMoveAccelerationDeacceleration", [](float acceleration, float deceleration) {
        soldier().setMoveAccelerationDeacceleration(acceleration, deceleration);
    });
// Reading takes the member directly, but writing goes through setCameraShakeFactor, so whatever
// that setter does to a value also applies to values typed at the console.
auto s_cameraShakeFactor = consoleProperty(
    settings(), "cameraShakeFactor", [] { return soldier().cameraShakeFactor; },
    [](float factor) { soldier().setCameraShakeFactor(factor); });

} // namespace gameObjectCommandsLocal
} // namespace

} // namespace tovi::kov2
