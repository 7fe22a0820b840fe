/*
 * Turns a fixed table of names into entry objects for the plan interpreter. A static object
 * registers two factory functions at program start, one for the interpreter and one for the entry
 * table. When the second is called, it walks the names in order and makeEntry picks a class for
 * each by its exact text. Several names share a statement type, while the interpreter holds one
 * entry per type and detail level, so such entries are alternatives for a cell.
 */
#include "AIPlanInterpreter/BAPEntries.h"

#include <iterator>

#include "AIBotActionPlan/BotScript.h"
#include "AIPlanInterpreter/BAPInterpreter.h"
#include "AIPlanInterpreter/EntryBoat.h"
#include "AIPlanInterpreter/EntryCar.h"
#include "AIPlanInterpreter/EntryInfantery.h"
#include "AIPlanInterpreter/EntryPlane.h"
#include "AIPlanInterpreter/EntryTank.h"
#include "AIPlanInterpreter/EntryInfoWrapper.h"
#include "AIPlanInterpreter/EntryMouseTurret.h"
#include "AIPlanInterpreter/EntryReducedDetail.h"
#include "AIPlanInterpreter/EntryTrigger.h"
#include "AIPlanInterpreter/EntryTurret.h"
#include "AIUtils/InstallAtStart.h"

namespace tovi::tw {

namespace {

struct EntryName {
    const char* name;
    ai::BAPStatementType type;
};

constexpr EntryName c_entries[] = {
    {"TankMoveTo", ai::BAPSTMoveTo},
    {"TankMoveToObject", ai::BAPSTMoveToObject},
    {"TankMoveToDirection", ai::BAPSTMoveToDirection},
    {"TankResetControls", ai::BAPSTResetControls},
    {"TankTurnTo", ai::BAPSTTurn},
    {"CarMoveTo", ai::BAPSTMoveTo},
    {"CarMoveToDirection", ai::BAPSTMoveToDirection},
    {"CarMoveToObject", ai::BAPSTMoveToObject},
    {"CarResetControls", ai::BAPSTResetControls},
    {"PlaneMoveTo", ai::BAPSTMoveTo},
    {"PlaneMoveToDirection", ai::BAPSTMoveToDirection},
    {"PlaneMoveToObject", ai::BAPSTMoveToObject},
    {"PlaneAimAt", ai::BAPSTAimAt},
    {"PlaneResetControls", ai::BAPSTResetControls},
    {"PlaneRoll", ai::BAPSTResetControls},
    {"BoatMoveTo", ai::BAPSTMoveTo},
    {"BoatMoveToObject", ai::BAPSTMoveToObject},
    {"BoatMoveToDirection", ai::BAPSTMoveToDirection},
    {"BoatResetControls", ai::BAPSTResetControls},
    {"InfanteryMoveTo", ai::BAPSTMoveTo},
    {"InfanteryMoveToObject", ai::BAPSTMoveToObject},
    {"InfanteryMoveToDirection", ai::BAPSTMoveToDirection},
    {"InfanteryResetControls", ai::BAPSTResetControls},
    {"Trigger", ai::BAPSTTrigger},
    {"TriggerContinously", ai::BAPSTTriggerContinously},
    {"KeyTurretAimAt", ai::BAPSTAimAt},
    {"MouseTurretAimAt", ai::BAPSTAimAt},
    {"MouseTurretLookAt", ai::BAPSTLookAt},
    {"Sense", ai::BAPSTSense},
    {"SoldierPose", ai::BAPSTSoldierPose},
    {"MoveToLight", ai::BAPSTMoveTo},
    {"MoveToLightSoldier", ai::BAPSTMoveTo},
    {"MoveToMedium", ai::BAPSTMoveTo},
    {"MoveToMediumBoat", ai::BAPSTMoveTo},
    {"MoveToMediumSoldier", ai::BAPSTMoveTo},
    {"MoveToObjectMedium", ai::BAPSTMoveToObject},
    {"MoveToObjectMediumBoat", ai::BAPSTMoveToObject},
    {"MoveToObjectMediumSoldier", ai::BAPSTMoveToObject},
    {"InfoWrapper", ai::BAPSTInfoWrapper},
};

// Linking the interpreter makes the AI settings and console use it.
const AI::InstallAtStart s_installFactories([] {
    // Both calls pass function addresses, so this code builds no entry during static
    // initialization, when objects of other source files may not be constructed yet.
    AI::setPlanInterpreterFactory(&BAPInterpreter::create);
    AI::setInterpreterEntryFactory(&AI::makeInterpreterEntries);
});

std::unique_ptr<BAPEntry> makeEntry(const EntryName& entry)
{
    // A std::string makes the comparisons below test the text; comparing the bare pointers would
    // test addresses.
    const std::string name = entry.name;
    if (name == "InfanteryMoveTo")
        return std::make_unique<EntryInfanteryMoveTo>();
    if (name == "InfanteryMoveToObject")
        return std::make_unique<EntryInfanteryMoveToObject>();
    if (name == "InfanteryMoveToDirection")
        return std::make_unique<EntryInfanteryMoveToDirection>();
    if (name == "InfanteryResetControls")
        return std::make_unique<EntryInfanteryResetControls>();
    if (name == "SoldierPose")
        return std::make_unique<EntrySoldierPose>();
    if (name == "TankMoveTo")
        return std::make_unique<EntryTankMoveTo>();
    if (name == "TankMoveToObject")
        return std::make_unique<EntryTankMoveToObject>();
    if (name == "TankMoveToDirection")
        return std::make_unique<EntryTankMoveToDirection>();
    if (name == "TankTurnTo")
        return std::make_unique<EntryTankTurnTo>();
    if (name == "TankResetControls")
        return std::make_unique<EntryTankResetControls>();
    if (name == "CarMoveTo")
        return std::make_unique<EntryCarMoveTo>();
    if (name == "CarMoveToObject")
        return std::make_unique<EntryCarMoveToObject>();
    if (name == "CarMoveToDirection")
        return std::make_unique<EntryCarMoveToDirection>();
    if (name == "CarResetControls")
        return std::make_unique<EntryCarResetControls>();
    if (name == "PlaneMoveTo")
        return std::make_unique<EntryPlaneMoveTo>();
    if (name == "PlaneMoveToObject")
        return std::make_unique<EntryPlaneMoveToObject>();
    if (name == "PlaneMoveToDirection")
        return std::make_unique<EntryPlaneMoveToDirection>();
    if (name == "PlaneAimAt")
        return std::make_unique<EntryPlaneAimAt>();
    // Two names, one class: each name still gets its own object, so the table holds two separate
    // entries for BAPSTResetControls here.
    if (name == "PlaneResetControls" || name == "PlaneRoll")
        return std::make_unique<EntryPlaneResetControls>();
    if (name == "BoatMoveTo")
        return std::make_unique<EntryBoatMoveTo>();
    if (name == "BoatMoveToObject")
        return std::make_unique<EntryBoatMoveToObject>();
    if (name == "BoatMoveToDirection")
        return std::make_unique<EntryBoatMoveToDirection>();
    if (name == "BoatResetControls")
        return std::make_unique<EntryBoatResetControls>();
    // Equality rather than a prefix test keeps this from also catching "TriggerContinously", so
    // the branches may stand in any order.
    if (name == "Trigger")
        return std::make_unique<EntryTrigger>();
    if (name == "TriggerContinously")
        return std::make_unique<EntryTriggerContinously>();
    if (name == "MouseTurretAimAt")
        return std::make_unique<EntryMouseTurretAimAt>();
    if (name == "MouseTurretLookAt")
        return std::make_unique<EntryMouseTurretLookAt>();
    if (name == "KeyTurretAimAt")
        return std::make_unique<EntryKeyTurretAimAt>();
    if (name == "Sense")
        return std::make_unique<EntrySense>();
    if (name == "InfoWrapper")
        return std::make_unique<EntryInfoWrapper>();
    // The MoveToLight and MoveToMedium names carry BAPSTMoveTo like "TankMoveTo", so in one
    // interpreter they compete with it for the same row and must be added at different levels.
    if (name == "MoveToLight")
        return std::make_unique<EntryMoveToLight>();
    if (name == "MoveToLightSoldier")
        return std::make_unique<EntryMoveToLightSoldier>();
    if (name == "MoveToMedium")
        return std::make_unique<EntryMoveToMedium>();
    if (name == "MoveToMediumBoat")
        return std::make_unique<EntryMoveToMediumBoat>();
    if (name == "MoveToMediumSoldier")
        return std::make_unique<EntryMoveToMediumSoldier>();
    if (name == "MoveToObjectMedium")
        return std::make_unique<EntryMoveToObjectMedium>();
    if (name == "MoveToObjectMediumBoat")
        return std::make_unique<EntryMoveToObjectMediumBoat>();
    if (name == "MoveToObjectMediumSoldier")
        return std::make_unique<EntryMoveToObjectMediumSoldier>();
    return std::make_unique<BAPStandInEntry>(entry.type);
}

} // namespace

// Passes the flags and the answer through unchanged and does not compare the statement's type with
// its own. The statement must not be null; BAPInterpreter::interpret rejects null before it calls
// an entry.
bool BAPStandInEntry::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    return statement->execute(bot, success, finished);
}

namespace AI {

// Each call builds a complete new set. BAPInterpreter::addEntry stores the plain pointer it is
// given, so the entries must outlive their use by an interpreter or be removed from it first.
InterpreterEntryTable makeInterpreterEntries()
{
    InterpreterEntryTable table;
    table.reserve(std::size(c_entries));
    for (const EntryName& entry : c_entries)
        table.emplace_back(entry.name, makeEntry(entry));
    return table;
}

} // namespace AI

} // namespace tovi::tw
