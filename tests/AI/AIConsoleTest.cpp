// The AI's console frame: the console objects in order with their access
// levels, commands that vanish with their targets, AI.kill and AI.reset, and
// the rows bound so far (settings, curves, templates, weapons and kits).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AI/AIConsoleMethods.h"
#include "AI/AITemplateManagers.h"
#include "AI/IAISettings.h"
#include "AI/BotBehaviourManager.h"
#include "AI/BotMoralAdmin.h"
#include "AITestSupport.h"
#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using namespace halvo::test;

namespace {

// Keeps the list's own order, so the comparisons below check the order of the commands as well as
// their names.
std::vector<std::string> names(AI::AIConsoleObject object)
{
    std::vector<std::string> list;
    for (ConsoleMethod* method : AI::aiConsoleMethods(object).methods())
        list.push_back(method->getName());
    return list;
}

class AIConsoleTest : public AIConsoleTestBase {};

TEST_F(AIConsoleTest, TheObjectsRegisterInOrderWithTheirAccessLevels)
{
    const std::vector<ConsoleMethod*>& registered = ConsoleMethodRegistry::instance().getMethodList();
    size_t previous = 0;
    for (int object = 0; object < AI::ACOCount; ++object) {
        const AI::AIConsoleObjectInfo& info = AI::c_aiConsoleObjects[object];
        for (ConsoleMethod* method : AI::aiConsoleMethods(AI::AIConsoleObject(object)).methods()) {
            EXPECT_EQ(compareNoCase(method->getObjectName(), info.name), 0) << method->getName();
            EXPECT_EQ(method->getAccess(), info.access) << method->getName();
            // std::find gives the end when the method is absent, which makes the position equal to
            // the size. The ASSERT below then stops the test before that false position can go
            // into previous.
            size_t at = size_t(std::find(registered.begin(), registered.end(), method) - registered.begin());
            ASSERT_LT(at, registered.size()) << method->getName();
            // previous carries over from one object to the next, so a whole object registered too
            // early fails too, not just a method out of place within its object. Equality lets the
            // very first method sit at position 0.
            EXPECT_GE(at, previous) << method->getName();
            previous = at;
        }
    }
    // The loop compares the methods with the table; this line pins the table itself, since a
    // changed entry that the methods follow would pass the loop unnoticed.
    EXPECT_EQ(AI::c_aiConsoleObjects[AI::ACOCheats].access, c_endUserAccess);
    // The whole list is spelled out, so a command that is added, dropped or moved fails here and
    // has to be entered at its place in the registration order.
    EXPECT_EQ(names(AI::ACOAI),
              (std::vector<std::string>{
                  "init", "reset", "kill", "aiSystemQuotient", "setAISystemComponentsQuotient",
                  "getBotManagerQuotient", "getSAIQuotient", "saiMapXDimension", "saiMapYDimension", "botStatisticUpdateSpeed", "getBotCount",
                  "getNumberOfActiveBots", "getNumberOfDeactivedBots", "addBot", "addUnspawnedBot", "deactivateBot", "updateBot", "killBotId", "killBotName",
                  "killAllBots", "botGiveOrder", "botSetWaypoints_Patrol", "botSetWaypoints_Patrol3d", "botMoveTo",
                  "botFlyTo", "createSAI", "saiEnable", "addSAIStrategy", "renderSide", "snoopBot",
                  "validateDataStructuresEnabled", "showBotUrgencies", "showBotSpawnCoord", "showStrategies",
                  "showSAIStats", "showBotStats", "showBotSense", "showStrategicAreas", "showAll", "showStrategic",
                  "showBot", "getRendCameraPosition", "getRendCameraRotation", "attachCamera", "attachCameraCycle",
                  "numAStarResources", "getNSearchMaps", "getNSearchTypes", "getNVehicles",
                  "checkStrategicPositionForAll", "aiMeshRendering", "mapLandscapeRendering", "mapFloodingRendering",
                  "mapObjectsRendering", "mapTriRemovalRendering", "mapObjectLocalRendering", "setSearchMapMaxSlope",
                  "getSearchMapMaxSlope", "setWaterDepth", "getWaterDepth", "setWaterCutOffDepth",
                  "getWaterCutOffDepth", "setBrush", "getBrush", "compileAIMeshes", "pathfindingDebugLevel",
                  "getVehicleName", "getVehicleLocalMapName", "getVehicleStrategicMapName", "addSearchType",
                  "addSearchMap", "clearMaps", "createAllMaps", "createAllSearchMaps", "createAllSearchTypes",
                  "createMaps", "createSearchMaps", "createSearchTypes", "validateMaps", "loadMaps", "loadSearchMaps",
                  "loadSearchTypes", "setSmoothing", "getSmoothing", "setSmoothingLevel", "getSmoothingLevel",
                  "setLocalLevelCost", "setMapSpawnPoints", "getAllBots", "getBotPosition", "getBotGoalPosition",
                  "getBotSide", "getBotVitals", "getBotVehicle", "getBotKit", "getBotBehaviourList",
                  "getBehaviourInfo", "getActiveBehaviour", "getStrategyHeat", "listSAIStrategies",
                  "getActiveStrategy", "addPlacement", "spawnBot"}));
    EXPECT_EQ(names(AI::ACOTemplate),
              (std::vector<std::string>{"create", "active", "types", "degeneration", "allowedTimeDiff", "basicTemp",
                                        "commonKnowledge", "secondary", "addType", "addPlugIn"}));
    EXPECT_EQ(names(AI::ACOTemplatePlugIn),
              (std::vector<std::string>{
                  "create", "active", "coverValue", "transparency", "vehicleNumber", "maxSpeed", "lodHeight",
                  "turnRadius", "coverSearchRadius", "avoidCollisionLookAhead", "isTurnable", "setSoundSphereRadius",
                  "setHearingProbability", "getStrType", "setStrType", "setIsAntiAircraft", "equipmentType",
                  "setBattleStrength", "setStrategicStrength", "selectKey", "setUseNoPathfindingToGetToObject",
                  "setHasExposedSoldier", "setAlwaysTargetSoldier", "driveControls", "aimControls", "lookControls",
                  "throttleSensitivity", "pitchSensitivity", "rollSensitivity", "yawSensitivity", "throttleLookAhead",
                  "pitchLookAhead", "rollLookAhead", "yawLookAhead", "throttleScale", "pitchScale", "rollScale",
                  "yawScale", "lookVerticalSensitivity", "lookHorizontalSensitivity", "lookVerticalLookAhead",
                  "lookHorizontalLookAhead", "lookVerticalScale", "lookHorizontalScale", "maxSpeedBumpinessFallOff",
                  "driveThrottleControl", "driveTurnControl", "aimVerticalControl", "aimHorizontalControl",
                  "lookVerticalControl", "lookHorizontalControl", "setCameraRelativeMinRotationDeg",
                  "setCameraRelativeMaxRotationDeg", "maxClimbAngle", "maxRollAngle", "driveRollControl",
                  "drivePitchControl", "aimThrottleControl", "aimRollControl"}));
    EXPECT_EQ(names(AI::ACORadio), (std::vector<std::string>{"subscribeToMessage"}));
    EXPECT_EQ(names(AI::ACOCheats), (std::vector<std::string>{"code"}));
    EXPECT_EQ(names(AI::ACOBotManager),
              (std::vector<std::string>{
                  "setLodLevelTicks", "setLodLevelPriority", "setPlannedDecisionMakingThreshold",
                  "setUnplannedDecisionMakingThreshold", "setDecisionMakingInterleave", "setSensingQuotient",
                  "setSystemQuotient", "getLodLevelFullTicks", "getLodLevelMediumTicks", "getLodLevelLightTicks",
                  "getLodLevelFullPriority", "getLodLevelMediumPriority", "getLodLevelLightPriority",
                  "getPlannedDecisionMakingThresholdFull", "getPlannedDecisionMakingThresholdMedium",
                  "getPlannedDecisionMakingThresholdLight", "getUnplannedDecisionMakingThresholdFull",
                  "getUnplannedDecisionMakingThresholdMedium", "getUnplannedDecisionMakingThresholdLight",
                  "getPlannedDecisionMakingInterleave", "getUnplannedDecisionMakingInterleave", "getSensingQuotient",
                  "getMemoryUpdateQuotient", "getSystemDecisionMakingQuotient", "getSystemPathfindingQuotient",
                  "getSystemSensingQuotient", "enableBotScriptDebugger"}));
    EXPECT_EQ(names(AI::ACOObject), (std::vector<std::string>{"aiSide"}));
    EXPECT_EQ(names(AI::ACOWeaponTemplate),
              (std::vector<std::string>{"create", "active", "burst", "deviation", "deviationCorrectionTime", "indirect",
                                        "healing", "useAimerOnly", "drag", "minRange", "maxRange", "weaponActivate",
                                        "weaponFire", "isThrown", "soundSphereRadius", "exitVelocity", "getStrength",
                                        "setStrength"}));
    EXPECT_EQ(names(AI::ACOKitTemplate),
              (std::vector<std::string>{"create", "active", "getStrategicStrength", "setStrategicStrength",
                                        "getBattleStrength", "setBattleStrength", "getType", "allowedAllied",
                                        "allowedAxis"}));
    EXPECT_EQ(names(AI::ACOSettings),
              (std::vector<std::string>{
                  "setNVehiclesTypes", "setMaxNBots", "setNBehaviours", "setWorldMapSize", "setViewDistance",
                  "setStatsViewDistance", "setInformationGridDimension", "getInformationGridDimension",
                  "getViewDistance", "getStatsViewDistance", "setVehicleBehaviour", "setVehicleDefaultBehaviour",
                  "setBasicBotWeights", "setVehicle", "setBehaviour", "getVehicle", "getBehaviour",
                  "createBehaviourModifiers", "activeBehaviourModifiers", "setBehaviourModifier",
                  "getBehaviourModifier", "listBehaviourModifiers", "showAISettings", "createUCConstant",
                  "createUCLinear", "createUCXInverse", "createLODManager", "lodEnable", "setBasicLODDistance",
                  "setNSides", "getNSides", "setBotSkill", "getBotSkill",
                  "getNumberOfVehicleGroups", "getVehicleGroup", "getVehicleGroupName", "createVehicleGroup",
                  "addVehicleToVehicleGroup", "getSAIUpdateFrequency", "setSAIUpdateFrequency",
                  "setStandardPersonality", "setStandardMoralAdmin", "setRespawnAllowed", "isRespawnAllowed",
                  "addInterpreterEntry", "removeInterpreterEntry", "activateDefaultInterpreter"}));
}

TEST_F(AIConsoleTest, SettingsDefaultsOnTheConsole)
{
    // Read before the test sets anything, so these are the starting values. The console answers in
    // text, so 0.75 is compared as printed and a true flag reads as 1.
    const std::pair<const char*, const char*> reads[] = {
        {"aiSettings.getViewDistance", "600"},        {"aiSettings.getStatsViewDistance", "512"},
        {"aiSettings.getBotSkill", "0.75"},           {"aiSettings.getSAIUpdateFrequency", "35"},
        {"aiSettings.getInformationGridDimension", "32"}, {"aiSettings.getNSides", "0"},
        {"aiSettings.isRespawnAllowed", "1"},         {"aiSettings.getNumberOfVehicleGroups", "0"},
    };
    for (const auto& [line, expected] : reads)
        EXPECT_EQ(runAI(line), expected) << line;
}

TEST_F(AIConsoleTest, VehiclesGroupsAndCurvesThroughTheConsole)
{
    MessageCapture capture;
    // The number of vehicle types has to be set before vehicles can be named; vehicle 1 is then
    // the second of the two.
    EXPECT_EQ(runAI("aiSettings.setNVehiclesTypes 2"), "");
    runAI("aiSettings.setVehicle 1 Car");
    EXPECT_EQ(runAI("aiSettings.getVehicle 1"), "Car");
    runAI("aiSettings.createVehicleGroup Ground");
    runAI("aiSettings.createVehicleGroup Air");
    // Groups are numbered in the order they are made: Ground is 0 and Air is 1. Vehicle 1 goes
    // into Air, so asking for its group gives 1, while group 0 still has the name Ground.
    runAI("aiSettings.addVehicleToVehicleGroup 1 Air");
    EXPECT_EQ(runAI("aiSettings.getVehicleGroup 1"), "1");
    EXPECT_EQ(runAI("aiSettings.getVehicleGroupName 0"), "Ground");
    runAI("aiSettings.setWorldMapSize 512 256");
    EXPECT_FLOAT_EQ(IAISettings::getInstance()->getWorldMapSizeZ(), 256.0f);
    runAI("aiSettings.setBotSkill 0.5");
    runAI("aiSettings.setRespawnAllowed 0");
    EXPECT_EQ(runAI("aiSettings.getBotSkill"), "0.5");
    EXPECT_EQ(runAI("aiSettings.isRespawnAllowed"), "0");
    EXPECT_EQ(runAI("aiSettings.createUCLinear fade -0.1 1"), "");
    EXPECT_EQ(runAI("aiSettings.createUCXInverse slow 1 1 1 0"), "");
    ASSERT_NE(BotBehaviourManager::getInstance()->getCurve("fade"), nullptr);
    // The curve's arguments are slope and offset: -0.1 * 5 + 1 = 0.5.
    EXPECT_FLOAT_EQ(BotBehaviourManager::getInstance()->getCurve("fade")->evaluate(5.0f), 0.5f);
    EXPECT_TRUE(capture.texts(DTAssert).empty());
    runAI("aiSettings.setMaxNBots 300");
    // A count of 300 is refused, and the setting keeps the -1 that stands for a count not set.
    EXPECT_EQ(IAISettings::getInstance()->getMaxBotCount(), -1);
}

TEST_F(AIConsoleTest, KillRemovesTheTargetsAndResetMakesThemAnew)
{
    AIGame game;
    EXPECT_EQ(runAI("AI.kill"), "AI shut down.");
    // A second kill gives the same answer with nothing left to shut down, so the command doesn't
    // depend on the objects it removes. The other spelling shows that case doesn't matter in
    // object and method names.
    EXPECT_EQ(runAI("ai.KILL"), "AI shut down.");
    EXPECT_EQ(IAISettings::getInstance(), nullptr);
    EXPECT_EQ(AITemplateManager::getInstance(), nullptr);
    // These lines cover the settings and the four kinds of template object. A command whose target
    // is gone is answered as if it had never been bound, not with an error of its own.
    for (const char* line : {"aiSettings.getViewDistance", "aiSettings.setMaxNBots 4", "AITemplate.create X",
                             "weaponTemplate.create X", "kitTemplate.create X Medic", "AITemplatePlugIn.create Cover X"}) {
        LineOutcome outcome;
        EXPECT_EQ(runAI(line, &outcome), "Unknown object or method!") << line;
        EXPECT_EQ(outcome, LOError) << line;
    }
    // The AI console's destruction clears the game's AI-level flag, and so does reset.
    EXPECT_FALSE(game.aiLevel);
    // Set by hand, because the kill has already cleared it; without this the check after the reset
    // would pass even if reset did nothing.
    game.aiLevel = true;
    EXPECT_EQ(runAI("AI.reset"), "AI reseted.");
    EXPECT_FALSE(game.aiLevel);
    MessageCapture capture;
    // The command is known again but the new settings are empty, so it answers with a warning
    // about the missing vehicle count and not with "Unknown object or method!".
    EXPECT_EQ(runAI("aiSettings.getVehicle 1"), "");
    EXPECT_TRUE(capture.contains(DTWarning, "Error: Number of vehicles must be set first"));
    // The same line was unknown after the kill; now it is accepted and changes the new settings.
    EXPECT_EQ(runAI("aiSettings.setMaxNBots 4"), "");
    EXPECT_EQ(IAISettings::getInstance()->getMaxBotCount(), 4);
}

TEST_F(AIConsoleTest, EndUserRightsReachNoneOfTheseCommands)
{
    std::string result;
    // executeLine is called directly so that the access level can be passed in. The command is
    // found but refused, which gives a different text from that of an unknown command.
    EXPECT_EQ(io::mainConsole->executeLine("AI.kill", result, c_endUserAccess), LOError);
    EXPECT_EQ(result, "Unauthorised method!");
    EXPECT_EQ(io::mainConsole->executeLine("aiSettings.getViewDistance", result, c_endUserAccess), LOError);
    // The settings are still there, so the refused AI.kill didn't run.
    EXPECT_NE(IAISettings::getInstance(), nullptr);
}

TEST_F(AIConsoleTest, AITemplateCommandsActOnTheActiveTemplate)
{
    MessageCapture capture;
    EXPECT_EQ(runAI("AITemplate.create DemoSoldierAI"), "AITemplate 'DemoSoldierAI' successfully created");
    runAI("AITemplate.addType ITTargetTemperature");
    // types is a bit mask: ITTargetTemperature adds 536870912, which is bit 29. ITGround later
    // adds 32, bit 5, and gives 536870944. The unknown name in between draws a warning and leaves
    // the mask alone.
    EXPECT_EQ(runAI("AITemplate.types"), "536870912");
    runAI("AITemplate.addType ITNothing");
    EXPECT_TRUE(capture.contains(DTWarning, "Error: ITNothing is not a known InformationType"));
    EXPECT_EQ(runAI("AITemplate.types"), "536870912");
    runAI("AITemplate.addType ITGround");
    runAI("AITemplate.degeneration 0.5");
    runAI("AITemplate.secondary 1");
    EXPECT_EQ(runAI("AITemplate.types"), "536870944");
    EXPECT_EQ(runAI("AITemplate.secondary"), "1");
    // Writing types replaces the whole mask, where addType adds a bit, so 0 clears both types at
    // once.
    runAI("AITemplate.types 0");
    EXPECT_EQ(runAI("AITemplate.types"), "0");
    EXPECT_EQ(runAI("AITemplate.active"), "DemoSoldierAI");

    EXPECT_EQ(runAI("AITemplatePlugIn.create Mobile Legs"), "AITemplatePlugIn 'Legs' successfully created");
    EXPECT_EQ(runAI("AITemplatePlugIn.active"), "Legs");
    EXPECT_EQ(runAI("AITemplate.addPlugIn Legs"), "Successfully added plugin Legs");
    // The kind of plug-in is case-sensitive, unlike the console's own names, so "mobile" isn't
    // taken for Mobile. The failed create also leaves no plug-in active, where Legs was active
    // before.
    EXPECT_EQ(runAI("AITemplatePlugIn.create mobile Arms"), "TemplatePlugIn type 'mobile' doesn't exist");
    EXPECT_EQ(runAI("AITemplatePlugIn.active"), "");

    // A refused create leaves no template active, and the commands then differ: degeneration is a
    // property of the active template and becomes unknown, while active and addPlugIn are still
    // found and answer for themselves.
    EXPECT_EQ(runAI("AITemplate.create DemoSoldierAI"), "Error: Template 'DemoSoldierAI' already exists");
    EXPECT_EQ(runAI("AITemplate.degeneration 0.25"), "Unknown object or method!");
    EXPECT_EQ(runAI("AITemplate.active"), "");
    EXPECT_EQ(runAI("AITemplate.addPlugIn Legs"), "Error: No active template");
    runAI("AITemplate.active DemoSoldierAI");
    // Still the value set at the start: the refused create didn't replace the template, and the
    // 0.25 had no template to go to.
    EXPECT_EQ(runAI("AITemplate.degeneration"), "0.5");
}

TEST_F(AIConsoleTest, WeaponAndKitTemplateCommands)
{
    MessageCapture capture;
    EXPECT_EQ(runAI("weaponTemplate.create DemoRifleAI"), "WeaponTemplate 'DemoRifleAI' successfully created");
    runAI("weaponTemplate.deviationCorrectionTime 4");
    EXPECT_EQ(runAI("weaponTemplate.deviationCorrectionTime"), "4");
    // Scripts give a time, and the template offers its inverse as a rate: 1 / 4 = 0.25. The
    // console property still reads 4.
    EXPECT_FLOAT_EQ(WeaponTemplateManager::getInstance()->getActiveTemplate()->getDeviationCorrectionRate(), 0.25f);
    runAI("weaponTemplate.setStrength CSTAir 30");
    // The type may be written with or without its CST prefix: set as CSTAir and read as Air, the
    // strength is the same 30.
    EXPECT_EQ(runAI("weaponTemplate.getStrength Air"), "30");
    EXPECT_EQ(runAI("weaponTemplate.weaponFire"), "PINone");
    runAI("weaponTemplate.weaponActivate PIAltFire");
    EXPECT_EQ(runAI("weaponTemplate.weaponActivate"), "PIAltFire");
    EXPECT_EQ(runAI("weaponTemplate.deviation"), "5");
    // Tank is a known strength type, number 6, but the weapon's table doesn't reach that far, so
    // the line draws a warning.
    runAI("weaponTemplate.setStrength Tank 5");
    EXPECT_TRUE(capture.contains(DTWarning, "Error: Combat strength type 6 is outside the table"));

    EXPECT_EQ(runAI("kitTemplate.create DemoMedic Medic"), "KitTemplate 'DemoMedic' successfully created");
    EXPECT_EQ(runAI("kitTemplate.getType"), "KTMedic");
    EXPECT_EQ(runAI("kitTemplate.allowedAxis"), "1");
    // Battle strength is chosen by the name of a type, strategic strength by a number. The values
    // 3 and 4 are read back separately, so neither call disturbs the other.
    runAI("kitTemplate.setBattleStrength Infantry 3");
    runAI("kitTemplate.setStrategicStrength 1 4");
    EXPECT_EQ(runAI("kitTemplate.getBattleStrength CSTInfantry"), "3");
    EXPECT_EQ(runAI("kitTemplate.getStrategicStrength 1"), "4");
    // An unknown kit type is read as KTNoKit and refused. The active kit stays DemoMedic here,
    // whereas a refused AITemplate.create leaves none active.
    EXPECT_EQ(runAI("kitTemplate.create DemoSniper Sniper"), "Error: Template 'DemoSniper' is of type 'KTNoKit'");
    EXPECT_EQ(runAI("kitTemplate.active"), "DemoMedic");
    // The type can be given by number too, and 3 is the medic. Two medic kits now exist, and the
    // lookup by type gives the later one.
    runAI("kitTemplate.create DemoMedic2 3");
    EXPECT_EQ(KitTemplateManager::getInstance()->getTemplateByType(ai::KTMedic)->getName(), "DemoMedic2");
    // Naming a kit that doesn't exist clears the active one, so getType has no target and becomes
    // unknown.
    runAI("kitTemplate.active Nobody");
    EXPECT_EQ(runAI("kitTemplate.getType"), "Unknown object or method!");
}

TEST_F(AIConsoleTest, TemplatesRememberTheScriptThatMadeThem)
{
    TempDir dir;
    WorkingFolder folder(dir.path());
    DiskFileManager files;
    dir.writeFile("ai/b.con", "AITemplate.create Tank\nAITemplate.create Jeep\n");
    dir.writeFile("ai/a.con", "AITemplate.create Boat\nrun ai/b\n");
    // Made from a typed line and not from a script, so it adds no file to the list.
    runAI("AITemplate.create Typed");
    runAI("run ai/a");
    // The entry put in beforehand shows that getTemplateFiles appends. Three entries come out:
    // kept, then a, whose Boat was made before it ran b, then b once, although it made two
    // templates.
    std::vector<std::string> list = {"kept"};
    AITemplateManager::getInstance()->getTemplateFiles(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], "kept");
    EXPECT_NE(list[1].find("a.con"), std::string::npos) << list[1];
    EXPECT_NE(list[2].find("b.con"), std::string::npos) << list[2];
}

} // namespace

