// The menus' commands of the console object "game": the bindings the menu
// module registers, their targets' availability, the level texts and the
// crosshair scales.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Core/ConsoleMethod.h"
#include "Engine/Core/ConsoleMethodRegistry.h"
#include "TWMenu/HudValues.h"
#include "TWMenu/HudElementData.h"
#include "TWMenu/LevelManager.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/MenuBinding.h"
#include "TWMenu/MenuConsole.h"
#include "TWMenu/TWMenu.h"
#include "support/StartedEngine.h"
#include "BoundMenu.h"

using namespace tovi::tw;
using namespace tovi::kov2;
using halvo::test::runConsole;

namespace {

// A started host bound for the console, as the application binds its own.
struct BoundHost : halvo::test::BoundMenu {
    // Runs before a test can call levels(), which dereferences the menu's level manager without a
    // check.
    BoundHost() { startedLevels(); }
    LevelManager& levels() { return *menu.levels(); }
    // A reference into the live HUD elements, so a value set through the console shows in it at
    // once; it must not outlive the host.
    CrosshairScales& scales() { return menu.inGameComponents()->hudElements().crossHair.m_scales; }
};

} // namespace

TEST(MenuConsole, TheModuleRegistersTheLevelTextsThenTheCrosshairPropertiesOnGameWithFullAccess)
{
    // The level texts, the crosshair's properties, then the host's rows;
    // the HUD's "chat" object, buddy list and map commands aside.
    std::vector<ConsoleMethod*> bindings;
    std::vector<std::string> hud;
    std::vector<std::string> filters; // the internet screen's filter setters
    // Each list keeps the registration order, and the index checks below depend on that. A new
    // command on "game" that matches neither filter lands in bindings, which changes its size and
    // may shift the fixed positions.
    for (ConsoleMethod* m : gameConsoleBindings().methods()) {
        const std::string name = m->getName();
        const std::string object = m->getObjectName();
        if (object == "chat" || object == "hud" || name == "addPlayerToBuddyListByName" || name == "buddyList" ||
            name == "setSonarRotationSpeed")
            hud.push_back(std::string(m->getObjectName()) + "." + name);
        else if (name.size() > 6 && name.compare(name.size() - 6, 6, "Filter") == 0)
            filters.push_back(name);
        else
            bindings.push_back(m);
    }
    EXPECT_EQ(hud.size(), 19u);   // with Hud.toggleDebugMap and the map's sonar speed
    EXPECT_EQ(filters.size(), 12u);
    EXPECT_NE(std::find(hud.begin(), hud.end(), "game.addPlayerToBuddyListByName"), hud.end());
    // Stops the test here on a wrong size, because the fixed indices up to 34 would read past the
    // end of a shorter list. The 35 are 28 level methods (0 to 27), 2 crosshair properties (28 and
    // 29) and 5 host rows (30 to 34).
    ASSERT_EQ(bindings.size(), 35u);
    EXPECT_STREQ(bindings.front()->getName(), "setLocalized");
    EXPECT_STREQ(bindings.front()->getArgumentType(0), "bool");
    EXPECT_STREQ(bindings[27]->getName(), "setBackgroundMusic");
    for (size_t i = 0; i < bindings.size(); ++i) {
        ConsoleMethod* m = bindings[i];
        // The host's rows are held only to their object here and to their names and order at the
        // end; access and argument counts are not compared for them.
        if (i >= 30) {
            EXPECT_STREQ(m->getObjectName(), "game") << m->getName();
            continue;
        }
        EXPECT_STREQ(m->getObjectName(), "game") << m->getName();
        EXPECT_EQ(m->getAccess(), c_fullAccess) << m->getName();
        EXPECT_EQ(m->getMaxArguments(), 1) << m->getName();
        if (i < 28) {
            EXPECT_EQ(m->getKind(), CMKMethod) << m->getName();
            EXPECT_EQ(m->getMinArguments(), 1) << m->getName();
            EXPECT_STREQ(m->getReturnType(), "void") << m->getName();
            // Row 0 is setLocalized, whose bool argument is checked above; the other level methods
            // take a string.
            if (i > 0) {
                EXPECT_STREQ(m->getArgumentType(0), "std::string") << m->getName();
            }
        } else {
            EXPECT_EQ(m->getKind(), CMKProperty) << m->getName();
            // No argument reads the property and one sets it, hence a minimum of 0 beside the
            // maximum of 1.
            EXPECT_EQ(m->getMinArguments(), 0) << m->getName();
            EXPECT_STREQ(m->getReturnType(), "float") << m->getName();
            EXPECT_STREQ(m->getArgumentType(0), "float") << m->getName();
        }
        // Registered: the console finds the binding itself once it is active.
        const auto& registered = ConsoleMethodRegistry::instance().getMethodList();
        // Compares pointers, so the registry must hold this very binding and not an equal one.
        EXPECT_NE(std::find(registered.begin(), registered.end(), m), registered.end()) << m->getName();
    }
    EXPECT_STREQ(bindings[28]->getName(), "crossHairRadius");
    EXPECT_STREQ(bindings[29]->getName(), "crossHairSize");
    const char* hostRows[] = {"getIp", "getLevelName", "getServerName", "chatSrcBlendFunc", "chatDstBlendFunc"};
    for (size_t i = 0; i < std::size(hostRows); ++i)
        EXPECT_STREQ(bindings[30 + i]->getName(), hostRows[i]);
}

