// Every binding of the world module lives in this one file: their
// construction order is the order of the module's binding list.
#include "Engine/World/WorldConsoleMethods.h"

#include <algorithm>
#include <list>
#include <string>
#include <utility>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IPhysicsSystem.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2 {

// The list is a local static, so it is constructed by the first call. The bindings below are
// statics themselves and register during start-up; a plain global list in another source file
// might not exist yet at that point.
ConsoleMethodList& worldConsoleMethods()
{
    static ConsoleMethodList list;
    return list;
}

namespace {

using namespace world;

const char* const c_worldConsoleMethodsSource = "Engine\\World\\WorldConsoleMethods";

ConsoleMethodList& methods() { return worldConsoleMethods(); }

// ---- Object: the object manager's active object ----

IObjectManager* activeObjectManager() { return objectManager; }
// The bindings get this function's address, not its result, because at start-up there is neither a
// manager nor an active object to bind to. Null means there is no object to work on.
IObject* activeObject() { return objectManager != nullptr ? objectManager->getActiveObject() : nullptr; }

auto objectFlag(const char* name, uint32_t bit)
{
    // The bit goes to setFlags either as the bit to set or as the bit to clear: on gives (bit, 0),
    // off gives (0, bit), so the object's other flags stay as they are. The lambdas capture the
    // bit by value because they outlive this call.
    return consoleInstanceProperty(
        methods(), name, &activeObject, [bit](IObject& o) { return o.hasFlags(bit); },
        [bit](IObject& o, bool on) { o.setFlags(on ? bit : 0, on ? 0 : bit); });
}

auto recursiveFlag(const char* name, uint32_t bit)
{
    // A command without a getter, since the objects of one hierarchy may differ in the flag and
    // there is no single value to read back.
    return consoleInstanceCommand(methods(), name, &activeObject,
                                  [bit](IObject& o, bool on) { setFlagsRecursive(&o, on ? bit : 0, on ? 0 : bit); });
}

// The bindings that follow do not say which console object they belong to; that comes from the
// scope constructed before them. "name" is bound under three scopes, so moving a binding past a
// scope line changes the command it answers to.
ConsoleObjectScope s_objectScope("Object", c_fullAccess);
auto s_objectTemplate = consoleInstanceReadOnlyProperty(
    methods(), "template", &activeObject, [](IObject& o) -> const IObjectTemplate* { return o.getTemplate(); });
auto s_objectName = consoleInstanceProperty(
    methods(), "name", &activeObject, [](IObject& o) { return o.getName(); },
    [](IObject& o, const std::string& name) { o.setName(name); });
auto s_absolutePosition = consoleInstanceProperty(
    methods(), "absolutePosition", &activeObject, [](IObject& o) { return o.getAbsolutePosition(); },
    [](IObject& o, const Vec3& position) { o.setAbsolutePosition(position); });
auto s_setIsInTweakModeRecursive = recursiveFlag("setIsInTweakModeRecursive", OFInTweakMode);
// Reading and writing both use the matrix in the parent's frame. For an object with a parent the
// angles are therefore relative to it, while absolutePosition above is not.
auto s_rotation = consoleInstanceProperty(
    methods(), "rotation", &activeObject, [](IObject& o) { return getRotationFromMatrix(getWorldMatrix(&o)); },
    [](IObject& o, const Vec3& yawPitchRoll) { setObjectRotation(&o, yawPitchRoll); });
// min and max span the ground in x and z, and h carries heights; autoInitGrid below shows how the
// three are filled from an extent.
auto s_initGrid = consoleInstanceCommand(
    methods(), "initGrid", &activeObjectManager,
    [](IObjectManager& m, const Vec2& min, const Vec2& max, int n, const Vec3& h) { m.initGrid(min, max, n, h); });
auto s_isVisible = objectFlag("isVisible", OFVisible);
auto s_isInTweakMode = objectFlag("isInTweakMode", OFInTweakMode);
auto s_hasUpdate = objectFlag("hasUpdate", OFInUpdateList);
auto s_hasCollision = objectFlag("hasCollision", OFCollidable);
auto s_isInGrid = objectFlag("isInGrid", OFInGrid);
auto s_hasDynamicShadow = objectFlag("hasDynamicShadow", OFHasDynamicShadow);
auto s_isSaveable = objectFlag("isSaveable", OFSaveable);
auto s_isVisibleInEditor = objectFlag("isVisibleInEditor", OFVisibleInEditor);
auto s_setIsVisibleRecursive = recursiveFlag("setIsVisibleRecursive", OFVisible);
auto s_setIsSaveableRecursive = recursiveFlag("setIsSaveableRecursive", OFSaveable);
// Here the console word and the flag differ: true sets OFRemoved on the object and everything
// below it, false clears it.
auto s_setIsDisabledRecursive = recursiveFlag("setIsDisabledRecursive", OFRemoved);

// ---- ObjectTemplate: the active template, of any class ----

IObjectTemplate* activeTemplate()
{
    return objectTemplateManager != nullptr ? objectTemplateManager->getActiveTemplate() : nullptr;
}

IObjectTemplate* createTemplate(const std::string& className, const std::string& name)
{
    return objectTemplateManager != nullptr ? objectTemplateManager->createTemplateByClassName(className, name)
                                            : nullptr;
}

std::string listTemplateClasses()
{
    // Without a manager the list stays empty and the command answers with empty text. Otherwise
    // each name gets a line of its own; the number paired with it is not printed.
    std::list<std::pair<uint32_t, std::string>> classes;
    if (objectTemplateManager != nullptr)
        objectTemplateManager->getTemplateClasses(classes);
    std::string text;
    for (const auto& entry : classes)
        text += entry.second + "\n";
    return text;
}

auto templateFlag(const char* name, uint32_t bit)
{
    return consoleInstanceProperty(
        methods(), name, &activeTemplate, [bit](IObjectTemplate& t) { return (t.getFlags() & bit) != 0; },
        [bit](IObjectTemplate& t, bool on) { t.setFlags(on ? bit : 0, on ? 0 : bit); });
}

ConsoleObjectScope s_objectTemplateScope("ObjectTemplate", c_fullAccess);
auto s_templateName = consoleInstanceReadOnlyProperty(methods(), "name", &activeTemplate,
                                                      [](IObjectTemplate& t) { return t.getName(); });
auto s_create = consoleCommand(methods(), "create", &createTemplate);
auto s_listTemplateClasses = consoleCommand(methods(), "listTemplateClasses", &listTemplateClasses);
auto s_saveInSeparateFile = templateFlag("saveInSeparateFile", OTFSaveInSeparateFile);
auto s_createNotInGrid = templateFlag("createNotInGrid", OTFCreateNotInGrid);
auto s_createInvisible = templateFlag("createInvisible", OTFCreateInvisible);
auto s_createVisibleInEditor = templateFlag("createVisibleInEditor", OTFCreateVisibleInEditor);
auto s_isNotSaveable = templateFlag("isNotSaveable", OTFIsNotSaveable);
auto s_templateHasBeenUsed = templateFlag("templateHasBeenUsed", OTFTemplateHasBeenUsed);
auto s_preCacheObject = templateFlag("preCacheObject", OTFPreCacheObject);
auto s_removeAtRestart = templateFlag("removeAtRestart", OTFRemoveAtRestart);

// ---- Player: the player manager and its active player ----

IPlayer* activePlayer() { return playerManager != nullptr ? playerManager->getActivePlayer() : nullptr; }

IPlayer* createPlayer(const std::string& className, const std::string& name)
{
    return playerManager != nullptr ? playerManager->createPlayerByClassName(className, name, -1) : nullptr;
}

void selectPlayer(IPlayer* player)
{
    if (playerManager != nullptr)
        playerManager->setActivePlayer(player);
}

std::string listPlayerClasses()
{
    PlayerClassList classes;
    if (playerManager != nullptr)
        playerManager->listPlayerClasses(classes);
    std::string text;
    for (const auto& entry : classes)
        text += entry.second + "\n";
    return text;
}

std::string listPlayers()
{
    std::string text;
    if (playerManager != nullptr)
        for (IPlayer* player : playerManager->getPlayers())
            text += player->getName() + "\n";
    return text;
}

// The name comes from a console line: it must stay below the working folder.
bool saveAllPlayers(const std::string& fileName)
{
    // Tested before the manager is touched, so a refused name never reaches saveAll. Whatever
    // refuseConsolePath returns becomes the command's result.
    if (!isConsoleSafePath(fileName))
        return refuseConsolePath("Player.saveAll", fileName, c_worldConsoleMethodsSource, __LINE__);
    return playerManager != nullptr && playerManager->saveAll(fileName);
}

auto playerFlag(const char* name, PlayerFlags pair)
{
    // A pair holds bits to set and bits to clear, and switching off applies it with the halves
    // exchanged. For a pair that sets A and clears B, on sets A and clears B, while off sets B and
    // clears A. The exchange depends on the order of the members in PlayerFlags.
    return consoleInstanceProperty(
        methods(), name, &activePlayer, [pair](IPlayer& p) { return p.testFlags(pair); },
        [pair](IPlayer& p, bool on) { p.setFlags(on ? pair : PlayerFlags{pair.clear, pair.set}); });
}

ConsoleObjectScope s_playerScope("Player", c_fullAccess);
auto s_playerCreate = consoleCommand(methods(), "create", &createPlayer);
// Bound to plain functions instead of to an instance, because it must be possible to select a
// player while none is active.
auto s_active = consoleProperty(methods(), "active", &activePlayer, &selectPlayer);
auto s_listPlayerClasses = consoleCommand(methods(), "listPlayerClasses", &listPlayerClasses);
auto s_list = consoleCommand(methods(), "list", &listPlayers);
// The default name is passed as an ordinary argument, so it goes through the same path check as a
// typed one.
auto s_saveAll =
    consoleCommand(methods(), "saveAll", &saveAllPlayers, consoleDefaults(std::string("level/players.con")));
auto s_isAi = playerFlag("isAi", c_playerIsAi);
auto s_isNetwork = playerFlag("isNetwork", c_playerIsNetwork);
auto s_playerName =
    consoleInstanceReadOnlyProperty(methods(), "name", &activePlayer, [](IPlayer& p) { return p.getName(); });
// The property has no place for an input id and passes -1. The setVehicleWithInputId command takes
// the id from the console and also hands back the result of setVehicle, which this setter drops.
auto s_vehicle = consoleInstanceProperty(
    methods(), "vehicle", &activePlayer, [](IPlayer& p) { return p.getVehicle(); },
    [](IPlayer& p, IObject* object) { p.setVehicle(object, -1); });
auto s_setVehicleWithInputId =
    consoleInstanceCommand(methods(), "setVehicleWithInputId", &activePlayer,
                           [](IPlayer& p, IObject* object, int inputId) { return p.setVehicle(object, inputId); });

// ---- Physics: the world's physics settings ----

IPhysicsSystem* activePhysicsSystem() { return physicsSystem; }

ConsoleObjectScope s_physicsScope("Physics", c_fullAccess);
auto s_gravity = consoleInstanceProperty(
    methods(), "gravity", &activePhysicsSystem, [](IPhysicsSystem& s) { return s.getGravity(); },
    [](IPhysicsSystem& s, float gravity) { s.setGravity(gravity); });
auto s_wind = consoleInstanceProperty(
    methods(), "wind", &activePhysicsSystem,
    [](IPhysicsSystem& s) {
        Vec3 wind;
        // The lambda's return type is deduced without a reference, so the caller gets a copy and
        // the local vector may go out of scope.
        return s.getWind(wind);
    },
    [](IPhysicsSystem& s, const Vec3& wind) { s.setWind(wind.x, wind.y, wind.z); });
auto s_airDensityZeroAtHeight = consoleInstanceProperty(
    methods(), "airDensityZeroAtHeight", &activePhysicsSystem,
    [](IPhysicsSystem& s) { return s.getAirDensityZeroAtHeight(); },
    [](IPhysicsSystem& s, float height) { s.setAirDensityZeroAtHeight(height); });
auto s_listProperties = consoleInstanceCommand(methods(), "listProperties", &activePhysicsSystem,
                                               [](IPhysicsSystem& s) {
                                                   std::string text;
                                                   // Returned by value, as for wind above, so nothing
                                                   // refers to the local text afterwards.
                                                   return s.listPhysicsProperties(text);
                                               });

// ---- ObjectGrid: the level's extent and the grid set up from it ----

// A box grown point by point; empty until the first point.
struct Extent {
    // The corners start inside out, so the first point replaces both: including (3, 5, 7) makes
    // min and max (3, 5, 7). This holds for coordinates between -100000 and 100000, the starting
    // values.
    Vec3 min{100000.0f, 100000.0f, 100000.0f};
    Vec3 max{-100000.0f, -100000.0f, -100000.0f};

