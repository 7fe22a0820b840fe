/*
 * Stand-ins for the editor tools the application creates at start-up that
 * are not built yet (the object editor and the object assembler): each
 * answers the tool interface with its own class id and does nothing else.
 * They go when the tools' own folders register the real classes; the
 * benchmark's folder registers its class already.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/ClassManager.h"

namespace tovi::kov2 {

constexpr uint32_t c_classIdObjectEditor = 241001;
constexpr uint32_t c_classIdObjectAssembler = 341801;

// Appends the registrations of the shells.
void addToolShellClasses(std::vector<ClassInfo>& classes);

} // namespace tovi::kov2
