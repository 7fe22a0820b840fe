// The engine started once for the menu tests, as the program starts it
// without a display: the menu module's "game" commands are registered.
#include "support/StartedEngine.h"

namespace {
::testing::Environment* const g_engine = ::testing::AddGlobalTestEnvironment(new halvo::test::StartedEngine);
}
