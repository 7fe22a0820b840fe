// The world size of the Console object and the intro movie table of the
// Menu object.
#include "Engine/Core/ConsoleBinding.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/TWMainConsole.h"

namespace tovi::tw {

namespace {

using namespace kov2;

Setup* setup() { return theSetup; }

ConsoleObjectScope s_consoleScope("Console", c_fullAccess);

auto s_worldsize = consoleInstanceProperty(
    twMainConsoleMethods(GCGConsoleFull), "worldsize", &setup, [](Setup& s) { return int(s.m_worldSizeValue); },
    [](Setup& s, int size) { s.setWorldSize(size); });

ConsoleObjectScope s_menuScope("Menu", c_fullAccess);

auto s_setIntroMoviePath = consoleInstanceCommand(
    twMainConsoleMethods(GCGMenu), "setIntroMoviePath", &setup,
    [](Setup& s, const std::string& key, const std::string& path) { s.setIntroMoviePath(key, path); });
auto s_getIntroMoviePath = consoleInstanceCommand(twMainConsoleMethods(GCGMenu), "getIntroMoviePath", &setup,
                                                  [](Setup& s, const std::string& key) { return s.getIntroMoviePath(key); });

} // namespace

} // namespace tovi::tw
