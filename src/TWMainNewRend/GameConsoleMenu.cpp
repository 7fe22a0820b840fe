// The engine values and overlay switches of the Console object; the intro movie table, the menu
// buttons' key repeat and the menu preview of the Menu object.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/GameMenu/Kov2System.h"
#include "TWMainNewRend/MenuPreview.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/TWMainConsole.h"
#include "TWMenu/TWMenu.h"

namespace tovi::tw {

namespace {
namespace gameConsoleMenuLocal {

using namespace kov2;

Setup* setup() { return theSetup; }
RenderSetup* renderSetup() { return theSetup != nullptr ? theSetup->getRenderSetup() : nullptr; }
// Only a client that draws in a window has a preview.
MenuPreview* menuPreview()
{
    return theSetup != nullptr && theSetup->clientShell().m_rendering ? &theSetup->clientShell().menuPreview() : nullptr;
}

ConsoleObjectScope s_consoleScope("Console", c_fullAccess);

auto s_engineSpeed = consoleInstanceVariable(twMainConsoleMethods(GCGConsoleFull), "engineSpeed", &consoleSession,
                                             &GameSession::m_engineSpeed);
auto s_worldsize = consoleInstanceProperty(
    twMainConsoleMethods(GCGConsoleFull), "worldsize", &setup, [](Setup& s) { return int(s.mods().m_worldSizeValue); },
    [](Setup& s, int size) { s.mods().setWorldSize(size); });
auto s_debugOutputOnlyToFile = consoleInstanceVariable(twMainConsoleMethods(GCGConsoleFull), "debugOutputOnlyToFile",
                                                       &consoleLogSwitches, &LogSwitches::m_debugOutputOnlyToFile);
auto s_showClientPredictionStatus =
    consoleInstanceVariable(twMainConsoleMethods(GCGConsoleFull), "showClientPredictionStatus", &renderSetup,
                            &RenderSetup::m_showClientPredictionStatus);

ConsoleObjectScope s_consoleEndUserScope("Console", c_endUserAccess);

auto s_showFPS = consoleInstanceVariable(twMainConsoleMethods(GCGConsoleEndUser), "showFPS", &consoleClientShell,
                                         &ClientShell::m_showFPS);
auto s_drawFpsGraph = consoleInstanceVariable(twMainConsoleMethods(GCGConsoleEndUser), "drawFpsGraph", &renderSetup,
                                              &RenderSetup::m_drawFpsGraph);
auto s_showStats = consoleInstanceVariable(twMainConsoleMethods(GCGConsoleEndUser), "showStats", &consoleClientShell,
                                           &ClientShell::m_showStats);
auto s_showNetGraph = consoleInstanceVariable(twMainConsoleMethods(GCGConsoleEndUser), "showNetGraph",
                                              &consoleClientShell, &ClientShell::m_showNetGraph);

ConsoleObjectScope s_menuScope("Menu", c_fullAccess);

auto s_setIntroMoviePath = consoleInstanceCommand(
    twMainConsoleMethods(GCGMenu), "setIntroMoviePath", &setup,
    [](Setup& s, const std::string& key, const std::string& path) { s.mods().setIntroMoviePath(key, path); });
auto s_getIntroMoviePath =
    consoleInstanceCommand(twMainConsoleMethods(GCGMenu), "getIntroMoviePath", &setup,
                           [](Setup& s, const std::string& key) { return s.mods().getIntroMoviePath(key); });
auto s_repeatStart = consoleProperty(
    twMainConsoleMethods(GCGMenu), "repeatStart", [] { return menu::menuButtonRepeat().start; },
    [](float start) { menu::menuButtonRepeat().start = start; });
auto s_repeatRate = consoleProperty(
    twMainConsoleMethods(GCGMenu), "repeatRate", [] { return menu::menuButtonRepeat().rate; },
    [](float rate) { menu::menuButtonRepeat().rate = rate; });
// Menu.preview <file> shows menu/<file> in place of the world; without a file the preview goes.
auto s_preview = consoleInstanceCommand(
    twMainConsoleMethods(GCGMenu), "preview", &menuPreview,
    [](MenuPreview& preview, const std::string& file) {
        if (file.empty()) {
            preview.close();
            return std::string();
        }
        return preview.open(file);
    },
    consoleDefaults(std::string()));

// The check rows of the menu host: its screen and pointer, and its data
// and actions by path ("<folder>/<name>"); a path that names nothing is
// "not found".
TWMenu* menuHost() { return theSetup != nullptr ? theSetup->clientShell().getMenuHost() : nullptr; }
auto s_state = consoleInstanceCommand(twMainConsoleMethods(GCGMenu), "state", &menuHost,
                                      [](TWMenu& menu) { return menu.stateLine(); });
auto s_get = consoleInstanceCommand(twMainConsoleMethods(GCGMenu), "get", &menuHost,
                                    [](TWMenu& menu, const std::string& path) {
                                        std::string text;
                                        return menu.getDataText(path, text) ? text : std::string("not found");
                                    });
auto s_set = consoleInstanceCommand(twMainConsoleMethods(GCGMenu), "set", &menuHost,
                                    [](TWMenu& menu, const std::string& path, const std::string& text) {
                                        return menu.setDataText(path, text) ? std::string() : std::string("not found");
                                    });
auto s_call = consoleInstanceCommand(twMainConsoleMethods(GCGMenu), "call", &menuHost,
                                     [](TWMenu& menu, const std::string& path) { return menu.callAction(path); });
auto s_rows = consoleInstanceCommand(twMainConsoleMethods(GCGMenu), "rows", &menuHost,
                                     [](TWMenu& menu, const std::string& path) { return menu.listRows(path); });

// Whether the menus draw (and the load progress shows the load menu), and
// whether the HUD and the in-game screens paint over the game.
ConsoleObjectScope s_gameScope("Game", c_fullAccess);
auto s_useMenu = consoleInstanceVariable(twMainConsoleMethods(GCGGameAppearance), "useMenu", &consoleClientShell,
                                         &ClientShell::m_useMenu);
auto s_useHud = consoleInstanceProperty(
    twMainConsoleMethods(GCGGameAppearance), "useHud", &renderSetup,
    [](RenderSetup& r) { return r.frameInputs().useHud; }, [](RenderSetup& r, bool on) { r.frameInputs().useHud = on; });

} // namespace gameConsoleMenuLocal
} // namespace

} // namespace tovi::tw
