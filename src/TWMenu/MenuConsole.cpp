// The level-text commands that each level's "Menu/init.con" runs while the
// level manager adds the level, the HUD's crosshair scales, and the menu
// host's rows: the running game's address, level and server names and the
// chat list's blend factors by name.
#include "TWMenu/MenuConsole.h"

#include "TWMenu/HudElementData.h"
#include "TWMenu/HudValues.h"
#include "TWMenu/LevelManager.h"
#include "TWMenu/MenuBinding.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/TWMenu.h"

namespace tovi::tw {

using namespace kov2;

// Hands out the one list that the crosshair, host and chat rows at the end of the file are put in.
// The list is a local static, so the first call builds it. A row defined at namespace scope can
// therefore use it during static initialisation, whichever source file is initialised first.
ConsoleMethodList& gameConsoleBindings()
{
    static ConsoleMethodList list;
    return list;
}

namespace {
namespace menuConsoleLocal {

// The console reaches the parts of the host the application bound.
TWMenu* host() { return MenuBinding::boundMenu(); }
// Null both while no host is bound and while the bound host has no level manager. The rows take
// this function's address rather than its result, because they are built during static
// initialisation, before a host can be bound.
LevelManager* levelManager() { return host() != nullptr ? host()->levels() : nullptr; }
// Points into the crosshair that the in-game holder's element set owns, so the pointer must not be
// kept beyond that holder. Null without a host or without its in-game components.
CrosshairScales* crosshairScales()
{
    InGameComponents* inGame = host() != nullptr ? host()->inGameComponents() : nullptr;
    return inGame != nullptr ? &inGame->hudElements().crossHair.m_scales : nullptr;
}

// A text of the current level record: a field, or a field of one of its
// groups. Without a current level (none added or chosen yet) nothing changes.
template <std::string MenuLevelRecord::*Field>
auto levelText(const char* name)
{
    // Field is a template argument, so the lambda captures nothing and the unary plus can turn it
    // into a plain function pointer. Each field gets its own function.
    return gameCommand(name, &levelManager, +[](LevelManager& levels, const std::string& text) {
        if (MenuLevelRecord* level = levels.getCurrentLevel())
            level->*Field = text;
    });
}

// Group picks a struct inside the level record and Field a string inside that struct. With
// &L::allied and &B::campaign, the text "x" ends up in level->allied.campaign. Since both are
// auto, one template serves the briefing, debriefing, multiplayer and objective structs, and a
// field from the wrong struct does not compile.
template <auto Group, auto Field>
auto levelGroupText(const char* name)
{
    return gameCommand(name, &levelManager, +[](LevelManager& levels, const std::string& text) {
        // The record is looked up when the command runs, so a text goes to whichever level is
        // current then. A level must be made current before its texts are set.
        if (MenuLevelRecord* level = levels.getCurrentLevel())
            (level->*Group).*Field = text;
    });
}

using L = MenuLevelRecord;
using B = SideBriefing;
using D = SideDebriefing;
using M = MultiplayerBriefing;
using O = ObjectiveTexts;

// Stays above the rows: statics in one source file are initialised in the order written, so this
// scope exists before the first of them is built and is destroyed after the last.
ConsoleObjectScope s_scope("Game", c_fullAccess);

// Written out by hand because levelText accepts string members only, and this field is a bool.
auto s_setLocalized = gameCommand("setLocalized", &levelManager, +[](LevelManager& levels, bool localized) {
    if (MenuLevelRecord* level = levels.getCurrentLevel())
        level->localized = localized;
});
// Both sides share the SideBriefing struct, so only the group argument tells allied from axis. A
// swapped group still compiles and fills the other side's text.
auto s_setAlliedCampaign = levelGroupText<&L::allied, &B::campaign>("setAlliedCampaign");
auto s_setAlliedSkirmish = levelGroupText<&L::allied, &B::skirmish>("setAlliedSkirmish");
auto s_setAlliedObjectives = levelGroupText<&L::allied, &B::objectives>("setAlliedObjectives");
auto s_setAlliedHints = levelGroupText<&L::allied, &B::hints>("setAlliedHints");
auto s_setAxisCampaign = levelGroupText<&L::axis, &B::campaign>("setAxisCampaign");
auto s_setAxisSkirmish = levelGroupText<&L::axis, &B::skirmish>("setAxisSkirmish");
auto s_setAxisObjectives = levelGroupText<&L::axis, &B::objectives>("setAxisObjectives");
auto s_setAxisHints = levelGroupText<&L::axis, &B::hints>("setAxisHints");
auto s_setMultiplayerBriefingObjectives =
    levelGroupText<&L::multiplayerBriefing, &M::objectives>("setMultiplayerBriefingObjectives");
auto s_setMultiplayerBriefingMapType =
    levelGroupText<&L::multiplayerBriefing, &M::mapType>("setMultiplayerBriefingMapType");
auto s_setAlliedDebriefingMajorVictory =
    levelGroupText<&L::alliedDebriefing, &D::majorVictory>("setAlliedDebriefingMajorVictory");
auto s_setAlliedDebriefingMinorVictory =
    levelGroupText<&L::alliedDebriefing, &D::minorVictory>("setAlliedDebriefingMinorVictory");
auto s_setAlliedDebriefingMajorDefeat =
    levelGroupText<&L::alliedDebriefing, &D::majorDefeat>("setAlliedDebriefingMajorDefeat");
auto s_setAlliedDebriefingMinorDefeat =
    levelGroupText<&L::alliedDebriefing, &D::minorDefeat>("setAlliedDebriefingMinorDefeat");
auto s_setAxisDebriefingMajorVictory =
    levelGroupText<&L::axisDebriefing, &D::majorVictory>("setAxisDebriefingMajorVictory");
auto s_setAxisDebriefingMinorVictory =
    levelGroupText<&L::axisDebriefing, &D::minorVictory>("setAxisDebriefingMinorVictory");
auto s_setAxisDebriefingMajorDefeat =
    levelGroupText<&L::axisDebriefing, &D::majorDefeat>("setAxisDebriefingMajorDefeat");
auto s_setAxisDebriefingMinorDefeat =
    levelGroupText<&L::axisDebriefing, &D::minorDefeat>("setAxisDebriefingMinorDefeat");
// Here one group holds the texts of both sides, so the field, not the group, selects the side.
auto s_setObjectiveBriefing = levelGroupText<&L::objective, &O::briefing>("setObjectiveBriefing");
auto s_setObjectiveAlliedVictory = levelGroupText<&L::objective, &O::alliedVictory>("setObjectiveAlliedVictory");
auto s_setObjectiveAlliedDefeat = levelGroupText<&L::objective, &O::alliedDefeat>("setObjectiveAlliedDefeat");
auto s_setObjectiveAxisVictory = levelGroupText<&L::objective, &O::axisVictory>("setObjectiveAxisVictory");
auto s_setObjectiveAxisDefeat = levelGroupText<&L::objective, &O::axisDefeat>("setObjectiveAxisDefeat");
auto s_setLoadPicture = levelText<&L::loadPicture>("setLoadPicture");
auto s_setServerInfoIcon = levelText<&L::serverInfoIcon>("setServerInfoIcon");
auto s_setMapId = levelText<&L::mapId>("setMapId");
auto s_setBackgroundMusic = levelText<&L::backgroundMusic>("setBackgroundMusic");

auto s_crossHairRadius = consoleInstanceProperty(
    gameConsoleBindings(), "crossHairRadius", &crosshairScales, [](CrosshairScales& c) { return c.m_radiusScale; },
    [](CrosshairScales& c, float scale) { c.m_radiusScale = scale; });
// The console name differs from the field: crossHairSize reads and writes the deviation scale,
// while crossHairRadius has the radius scale.
auto s_crossHairSize = consoleInstanceProperty(
    gameConsoleBindings(), "crossHairSize", &crosshairScales, [](CrosshairScales& c) { return c.m_deviationScale; },
    [](CrosshairScales& c, float scale) { c.m_deviationScale = scale; });

// This row and the two after it supply only a getter, so they give the console no way to change
// these values. Each asks the host when it runs.
auto s_getIp = consoleInstanceCommand(gameConsoleBindings(), "getIp", &host, [](TWMenu& m) { return m.getIp(); });
auto s_getLevelName =
    consoleInstanceCommand(gameConsoleBindings(), "getLevelName", &host, [](TWMenu& m) { return m.getLevelName(); });
auto s_getServerName =
    consoleInstanceCommand(gameConsoleBindings(), "getServerName", &host, [](TWMenu& m) { return m.getServerName(); });
// The setter passes the argument through firstWord, so the host receives a single factor name
// instead of the whole argument text.
auto s_chatSrcBlendFunc = consoleInstanceProperty(
    gameConsoleBindings(), "chatSrcBlendFunc", &host, [](TWMenu& m) { return m.getChatSrcBlendFunc(); },
    [](TWMenu& m, const std::string& name) { m.setChatSrcBlendFunc(firstWord(name)); });
auto s_chatDstBlendFunc = consoleInstanceProperty(
    gameConsoleBindings(), "chatDstBlendFunc", &host, [](TWMenu& m) { return m.getChatDstBlendFunc(); },
    [](TWMenu& m, const std::string& name) { m.setChatDstBlendFunc(firstWord(name)); });

} // namespace menuConsoleLocal
} // namespace

} // namespace tovi::tw
