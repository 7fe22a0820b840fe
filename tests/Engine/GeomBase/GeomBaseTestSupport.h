// The engine started once for the geometry tests, over an in-memory disk
// that the tests fill, as a dedicated server has it: the null renderer, the
// shader manager with the StandardMesh builder.
#pragma once

#include <string>
#include <vector>

#include "Engine/IoFile/MemoryFileSystem.h"

namespace halvo::test {

// The disk under the file manager.
MemoryFileSystem& meshDisk();

// Runs console lines; what they printed.
std::string runMeshConsole(const std::string& lines);

// The demo generator's files, then the mesh fuzz seeds' ".sm" files, each as
// (name, bytes), made once per run by the project's scripts.
const std::vector<std::pair<std::string, std::string>>& generatedMeshFiles();
// The demo's ".tm" tree files, then the tree fuzz seeds.
const std::vector<std::pair<std::string, std::string>>& generatedTreeFiles();

} // namespace halvo::test
