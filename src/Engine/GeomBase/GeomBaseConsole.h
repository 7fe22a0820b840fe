// The console bindings of the geometry base module: the GeometryTemplate
// commands of the template kinds the module makes, the Object.geometry
// commands of their instances and the module's settings. Each template or
// geometry command reaches the active template or the active object's
// geometry through its kind's interface and is available only while that
// answers it.
#pragma once

namespace tovi::kov2 {

class ConsoleMethodList;
ConsoleMethodList& geomBaseConsoleMethods();

} // namespace tovi::kov2