TEST_F(AIConsoleTest, BehavioursAndBehaviourModifierSetsThroughTheConsole)
{
    MessageCapture capture;
    // Both commands need the number of behaviours first, and each gives the same warning, so the
    // text appears twice.
    runAI("aiSettings.setBehaviour 0 Idle");
    runAI("aiSettings.createBehaviourModifiers Default");
    EXPECT_EQ(capture.texts(DTWarning), (std::vector<std::string>{"Error: Number of behaviours must be set first",
                                                                   "Error: Number of behaviours must be set first"}));
    capture.clear();
    runAI("aiSettings.setNBehaviours 3");
    // With three behaviours the ids run from 0 to 2, so the fourth line is refused with "Illegal
    // behaviour id".
    for (const char* line : {"aiSettings.setBehaviour 0 Idle", "aiSettings.setBehaviour 1 MoveTo",
                             "aiSettings.setBehaviour 2 Fire", "aiSettings.setBehaviour 3 Change"})
        runAI(line);
    EXPECT_EQ(runAI("aiSettings.getBehaviour 1"), "MoveTo");
    runAI("aiSettings.setBehaviourModifier Fire 1");
    runAI("aiSettings.createBehaviourModifiers Default");
    runAI("aiSettings.createBehaviourModifiers Other");
    EXPECT_EQ(runAI("aiSettings.activeBehaviourModifiers"), "Other") << "the last one made";
    EXPECT_EQ(runAI("aiSettings.activeBehaviourModifiers Default"), "");
    // Neither the refused duplicate nor the unknown name changes which set is active, so the 1.5
    // below goes into Default.
    runAI("aiSettings.createBehaviourModifiers Default");
    runAI("aiSettings.activeBehaviourModifiers Nope");
    runAI("aiSettings.setBehaviourModifier Fire 1.5");
    runAI("aiSettings.setBehaviourModifier Jump 1");
    EXPECT_EQ(runAI("aiSettings.getBehaviourModifier Fire"), "1.5");
    // The list runs in order of behaviour id, with 0 for weights not set. Jump isn't a behaviour
    // and left no row.
    EXPECT_EQ(runAI("aiSettings.listBehaviourModifiers"), "Idle = 0.000000\nMoveTo = 0.000000\nFire = 1.500000\n");
    // One warning for each refused line above, in the order they ran: behaviour 3, the modifier
    // without a set, the second Default, Nope and Jump. The exact list also shows that the other
    // lines gave no warning.
    EXPECT_EQ(capture.texts(DTWarning),
              (std::vector<std::string>{"Illegal behaviour id", "Error: No active behaviour modifiers set",
                                        "Error: behaviour modifier 'Default' already exists",
                                        "Error: behaviour modifier 'Nope' doesn't exists",
                                        "Error: Jump is not the name of a behaviour"}));

    // The sets are the personalities; the settings point at their weights.
    capture.clear();
    runAI("aiSettings.setStandardPersonality Default 2");
    runAI("aiSettings.setBasicBotWeights Default");
    runAI("aiSettings.setStandardPersonality Nope 1");
    const IAISettings* settings = IAISettings::getInstance();
    ASSERT_NE(settings->getStandardPersonality(2), nullptr);
    // Weights are indexed by behaviour id, and Fire is 2, so its 1.5 is at [2]. The 2 in the call
    // is the slot the set was filed under; slot 1 stays null because Nope was refused.
    EXPECT_EQ(settings->getStandardPersonality(2)[2], 1.5f);
    EXPECT_EQ(settings->getStandardPersonality(1), nullptr);
    EXPECT_EQ(capture.texts(DTWarning), (std::vector<std::string>{"Error: Personality 'Nope' doesn't exist"}));

    // The "default" moral admin: one level, every weight 1, orders accepted.
    capture.clear();
    // The default admin is there without being made; Brave isn't, so slot 2 stays empty. With a
    // single level, a morale of 0.7 falls into level 0.
    runAI("aiSettings.setStandardMoralAdmin default 1");
    runAI("aiSettings.setStandardMoralAdmin Brave 2");
    BotMoralAdmin* admin = settings->getStandardMoralAdmin(1);
    ASSERT_NE(admin, nullptr);
    EXPECT_EQ(settings->getStandardMoralAdmin(2), nullptr);
    float morale = 0.7f;
    EXPECT_EQ(admin->levelOf(morale), 0);
    EXPECT_EQ(capture.texts(DTWarning), (std::vector<std::string>{"Error: BotMoralAdmin 'Brave' doesn't exist"}));
}

