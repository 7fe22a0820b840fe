/*
 * The console bindings of the game application. The module registers them
 * at init as groups, in the fixed order below, whichever source file a
 * group's bindings live in; within a group they keep their declaration
 * order, so each group is declared in one file after its ConsoleObjectScope:
 *
 *     ConsoleObjectScope s_scope("Menu", c_fullAccess);
 *     auto s_get = consoleCommand(twMainConsoleMethods(GCGMenu), "getIntroMoviePath", ...);
 */
#pragma once

#include <string>

#include "Engine/Core/ConsoleMethodRegistry.h"

namespace tovi::tw {

// Object and access of each group: Debug (1, 2), ToolHandler, PlayerStats,
// Game (1), Chat, Game (4), Game (2, in four parts), Admin (1), Renderer (4,
// 2), Shadow, Renderer (1), Hud, Console (2, 1), Sound, Player, Menu, Game (2, options), Vars.
enum GameConsoleGroup : int {
    GCGDebugEndUser,
    GCGDebugFull,
    GCGToolHandler,
    GCGPlayerStats,
    GCGGameEndUser,
    GCGChat,
    GCGGameView,
    GCGGameAppearance,     // Game, full access: appearance, debugging, start-up requests
    GCGGameServerSettings, // Game, full access: server settings
    GCGGameLevel,          // Game, full access: level, players, teams, tickets
    GCGGameRounds,         // Game, full access: rounds, network, client tuning
    GCGAdmin,
    GCGRendererView,
    GCGRendererFull,
    GCGShadow,
    GCGRendererEndUser,
    GCGHud,
    GCGConsoleFull,
    GCGConsoleEndUser,
    GCGSound,
    GCGPlayer,
    GCGMenu,
    GCGGameOptions, // Game, full access: the player's option setters
    GCGVars,
    GCGCount,
};

kov2::ConsoleMethodList& twMainConsoleMethods(GameConsoleGroup group);

class Setup;
class ClientShell;
struct LaunchOptions;
struct GameSession;
struct LogSwitches;
// The application's parts the console's variables bind to; null without an application.
ClientShell* consoleClientShell();
LaunchOptions* consoleLaunchOptions();
GameSession* consoleSession();
LogSwitches* consoleLogSwitches();

// The body of Game.setNextLevel and Admin.setNextLevel, which print no result.
void setNextLevelCommand(Setup& setup, const std::string& map, const std::string& mode, const std::string& mod);

// Hands every group to the registry in group order.
void registerGameConsoleMethods();

} // namespace tovi::tw
