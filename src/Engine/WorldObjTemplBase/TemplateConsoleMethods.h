/*
 * The console binding list of the template module, in declaration order:
 * the Game and Sound settings (TemplateSettings.h), then the ObjectTemplate
 * commands, each of which acts on the active template while that template
 * is of the command's class (or derives from it) and is unknown otherwise.
 * The module's init registers the list.
 */
#pragma once

#include "Engine/Core/ConsoleMethod.h"

namespace tovi::kov2 {

ConsoleMethodList& worldObjTemplBaseConsoleMethods();

} // namespace tovi::kov2
