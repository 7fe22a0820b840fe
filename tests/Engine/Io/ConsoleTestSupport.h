// Bindings the console tests call, registered once per test program together
// with the Io module's own.
#pragma once

namespace halvo::test {

// Registers the Io list and the "Probe", "EndUser", "Full", "View", "Total"
// and "Secret" (secret arguments: set user password; value, a variable
// holding "Pw0rdXyz"; absent, an inactive command) test objects in the
// global registry (once).
void registerConsoleTestBindings();

extern int g_probeValue;

} // namespace halvo::test
