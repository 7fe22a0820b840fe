/*
 * Per-pixel lighting helpers: cube textures whose texels encode a direction
 * for every lookup direction, height fields turned into normal maps, and
 * normal-map mipmaps built by averaging normals rather than colours.
 *
 * Directions are stored as 32-bit TF_ARGB_8888 texels: alpha 255 and each
 * component c as c * 127 + 128 (truncated). Cube faces are written at their
 * own size and must hold 32 bits a texel.
 *
 *     Vec3 light(0.3f, 1.0f, 0.2f);
 *     RefPtr<ITextureCube> cube(makeNormalizedHalfVectorCubeMap(64, TF_ARGB_8888, light, false));
 *     calcCubeMap(cube.get(), 64, light, false, CMLHalfVector);   // after the light moved
 */
#pragma once

#include <cstdint>

#include "Engine/Math/Vector.h"

namespace tovi::kov2::rend {

class ITexture2D;
class ITextureCube;

// What a cube map's texel holds, d being its lookup direction and L the
// normalised vector given.
enum CubeMapLookup : int32_t {
    CMLHalfVector = 1,   // normalise(d + L)
    CMLDotProduct = 2,   // (d.L, d.L, d.L)
    CMLNormalization = 3 // d
};

// The texel for a direction with components in -1 .. 1, and back (the
// decoded vector is only meant to be renormalised).
uint32_t encodeDirection(const Vec3& v);
Vec3 decodeDirection(uint32_t texel);
// The unnormalised lookup direction of column s, row t of a face of edge n.
Vec3 cubeFaceDirection(int32_t face, int32_t s, int32_t t, int32_t n);

// New one-level cube maps of that edge and format, filled by calcCubeMap;
// null when there is no renderer or it makes no cube textures. `light` is
// normalised in place. With saveFaces each face is also saved as
// "ctexface<f>.tga" through the texture manager.
ITextureCube* makeNormalizedHalfVectorCubeMap(int32_t edge, int32_t format, Vec3& light, bool saveFaces);
ITextureCube* makeDotProductCubeMap(int32_t edge, int32_t format, Vec3& light, bool saveFaces);
ITextureCube* makeNormalizationCubeMap(int32_t edge, int32_t format, Vec3& light, bool saveFaces);

// Fills an existing cube texture; false (logged) when a face cannot be had
// or written.
bool calcCubeMap(ITextureCube* cube, int32_t edge, Vec3& light, bool saveFaces, int32_t type);

// Writes the six faces as "ctexfile<f>.raw", four bytes a texel: red, green,
// blue, alpha.
bool dumpNormalizedHalfVectorCubeMap(ITextureCube* cube, int32_t edge);

// Turns the heights in the alpha channel of a 32-bit texture into normals
// (level 0), then rebuilds the lower levels from them.
void heightToNormalMap(ITexture2D* texture);
// Level `level` and those below it, each averaged from the level above
// (level 1 from level 0).
void generateNormalMipmaps(ITexture2D* texture, int32_t level);

} // namespace tovi::kov2::rend
