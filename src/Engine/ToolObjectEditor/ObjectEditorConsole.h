/*
 * The console object "ObjectEditor": scripts and key bindings feed the
 * object editor cursor moves, button presses and key codes, and set its
 * sensitivities and the randomization of placed objects:
 *
 *     ObjectEditor.addMousePos 0.25 -0.1 Shift
 *     ObjectEditor.addMouseLeft               (a press; "0" releases)
 *     ObjectEditor.addKeyUp 1015              (a nudge along +x)
 *     ObjectEditor.enableRandScale 1
 *
 * The commands act on the object editor the tool manager switched last and
 * are unavailable before its first switch. They pass the editor's view (the
 * last frame's, or the one placed at the player's camera), so a click picks
 * what the player would see under the cursor. The module registers the list
 * at init and withdraws it at shutdown.
 */
#pragma once

#include "Engine/Core/ConsoleMethodRegistry.h"

namespace tovi::kov2 {

class ObjectEditor2;

ConsoleMethodList& objectEditorConsoleMethods();
// The editor the commands act on; null before the tool manager's first switch.
ObjectEditor2* activeObjectEditor();

} // namespace tovi::kov2
