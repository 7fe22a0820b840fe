// The geometry module's console settings (StandardMesh.drawCollisionLods,
// Renderer.simplifyMeshes, Renderer.forceSwSkinning,
// ParticleSystem.cullFactorScale), process-wide and read directly by the
// code they steer. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace tovi::kov2::geom {

// The collision level that mesh instances draw instead of their meshes; -1 draws the meshes.
extern int32_t drawCollisionLods;
// Non-zero: static meshes loaded from now on merge each LOD into one block.
extern int32_t simplifyMeshes;
// Animated meshes skin in software even where the hardware could.
extern bool forceSwSkinning;
// Where written light maps go (the "workingFolder" command-line option);
// empty by default.
extern std::string lightSamplingWorkingFolder;
// Stored and reported; nothing reads it yet.
extern float particleCullFactorScale;

} // namespace tovi::kov2::geom
