/*
 * The stand-in for the editor tool the application creates at start-up that
 * is not built yet (the object assembler): it answers the tool interface
 * with its own class id and does nothing else. It goes when the tool's own
 * folder registers the real class; the benchmark's and the object editor's
 * folders register theirs already.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/ClassManager.h"

namespace tovi::kov2 {

constexpr uint32_t c_classIdObjectAssembler = 341801;

// Appends the registration of the shell.
void addToolShellClasses(std::vector<ClassInfo>& classes);

} // namespace tovi::kov2
