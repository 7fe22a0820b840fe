/*
 * The console object "RayTracer": tracing, the ignore lists, set-up, the
 * tracer's settings and the settings of its last light, all acting on the
 * singleton rayTracer (and found as no object while it does not exist).
 * The module registers the list at init and withdraws it at shutdown.
 *
 *     RayTracer.init
 *     RayTracer.light.create
 *     RayTracer.light.direction 1/1/0        (stored normalised)
 *     RayTracer.traceObject track
 *
 * The light.* properties refuse, with a message, while there is no light.
 */
#pragma once

#include "Engine/Core/ConsoleMethodRegistry.h"

namespace tovi::kov2 {

ConsoleMethodList& rayTracerConsoleMethods();

} // namespace tovi::kov2
