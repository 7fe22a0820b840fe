/*
 * The object assembler's console bindings: the console object
 * "ObjectAssembler", which the assembler's own Move and Rotate steps call to
 * record the templates they changed, and the "Editor" commands that reload a
 * template from its folder as the assembler's F5 does:
 *
 *     ObjectAssembler.addModifiedTemplate Jeep
 *     Editor.quickReloadTemplate Jeep
 *     Editor.quickReloadActiveTemplate
 *
 * addModifiedTemplate acts on the assembler the tool manager switched last
 * and does nothing before that. The module registers the list at init and
 * withdraws it at shutdown.
 */
#pragma once

#include "Engine/Core/ConsoleMethodRegistry.h"

namespace tovi::kov2 {

class ObjectAssembler;

ConsoleMethodList& objectAssemblerConsoleMethods();
// The assembler the commands act on; null before the tool manager's first switch.
ObjectAssembler* activeObjectAssembler();

} // namespace tovi::kov2