TEST_F(AIConsoleTest, VehicleBehavioursAndTheSettingsSummary)
{
    runAI("aiSettings.setWorldMapSize 512 512");
    runAI("aiSettings.setNBehaviours 2");
    EXPECT_EQ(runAI("aiSettings.showAISettings"),
              "Number of vehicle types: -1\nMaximum number of bots: -1\nNumber of behaviours: 2\n"
              "World size (x,z): (512, 512)\n");
    MessageCapture capture;
    // The lines go through the preconditions one at a time: this one comes before setMaxNBots, and
    // later ones name a vehicle, a modifier set or a behaviour that doesn't exist. The warnings
    // expected below follow the same order.
    runAI("aiSettings.setVehicleBehaviour Infantry Fire BBFire BBPFire2d 7 5 none Default");
    runAI("aiSettings.setMaxNBots 4");
    runAI("aiSettings.setNVehiclesTypes 1");
    runAI("aiSettings.setVehicle 0 Infantry");
    runAI("aiSettings.setBehaviour 0 Idle");
    runAI("aiSettings.setBehaviour 1 Fire");
    // An unknown vehicle is reported twice, once without the "Error:" prefix, so this single line
    // accounts for the second and third warnings.
    runAI("aiSettings.setVehicleBehaviour Tank Fire BBFire BBPFire2d 7 5 none Default");
    runAI("aiSettings.setVehicleBehaviour Infantry Fire BBFire BBPFire2d 7 5 none Default");
    runAI("aiSettings.createBehaviourModifiers Default");
    runAI("aiSettings.setVehicleBehaviour Infantry Jump BBFire BBPFire2d 7 5 none Default");
    runAI("aiSettings.createUCConstant flat 1");
    // The first of these lines with its parts in place: the vehicle, the behaviour, the curve and
    // the modifier set exist, so it files Fire for Infantry.
    runAI("aiSettings.setVehicleBehaviour Infantry Fire BBFire BBPFire2d 7 5 flat Default");
    runAI("aiSettings.setVehicleDefaultBehaviour Infantry Jump");
    runAI("aiSettings.setVehicleDefaultBehaviour Infantry Fire");
    EXPECT_EQ(capture.texts(DTWarning),
              (std::vector<std::string>{"Error: MaxNBots must be set before adding behaviours", "Vehicle Tank is unknown.",
                                        "Error: Vehicle 'Tank' doesn't exist",
                                        "Error: Inhibitors 'Default' doesn't exist",
                                        "Error: Behaviour 'Jump' doesn't exist",
                                        "Error: Setting default behaviour Jump for vehicle Infantry"}));
    const IAISettings* settings = IAISettings::getInstance();
    ASSERT_NE(settings->getBehaviour(0, 1), nullptr);
    // The same pointer, so the default is the vehicle's own behaviour and not a copy. The refused
    // Jump didn't take its place.
    EXPECT_EQ(settings->getDefaultBehaviour(0), settings->getBehaviour(0, 1));
    // A behaviour's pattern is its own, not a plan generator the settings
    // hold: none is ever filed there, so Idle with its pattern lists FALSE too.
    runAI("aiSettings.setVehicleBehaviour Infantry Idle BBIdle BBPIdleInfantery 0 0 flat Default");
    ASSERT_NE(settings->getBehaviour(0, 0), nullptr);
    // Fire was added before Idle, yet Idle is listed first: the rows follow the behaviour ids, 0
    // and 1.
    EXPECT_EQ(runAI("aiSettings.showAISettings"),
              "Number of vehicle types: 1\nMaximum number of bots: 4\nNumber of behaviours: 2\n"
              "World size (x,z): (512, 512)\nVehicle 'Infantry'\n{\n  Idle, HasGenerator=FALSE\n"
              "  Fire, HasGenerator=FALSE\n");
}

