// The console bindings of the geometry base module: the GeometryTemplate
// commands of the template kinds the module makes. Each reaches the active
// template through its kind's interface and is available only while the
// active template answers it.
#pragma once

namespace tovi::kov2 {

class ConsoleMethodList;
ConsoleMethodList& geomBaseConsoleMethods();

} // namespace tovi::kov2