TEST(MenuConsole, CommandsWithoutTheirTargetAreUnknownAndChangeNothing)
{
    // A menu left bound by an earlier test would give these commands a target and void the check.
    ASSERT_EQ(MenuBinding::bound(), nullptr);
    for (const char* line : {"game.setAlliedHints hold", "game.setLocalized 1", "game.crossHairRadius",
                             "game.crossHairSize 2"})
        EXPECT_EQ(runConsole(line), "Unknown object or method!") << line;

    // The manager without a level yet: the line runs and writes nowhere.
    BoundHost host;
    LevelManager& levels = host.levels();
    // The manager still exists, so the command is found and returns an empty text instead of the
    // error; only the record to write to is absent.
    levels.setCurrentLevel(nullptr);
    EXPECT_EQ(runConsole("game.setAlliedHints hold"), "");
    EXPECT_EQ(levels.getCurrentLevel(), nullptr);
}

TEST(MenuConsole, LevelTextsWriteTheCurrentLevelWhateverTheObjectsCaseAndKeepOneWord)
{
    BoundHost host;
    LevelManager& levels = host.levels();
    MenuLevelRecord first, second;
    levels.setCurrentLevel(&first);
    // One script spells the object in three ways. The quoted argument arrives as two words, of
    // which only "two" is stored.
    runConsole("game.setObjectiveAxisDefeat lost\nGame.setMultiplayerBriefingMapType \"two words\"\n"
               "GAME.setAxisDebriefingMinorVictory close\ngame.setServerInfoIcon icon.tga");
    // The target is looked up when a command runs: after the switch the same command writes
    // "other" to the second record while the first keeps "lost".
    levels.setCurrentLevel(&second);
    runConsole("game.setObjectiveAxisDefeat other\ngame.setBackgroundMusic music/load.bik");
    EXPECT_EQ(first.objective.axisDefeat, "lost");
    EXPECT_EQ(first.multiplayerBriefing.mapType, "two");
    EXPECT_EQ(first.axisDebriefing.minorVictory, "close");
    EXPECT_EQ(first.serverInfoIcon, "icon.tga");
    EXPECT_EQ(first.backgroundMusic, "");
    EXPECT_EQ(second.objective.axisDefeat, "other");
    EXPECT_EQ(second.backgroundMusic, "music/load.bik");
    // The missing argument yields an error text, and the field stays empty.
    EXPECT_NE(runConsole("game.setAlliedHints"), "") << "a method takes exactly its argument";
    EXPECT_EQ(second.allied.hints, "");
}

TEST(MenuConsole, TheCrosshairPropertiesReadAndSetTheScales)
{
    BoundHost host;
    CrosshairScales& scales = host.scales();
    // 5 is the radius scale before anything sets it. A read answers with the number as text, a set
    // with an empty text.
    EXPECT_EQ(runConsole("game.crossHairRadius"), "5");
    EXPECT_EQ(runConsole("game.crossHairRadius 2.5"), "");
    EXPECT_EQ(runConsole("game.crossHairRadius"), "2.5");
    runConsole("Game.crossHairSize 0.75");
    // crossHairSize writes the deviation scale and crossHairRadius the radius scale, so neither
    // set disturbs the other's value.
    EXPECT_FLOAT_EQ(scales.m_deviationScale, 0.75f);
    EXPECT_FLOAT_EQ(scales.m_radiusScale, 2.5f);
    // Two values exceed the maximum of one, so the line is refused before anything is written and
    // 0.75 stays.
    EXPECT_NE(runConsole("game.crossHairSize 1 2"), "") << "a property takes one value at most";
    EXPECT_FLOAT_EQ(scales.m_deviationScale, 0.75f);
}