TEST_F(AIConsoleTest, ASetMadeBeforeTheBehaviourCountGrewIsRefusedAsAPersonality)
{
    MessageCapture capture;
    runAI("aiSettings.setNBehaviours 2");
    // The set gets its size here, two weights, and keeps it when the count goes up to 6.
    runAI("aiSettings.createBehaviourModifiers Small");
    runAI("aiSettings.setNBehaviours 6");
    ASSERT_EQ(IAISettings::getInstance()->getBehaviourCount(), 6);
    // Bots read one weight per behaviour: a set for two is refused as a personality.
    for (const char* row : {"aiSettings.setStandardPersonality Small 1", "aiSettings.setBasicBotWeights Small"}) {
        SCOPED_TRACE(row);
        // Cleared for each row, so each one has to give the warning itself and exactly once.
        capture.clear();
        runAI(row);
        EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{"Error: Personality 'Small' has 2 weights for 6 behaviours"});
    }
    EXPECT_EQ(IAISettings::getInstance()->getStandardPersonality(1), nullptr);
    // The behaviours were never given names, so a row is just " = 0.000000" and a line break, 12
    // characters. Two rows make 24; listing by the present count of 6 would make 72.
    EXPECT_EQ(runAI("aiSettings.listBehaviourModifiers").size(), std::string(" = 0.000000\n").size() * 2 + 0u)
        << "listed by the count it was made with";
}
