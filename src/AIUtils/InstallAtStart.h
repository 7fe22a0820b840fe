/*
 * What a library installs into the layers below it (makers, factories,
 * writers) is installed at program start by one static object of this kind
 * per source file, before any code asks for it.
 */
#pragma once

namespace tovi::tw::AI {

struct InstallAtStart {
    explicit InstallAtStart(void (*install)()) { install(); }
};

} // namespace tovi::tw::AI