    void include(const Vec3& p)
    {
        min = Vec3(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
        max = Vec3(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
    }
    // One inverted axis is enough to count as empty. A single point has min equal to max and is
    // not empty.
    bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    std::string text() const
    {
        std::string out;
        ConsoleType<Vec3>::format(out, min);
        out += ' ';
        ConsoleType<Vec3>::format(out, max);
        return out;
    }
};

Extent saveableObjectsExtent()
{
    // Objects count by their position alone, so their geometry may reach beyond the box. Without a
    // manager or a saveable object the extent is returned empty, which callers can test with
    // isEmpty.
    Extent extent;
    if (objectManager != nullptr)
        for (const auto& [id, object] : objectManager->getAllObjects())
            if (object->hasFlags(OFSaveable))
                extent.include(object->getAbsolutePosition());
    return extent;
}

IObject* findTrack() { return objectManager != nullptr ? objectManager->getObjectByName("track") : nullptr; }

// The box of the geometry that carries the track (its owner's), placed at
// the track; without one the track's position alone.
Extent trackExtent(IObject* track)
{
    Extent extent;
    const Vec3& position = track->getAbsolutePosition();
    geom::IGeometryInstance* geometry = findOwnerLodObject(track);
    const BoundingBox* box = geometry != nullptr ? geometry->getBoundingBox() : nullptr;
    // Reached without a geometry and also with one that has no box. The single point still counts
    // as an extent, so autoInitGrid can work from a track alone.
    if (box == nullptr) {
        extent.include(position);
        return extent;
    }
    // For a track at (100, 10, 50) and a box from (-20, 0, -20) to (20, 5, 20), the extent runs
    // from (80, 10, 30) to (120, 15, 70).
    extent.min = position + box->min;
    extent.max = position + box->max;
    return extent;
}

// With nothing saveable the text shows the inverted starting corners, min at 100000 and max at
// -100000.
std::string getMinMaxObject() { return saveableObjectsExtent().text(); }

std::string getMinMaxTrack()
{
    IObject* track = findTrack();
    // The answer is words instead of six numbers when there is no track, so a reader of the output
    // has to expect both.
    return track != nullptr ? trackExtent(track).text() : std::string("No Track");
}

std::string listObjectsOutsideMinMax(const Vec3& lo, const Vec3& hi)
{
    std::string text;
    if (objectManager == nullptr)
        return text;
    // Goes through every registered object, saveable or not, so it can list objects that
    // getMinMaxObject left out.
    for (const auto& [id, object] : objectManager->getAllObjects()) {
        const Vec3& p = object->getAbsolutePosition();
        // The comparisons are strict: an object exactly on lo or hi is inside, and being outside
        // on one axis is enough to be listed.
        if (p.x < lo.x || p.y < lo.y || p.z < lo.z || p.x > hi.x || p.y > hi.y || p.z > hi.z) {
            formatObject(text, object);
            text += "\n";
        }
    }
    return text;
}

void autoInitGrid(int n)
{
    Extent extent = saveableObjectsExtent();
    if (IObject* track = findTrack()) {
        Extent box = trackExtent(track);
        // Including two opposite corners is enough to make the extent cover the whole track box,
        // and it also works when no saveable object has given a point yet.
        extent.include(box.min);
        extent.include(box.max);
    }
    // Without a single point the extent is inside out: a grid set up from it
    // would be meaningless.
    if (objectManager == nullptr || extent.isEmpty()) {
        DebugMessage(DTWarning, c_worldConsoleMethodsSource, __LINE__)
            << "ObjectGrid.autoInit: no saveable object and no track, the grid is left as it is";
        return;
    }
    // Height is y, so the ground rectangle takes x and z, and the heights go separately. An extent
    // from (-50, 2, -80) to (120, 40, 60) gives the corners (-50, -80) and (120, 60) and the
    // heights 2, 40 and 540.
    objectManager->initGrid(Vec2(extent.min.x, extent.min.z), Vec2(extent.max.x, extent.max.z), n,
                            Vec3(extent.min.y, extent.max.y, extent.max.y + 500.0f));
}

ConsoleObjectScope s_objectGridScope("ObjectGrid", c_fullAccess);
auto s_getMinMaxObject = consoleCommand(methods(), "getMinMaxObject", &getMinMaxObject);
auto s_getMinMaxTrack = consoleCommand(methods(), "getMinMaxTrack", &getMinMaxTrack);
auto s_listObjectsOutsideMinMax = consoleCommand(methods(), "listObjectsOutsideMinMax", &listObjectsOutsideMinMax);
// Without an argument n is 5, handed on to initGrid unchanged.
auto s_autoInit = consoleCommand(methods(), "autoInit", &autoInitGrid, consoleDefaults(5));

} // namespace

} // namespace tovi::kov2
