// The Debug console object's end-user command: whether an Error or an
// Assert report ends the program instead of showing the error window.
#include "Engine/Core/ConsoleBinding.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/TWMainConsole.h"

namespace tovi::tw {

namespace {

using namespace kov2;

Setup* setup() { return theSetup; }

ConsoleObjectScope s_scope("Debug", c_endUserAccess);

auto s_doNotDisplayErrorWindow = consoleInstanceVariable(twMainConsoleMethods(GCGDebugEndUser),
                                                         "doNotDisplayErrorWindow", &setup,
                                                         &Setup::m_doNotDisplayErrorWindow);

} // namespace

} // namespace tovi::tw
