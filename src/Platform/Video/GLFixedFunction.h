/*
 * The fixed-function pipeline rebuilt as generated GLSL 330 programs. The
 * device keeps the states it was sent (Direct3D 8 numbering); a draw builds
 * the key of exactly the states the program reads plus the inputs of its
 * vertex format, and the device compiles one program per distinct key:
 *
 *     FixedFunctionKey key = buildFixedFunctionKey(states, fvf);
 *     std::string vertex, fragment;
 *     generateFixedFunctionSource(key, vertex, fragment);
 *
 * Values that do not change the code (matrices, colours, fog distances,
 * the alpha reference) are uniforms. No GL here, so the key and the text
 * can be checked without a context.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Platform/DeviceStates.h"

namespace tovi::platform {

constexpr uint32_t c_ffStages = 4;
constexpr uint32_t c_ffLights = 8;
constexpr uint32_t c_ffRenderStates = 256;
constexpr uint32_t c_ffStageStates = 32;

// The states the device was sent, as it keeps them.
struct FixedFunctionStates {
    FixedFunctionStates();

    uint32_t renderStates[c_ffRenderStates];
    uint32_t stageStates[c_ffStages][c_ffStageStates];
    uint32_t textures[c_ffStages];
    uint8_t textureKinds[c_ffStages]; // FixedFunctionSampler of each bound texture
    bool lightEnabled[c_ffLights];
    DeviceLight lights[c_ffLights];
};

// The sampler a textured stage declares: cube and volume textures read
// three coordinates.
enum FixedFunctionSampler : uint8_t { FFSampler2D = 0, FFSamplerCube = 1, FFSampler3D = 2 };

// Every field a byte; zeroed where the program does not read the state, so
// that equal programs have equal keys.
struct FixedFunctionKey {
    uint8_t screenSpace = 0;
    uint8_t hasNormal = 0;
    uint8_t hasDiffuse = 0;
    uint8_t hasSpecular = 0;
    uint8_t texCoordSets = 0;
    uint8_t texCoordSize[8] = {};
    uint8_t lighting = 0;
    uint8_t specular = 0;
    uint8_t localViewer = 0;
    uint8_t normalize = 0;
    uint8_t materialSource[4] = {};
    uint8_t lightType[c_ffLights] = {}; // 0 off, else the device type
    uint8_t flatShade = 0;
    uint8_t fogKind = 0; // 0 none, 1 vertex, 2 table, 3 the vertex's specular alpha
    uint8_t fogMode = 0; // 1 exp, 2 exp2, 3 linear
    uint8_t rangeFog = 0;
    uint8_t alphaFunc = 0; // 0 without the alpha test
    uint8_t pointSprite = 0; // points whose stages read the sprite's own coordinates
    uint8_t pointScale = 0;  // points that shrink with their distance from the eye
    struct Stage {
        uint8_t colorOp = 0, colorArg1 = 0, colorArg2 = 0;
        uint8_t alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;
        uint8_t colorArg0 = 0, alphaArg0 = 0; // the third argument of the operations that take one
        uint8_t resultTemp = 0;               // the result goes to the temporary register, not current
        uint8_t texCoordSet = 0;
        uint8_t texGen = 0;
        uint8_t transformCount = 0;
        uint8_t projected = 0;
        uint8_t textured = 0;
        uint8_t sampler = 0; // FixedFunctionSampler of a textured stage
    } stages[c_ffStages];

    bool operator==(const FixedFunctionKey& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};
static_assert(alignof(FixedFunctionKey) == 1, "bytes only: a key has no padding to compare");

struct FixedFunctionKeyHash {
    size_t operator()(const FixedFunctionKey& key) const;
};

// The y factor of clip space every program applies (-1 while a target is
// bound), and the names a loaded vertex program must not define: its main
// is renamed and called from the device's own.
constexpr const char* c_targetFlipUniform = "u_targetFlip";
constexpr const char* c_programMainName = "halvoProgramMain";
std::string wrapVertexProgram(const std::string& source);
// The generated programs' sampler of a stage.
std::string stageSamplerName(uint32_t stage);

// points: the draw is a point list (point sprites apply to points only).
FixedFunctionKey buildFixedFunctionKey(const FixedFunctionStates& states, uint32_t fvf, bool points = false);
// For a vertex part that feeds a loaded pixel program: every stage passes
// its texture coordinates, whatever its operations, as the program reads
// the coordinates of any stage.
void passEveryStageCoordinates(FixedFunctionKey& key, const FixedFunctionStates& states);
void generateFixedFunctionSource(const FixedFunctionKey& key, std::string& vertex, std::string& fragment);


} // namespace tovi::platform
