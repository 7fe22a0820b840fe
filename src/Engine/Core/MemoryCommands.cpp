// Console object "Memory": the memory summary, the allocation-site listings
// and their trace switches, and the resource statistics reports.
#include <string>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/CoreConsoleMethods.h"
#include "Engine/Core/MemoryTracking.h"
#include "Engine/Core/ResourceStats.h"

namespace tovi::kov2 {

namespace {

// Nothing uses these objects by name: their initialisers do the work during static initialisation,
// from top to bottom, with the scope first.
ConsoleObjectScope s_memoryScope("Memory", c_fullAccess);

auto s_info = consoleCommand(coreConsoleMethods(), "info", [] { return memoryInfoReport(); });
// Without an argument n is 1000000.
auto s_listAllocations = consoleCommand(
    coreConsoleMethods(), "listAllocations", [](int n) { return listAllocations(n); }, consoleDefaults(1000000));
auto s_listDiffAllocations = consoleCommand(
    coreConsoleMethods(), "listDiffAllocations", [](int n) { return listDiffAllocations(n, false); },
    consoleDefaults(1000000));
// Takes a new snapshot; the listing it would give is dropped.
auto s_resetDiffAllocations = consoleCommand(coreConsoleMethods(), "resetDiffAllocations", [] {
    // The same call as in listDiffAllocations, but with true as the second argument.
    listDiffAllocations(0, true);
    return std::string();
});
// Fixes the selector to the summary; systemMemoryReportById leaves the choice to the caller.
auto s_systemMemoryReport = consoleCommand(coreConsoleMethods(), "systemMemoryReport",
                                           [] { return resourceReport(c_resourceReportSummary); });
auto s_systemMemoryReportById =
    consoleCommand(coreConsoleMethods(), "systemMemoryReportById", [](int selector) { return resourceReport(selector); });
// Neither argument has a default here, so both the kind and the new state have to be given.
auto s_traceAllocations =
    consoleCommand(coreConsoleMethods(), "traceAllocations", [](int kind, bool on) { setTraceKind(kind, on); });
auto s_startTrace = consoleCommand(coreConsoleMethods(), "startTrace", [](uint32_t id) { startTrace(id); });
auto s_stopTrace = consoleCommand(coreConsoleMethods(), "stopTrace", [](uint32_t id) { stopTrace(id); });
// The binding gets the variable's address, not its value, so the variable must exist for as long
// as the console can reach it.
auto s_newEnableBounderyChecking =
    consoleVariable(coreConsoleMethods(), "newEnableBounderyChecking", &newEnableBounderyChecking);
// A separate switch: setting it does not change the variable bound above.
auto s_toviNewEnableBounderyChecking =
    consoleVariable(coreConsoleMethods(), "toviNewEnableBounderyChecking", &toviNewEnableBounderyChecking);

} // namespace

} // namespace tovi::kov2
