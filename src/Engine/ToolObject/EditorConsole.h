/*
 * The object editor's own commands of the console object "Editor": on and
 * off, the editing state, camera and axis settings, the random placement
 * settings and the world-wide actions (scattering a template's objects,
 * moving every saved object, showing a mesh file). They come last in the
 * ToolObject module's binding list, so ToolObjectConsole.cpp declares them
 * once its other "Editor" commands are declared, from the constructor of a
 * static object that follows them.
 */
#pragma once

namespace tovi::kov2 {

// Appends the bindings to toolObjectConsoleMethods(); the first call declares
// them, later ones do nothing.
void declareEditorSettingsCommands();

} // namespace tovi::kov2
