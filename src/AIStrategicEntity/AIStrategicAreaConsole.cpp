// The commands of the console object AIStrategicArea: the vocabulary of a
// level's strategic areas file.
#include "AI/AIConsole.h"
#include "AI/AIConsoleMethods.h"
#include "AI/AIStreamOperators.h"
#include "AI/IAISettings.h"
#include "AIStrategicEntity/AIStrategicArea.h"
#include "AIStrategicEntity/StrategicAreasFile.h"
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathConsoleTypes.h"

namespace tovi::tw::AI {

namespace {

using namespace tovi::kov2;

// The source name given with the report in vehicleTypeOf; the category setter further down passes
// a name of its own.
constexpr const char* c_consoleSource = "AI\\AIConsole";
// The enumerator as a plain integer, so that the type flag rows can compare it with a converted
// type before they hand that number to the area.
constexpr int32_t c_unknownType = int32_t(ai::StrategicObjectType::Unknown);

// Looked up again on each call and never kept, so a row cannot hold on to a manager that has since
// been replaced. Callers must expect null.
AIStrategicObjectManager* manager() { return AIStrategicObjectManager::getInstance(); }

// The area that the area rows act on. Null has three causes that callers cannot tell apart: no
// manager, no active object, or an active object that is not an AIStrategicArea, for which the
// dynamic_cast gives null.
AIStrategicArea* activeArea()
{
    AIStrategicObjectManager* m = manager();
    return m != nullptr ? dynamic_cast<AIStrategicArea*>(m->getActiveArea()) : nullptr;
}

// The rows the AI console answers: they run while it exists.
AIStrategicObjectManager* consoleManager() { return AIConsole::getInstance() != nullptr ? manager() : nullptr; }

// The settings' number of a vehicle type; -1, reported, for an unknown name.
int32_t vehicleTypeOf(const std::string& name)
{
    // Missing settings give the same -1 as an unknown name, so the report below appears in that
    // case too. Callers need to test for -1 alone.
    const IAISettings* settings = IAISettings::getInstance();
    const int32_t id = settings != nullptr ? settings->getVehicleId(name) : -1;
    if (id == -1)
        DebugMessage(DTAssert, c_consoleSource, __LINE__, "vId != -1") << name << " is unknown.";
    return id;
}

// Each row below passes this list as its first argument, so all of them are registered under the
// one console object ACOStrategicArea.
ConsoleMethodList& areaMethods() { return aiConsoleMethods(ACOStrategicArea); }

// Name and access come from the same table entry that the method list is indexed by. Objects of
// one source file are initialised from top to bottom, so this scope is constructed before the rows
// that follow it.
ConsoleObjectScope s_areaScope(c_aiConsoleObjects[ACOStrategicArea].name, c_aiConsoleObjects[ACOStrategicArea].access);

// The rows come in two kinds. Those given &manager get the manager, whether or not an area is
// active; those given &activeArea get the area itself. The single default belongs to the category
// at the end of the argument list, so the name, both points and the temperature have to be written
// out.
auto s_create = consoleInstanceCommand(
    areaMethods(), "create", &manager,
    [](AIStrategicObjectManager& m, const std::string& name, Vec2 topLeft, Vec2 centre, float temperature,
       const std::string& category) { return m.create(name, topLeft, centre, temperature, category); },
    consoleDefaults(std::string()));
// Selects the area by name. Rows that use activeArea look it up when they run, so the order of
// lines in a level's file matters: an area has to be active before the lines that fill it in, and
// each later switch redirects the lines after it.
auto s_setActive = consoleInstanceCommand(areaMethods(), "setActive", &manager,
                                          [](AIStrategicObjectManager& m, const std::string& name) {
                                              return m.setActiveArea(name);
                                          });
auto s_getActive = consoleInstanceCommand(areaMethods(), "getActive", &manager,
                                          [](AIStrategicObjectManager& m) { return m.getActiveName(); });
// The manager gets just the neighbour's name; the other end of the link is not an argument of this
// row.
auto s_addNeighbour = consoleInstanceCommand(areaMethods(), "addNeighbour", &manager,
                                             [](AIStrategicObjectManager& m, const std::string& name) {
                                                 return m.addNeighbour(name);
                                             });
// Answers with one name per line, each followed by a line break, also the last. Being bound to the
// manager, the row can run without an active area and then answers with an empty text.
auto s_getNeighbours = consoleInstanceCommand(areaMethods(), "getNeighbours", &manager, [](AIStrategicObjectManager&) {
    std::string text;
    if (AIStrategicArea* area = activeArea())
        for (const AIStrategicArea* neighbour : area->getNeighbours())
            text += neighbour->getName() + "\n";
    return text;
});
// One switch on the manager, shared by all areas, while vehicleSearchRadius further down is a
// value of the single active area. The console name is spelled differently from the methods behind
// it, and scripts have to use the console spelling.
auto s_drawVehicleSearchRadi = consoleInstanceProperty(
    areaMethods(), "drawVehicleSearchRadi", &manager,
    [](AIStrategicObjectManager& m) { return m.getDrawVehicleSearchRadius(); },
    [](AIStrategicObjectManager& m, bool on) { m.setDrawVehicleSearchRadius(on); });
auto s_removeAllNeighbours = consoleInstanceCommand(areaMethods(), "removeAllNeighbours", &manager,
                                                    [](AIStrategicObjectManager& m) { m.removeAllNeighbours(); });
// The point is the centre of the area, not its corner; setTopLeftCorner below takes the corner.
auto s_setPosition = consoleInstanceCommand(areaMethods(), "setPosition", &activeArea,
                                            [](AIStrategicArea& a, Vec2 centre) { return a.setPositionCentre(centre); });
// Uses the manager's active object directly, without the cast in activeArea, so it answers for an
// active object of another type as well. The position is read for side 1, and a default Vec2 is
// the answer when nothing is active.
auto s_getPosition = consoleInstanceCommand(areaMethods(), "getPosition", &manager, [](AIStrategicObjectManager& m) {
    return m.getActiveArea() != nullptr ? m.getActiveArea()->getPosition(1) : Vec2();
});
auto s_setTopLeftCorner = consoleInstanceCommand(areaMethods(), "setTopLeftCorner", &activeArea,
                                                 [](AIStrategicArea& a, Vec2 corner) { return a.setTopLeftCorner(corner); });
auto s_getTopLeftCorner = consoleInstanceCommand(areaMethods(), "getTopLeftCorner", &activeArea,
                                                 [](AIStrategicArea& a) { return a.getTopLeftCorner(); });
auto s_list = consoleInstanceCommand(areaMethods(), "list", &manager, [](AIStrategicObjectManager& m) { return m.list(); });
// Goes through the manager and finds the area itself, so that a missing area has a defined answer,
// -1, instead of depending on how the binding treats a null instance.
auto s_addObjectTypeFlag = consoleInstanceCommand(areaMethods(), "addObjectTypeFlag", &manager,
                                                  [](AIStrategicObjectManager&, ai::StrategicObjectType type) {
                                                      AIStrategicArea* area = activeArea();
                                                      // The unknown type is turned away here, before its
                                                      // number can reach the area's flag code. The area
                                                      // test comes first in the same condition, so the
                                                      // call below always has an area.
                                                      if (area == nullptr || int32_t(type) == c_unknownType)
                                                          return -1;
                                                      return area->addObjectTypeFlag(int32_t(type));
                                                  });
// Hands over the whole mask in one number, where addObjectTypeFlag names a single type. The mask
// goes to the area as given, with no test for the unknown type; -1 is the answer without an active
// area.
auto s_setObjectTypeFlags = consoleInstanceCommand(areaMethods(), "setObjectTypeFlags", &manager,
                                                   [](AIStrategicObjectManager&, int mask) {
                                                       AIStrategicArea* area = activeArea();
                                                       return area != nullptr ? area->setObjectTypeFlags(mask) : -1;
                                                   });
// Shares the -1 for a missing area with the setter above.
auto s_getObjectTypeFlags = consoleInstanceCommand(areaMethods(), "getObjectTypeFlags", &manager,
                                                   [](AIStrategicObjectManager&) {
                                                       AIStrategicArea* area = activeArea();
                                                       return area != nullptr ? area->getObjectTypeFlags() : -1;
                                                   });
// The counterpart of addObjectTypeFlag, with the same two refusals: no active area or the unknown
// type gives -1 and leaves the flags alone.
auto s_removeObjectTypeFlag = consoleInstanceCommand(areaMethods(), "removeObjectTypeFlag", &manager,
                                                     [](AIStrategicObjectManager&, ai::StrategicObjectType type) {
                                                         AIStrategicArea* area = activeArea();
                                                         if (area == nullptr || int32_t(type) == c_unknownType)
                                                             return -1;
                                                         return area->removeObjectTypeFlag(int32_t(type));
                                                     });
// Sides are the numbers 1 and 2, which the debug text labels Axis and Allies. The answer repeats
// the status that was passed in; it is not read back from the area, so getStatus is the row to
// check the result with.
auto s_setStatus = consoleInstanceCommand(areaMethods(), "setStatus", &activeArea,
                                          [](AIStrategicArea& a, int side, ai::MapStatus status) {
                                              a.setStatus(side, status);
                                              return status;
                                          });
// The category is a number here. getCategoryFromName gives the number for a name, and
// getCategoryName goes the other way.
auto s_category = consoleInstanceProperty(
    areaMethods(), "category", &activeArea, [](AIStrategicArea& a) { return a.getCategory(); },
    [](AIStrategicArea& a, int category) {
        AIStrategicObjectManager* m = manager();
        // Valid numbers run from 0 to the count minus one. With three categories 0, 1 and 2 pass,
        // while 3 and -1 are reported and the area keeps the category it had. The null test stands
        // first because the count is read from the manager.
        if (m == nullptr || category < 0 || category >= m->getCategoryCount()) {
            DebugMessage(DTAssert, "AIStrategicEntity\\AIStrategicObjectManager", __LINE__,
                         "category >= 0 && category < m_categoryToNames.size()")
                << "Category " << category << " does not exist.";
            return;
        }
        a.setCategory(category);
    });
// Belongs to the active area, so the value has to be set again for each area that needs it.
auto s_vehicleSearchRadius = consoleInstanceProperty(
    areaMethods(), "vehicleSearchRadius", &activeArea, [](AIStrategicArea& a) { return a.getVehicleSearchRadius(); },
    [](AIStrategicArea& a, float radius) { a.setVehicleSearchRadius(radius); });
// Kept per side: a level that wants the same answer for both sides needs two lines, one with side
// 1 and one with side 2.
auto s_setTakeable = consoleInstanceCommand(areaMethods(), "setTakeable", &activeArea,
                                            [](AIStrategicArea& a, int side, bool on) { a.setTakeable(side, on); });
auto s_isTakeable = consoleInstanceCommand(areaMethods(), "isTakeable", &activeArea,
                                           [](AIStrategicArea& a, int side) { return a.isTakeable(side); });
// Without an active area this does nothing and gives no sign of it, unlike the add and remove
// rows, which answer -1.
auto s_removeAllObjectTypeFlags = consoleInstanceCommand(areaMethods(), "removeAllObjectTypeFlags", &manager,
                                                         [](AIStrategicObjectManager&) {
                                                             if (AIStrategicArea* area = activeArea())
                                                                 area->removeAllObjectTypeFlags();
                                                         });
// The manager writes the list into the text passed by reference, and the row returns that text. No
// area is involved, so this works before the first setActive.
auto s_getObjectTypeFlagMapping = consoleInstanceCommand(areaMethods(), "getObjectTypeFlagMapping", &manager,
                                                         [](AIStrategicObjectManager& m) {
                                                             std::string text;
                                                             m.listObjectTypes(text);
                                                             return text;
                                                         });
// The basic temperature takes no side, while getTemperature below asks for one.
auto s_getBasicTemperature = consoleInstanceCommand(areaMethods(), "getBasicTemperature", &activeArea,
                                                    [](AIStrategicArea& a) { return a.getBasicTemperature(); });
auto s_setBasicTemperature = consoleInstanceCommand(areaMethods(), "setBasicTemperature", &activeArea,
                                                    [](AIStrategicArea& a, float value) { a.setBasicTemperature(value); });
// Bound to consoleManager, so it needs the AI console as well as a manager. The manager argument
// itself goes unused: saveStrategicAreas takes no arguments, and its result becomes the answer of
// the row.
auto s_saveAll = consoleInstanceCommand(areaMethods(), "saveAll", &consoleManager,
                                        [](AIStrategicObjectManager&) { return saveStrategicAreas(); });
// The vehicle is passed on as a name. Unlike the unit rows below, this one does not translate it
// through vehicleTypeOf, so any check of the name is up to the manager.
auto s_setOrderPosition = consoleInstanceCommand(areaMethods(), "setOrderPosition", &manager,
                                                 [](AIStrategicObjectManager& m, const std::string& vehicle, Vec2 pos) {
                                                     return m.setOrderPosition(vehicle, pos);
                                                 });
auto s_listOrderPositions = consoleInstanceCommand(areaMethods(), "listOrderPositions", &manager,
                                                   [](AIStrategicObjectManager& m) { return m.listOrderPositions(); });
// Takes one number for the owner, in contrast to setStatus, which sets the view of one side at a
// time.
auto s_setSide = consoleInstanceCommand(areaMethods(), "setSide", &activeArea,
                                        [](AIStrategicArea& a, int side) { a.setSide(side); });
auto s_getSide = consoleInstanceCommand(areaMethods(), "getSide", &activeArea,
                                        [](AIStrategicArea& a) { return a.getSide(); });
// Switches debugging on the manager, not on one area, and answers with the value it was given.
auto s_enableDebug = consoleInstanceCommand(areaMethods(), "enableDebug", &manager,
                                            [](AIStrategicObjectManager& m, bool on) {
                                                m.setDebugEnabled(on);
                                                return on;
                                            });
// The unit rows turn a vehicle name into the settings' type number before the area sees it. They
// are bound to consoleManager, so they depend on the AI console being there, and find the area on
// their own.
auto s_addAllowedUnit = consoleInstanceCommand(areaMethods(), "addAllowedUnit", &consoleManager,
                                               [](AIStrategicObjectManager&, const std::string& vehicle) {
                                                   // The name is looked up before the area, so a
                                                   // misspelt vehicle is reported even when no area is
                                                   // active.
                                                   const int32_t type = vehicleTypeOf(vehicle);
                                                   // Both the area and the type must be valid. After a
                                                   // failed lookup the area is left as it was, and -1
                                                   // is never passed on as a type number.
                                                   if (AIStrategicArea* area = activeArea(); area != nullptr && type != -1)
                                                       area->addAllowedVehicleType(type);
                                               });
// Same steps as addAllowedUnit, but the type goes to the area's expelled units.
auto s_addExpelledUnit = consoleInstanceCommand(areaMethods(), "addExpelledUnit", &consoleManager,
                                                [](AIStrategicObjectManager&, const std::string& vehicle) {
                                                    const int32_t type = vehicleTypeOf(vehicle);
                                                    if (AIStrategicArea* area = activeArea(); area != nullptr && type != -1)
                                                        area->addExpelledUnit(type);
                                                });
// A group goes to the area by name, without vehicleTypeOf, because that lookup knows vehicle types
// and not groups.
auto s_addAllowedVehicleGroup = consoleInstanceCommand(areaMethods(), "addAllowedVehicleGroup", &activeArea,
                                                       [](AIStrategicArea& a, const std::string& group) {
                                                           a.addAllowedVehicleGroupByName(group);
                                                       });
// Follows the pattern of the two unit rows above: an unknown vehicle is reported and skipped.
auto s_addLandingZoneUnit = consoleInstanceCommand(areaMethods(), "addLandingZoneUnit", &consoleManager,
                                                   [](AIStrategicObjectManager&, const std::string& vehicle) {
                                                       const int32_t type = vehicleTypeOf(vehicle);
                                                       if (AIStrategicArea* area = activeArea(); area != nullptr && type != -1)
                                                           area->addLandingZoneUnit(type);
                                                   });
// Names the zone to attach to the active area; the zones an area holds are the ones its debug
// shapes mark with circles.
auto s_attachLandingZone = consoleInstanceCommand(areaMethods(), "attachLandingZone", &activeArea,
                                                  [](AIStrategicArea& a, const std::string& zone) {
                                                      a.attachLandingZone(zone);
                                                  });
auto s_listLandingZones = consoleInstanceCommand(areaMethods(), "listLandingZones", &activeArea,
                                                 [](AIStrategicArea& a) { return a.listLandingZones(); });
// From here to getNumberOfAssignedUnits the rows just read the active area for one side, 1 or 2,
// and change no setting.
auto s_getTemperature = consoleInstanceCommand(areaMethods(), "getTemperature", &activeArea,
                                               [](AIStrategicArea& a, int side) { return a.getTemperature(side); });
auto s_getStatus = consoleInstanceCommand(areaMethods(), "getStatus", &activeArea,
                                          [](AIStrategicArea& a, int side) { return a.getStatus(side); });
auto s_getNumberOfPresentUnits = consoleInstanceCommand(areaMethods(), "getNumberOfPresentUnits", &activeArea,
                                                        [](AIStrategicArea& a, int side) {
                                                            return a.getNumberOfPresentUnits(side);
                                                        });
// Attackers and defenders are counted separately, so a total for one side needs this row and the
// next.
auto s_getNumberOfAvailableAttackers = consoleInstanceCommand(areaMethods(), "getNumberOfAvailableAttackers",
                                                              &activeArea, [](AIStrategicArea& a, int side) {
                                                                  return a.getNumberOfAvailableAttackers(side);
                                                              });
auto s_getNumberOfAvailableDefenders = consoleInstanceCommand(areaMethods(), "getNumberOfAvailableDefenders",
                                                              &activeArea, [](AIStrategicArea& a, int side) {
                                                                  return a.getNumberOfAvailableDefenders(side);
                                                              });
// Assigned units are counted apart from present ones; the debug text prints both numbers next to
// each other.
auto s_getNumberOfAssignedUnits = consoleInstanceCommand(areaMethods(), "getNumberOfAssignedUnits", &activeArea,
                                                         [](AIStrategicArea& a, int side) {
                                                             return a.getNumberOfAssignedUnits(side);
                                                         });
// Works on the manager's list of categories, so no area needs to be active for this row or the two
// after it.
auto s_getCategoryName = consoleInstanceCommand(areaMethods(), "getCategoryName", &manager,
                                                [](AIStrategicObjectManager& m, int category) {
                                                    return m.getCategoryName(category);
                                                });
auto s_getCategoryFromName = consoleInstanceCommand(areaMethods(), "getCategoryFromName", &manager,
                                                    [](AIStrategicObjectManager& m, const std::string& name) {
                                                        return m.getCategoryFromName(name);
                                                    });
// The category property refuses numbers that are not below the manager's count, so a category has
// to exist before a line gives it to an area.
auto s_createNewCategory = consoleInstanceCommand(areaMethods(), "createNewCategory", &manager,
                                                  [](AIStrategicObjectManager& m, const std::string& name) {
                                                      m.createNewCategory(name);
                                                  });
// A switch of the active area alone; other areas keep their own setting.
auto s_showNeighbours = consoleInstanceProperty(
    areaMethods(), "showNeighbours", &activeArea, [](AIStrategicArea& a) { return a.getShowNeighbours(); },
    [](AIStrategicArea& a, bool on) { a.setShowNeighbours(on); });
// Names its area in the last argument, after the objective and the value, so the active area plays
// no part and the line may stand anywhere after the objects it names.
auto s_setAreaObjectiveRelation = consoleInstanceCommand(
    areaMethods(), "setAreaObjectiveRelation", &manager,
    [](AIStrategicObjectManager& m, const std::string& objective, float value, const std::string& area) {
        m.setAreaObjectiveRelation(objective, value, area);
    });

} // namespace

} // namespace tovi::tw::AI
