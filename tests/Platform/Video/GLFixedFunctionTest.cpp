/*
 * Checks how fixed-function drawing state becomes GLSL. The states and vertex format are reduced
 * to a key, and the vertex and fragment sources are generated from that key alone. A state missing
 * from the key would let two different draws share a program, while a needless one would multiply
 * programs. The last test covers the other route, where a loaded vertex program is wrapped so that
 * the device's own main runs around it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "Platform/Video/GLFixedFunction.h"

using namespace tovi::platform;

namespace {

constexpr uint32_t c_xyzDiffuse = 0x2 | 0x40;
constexpr uint32_t c_xyzNormalTex1 = 0x2 | 0x10 | 0x100;

TEST(GLFixedFunctionTest, KeysHoldOnlyWhatTheProgramReads)
{
    const FixedFunctionStates defaults;
    // The key of untouched states is the yardstick for every change in the table below.
    const FixedFunctionKey base = buildFixedFunctionKey(defaults, c_xyzDiffuse);
    EXPECT_EQ(base.stages[0].colorOp, 4);
    EXPECT_EQ(base.stages[1].colorOp, 0) << "stages after a disabled one are off";
    EXPECT_EQ(base.stages[0].textured, 0);

    struct Change {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*apply)(FixedFunctionStates&);
        bool changesKey;
    };
    const Change changes[] = {
        {"alpha function without the alpha test", [](FixedFunctionStates& s) { s.renderStates[25] = 5; }, false},
        {"alpha function with the alpha test",
         [](FixedFunctionStates& s) { s.renderStates[15] = 1; s.renderStates[25] = 5; }, true},
        {"a light while lighting is off", [](FixedFunctionStates& s) { s.lightEnabled[2] = true; s.lights[2].type = 1; },
         false},
        {"a light with lighting on",
         [](FixedFunctionStates& s) { s.renderStates[137] = 1; s.lightEnabled[2] = true; s.lights[2].type = 1; }, true},
        {"stage 2 behind a disabled stage 1", [](FixedFunctionStates& s) { s.stageStates[2][1] = 4; }, false},
        {"coordinates of an untextured stage", [](FixedFunctionStates& s) { s.stageStates[0][11] = 1; }, false},
        {"a texture on stage 0", [](FixedFunctionStates& s) { s.textures[0] = 7; }, true},
        {"the texture factor, a colour of the uniforms", [](FixedFunctionStates& s) { s.renderStates[60] = 0xff00ff00u; },
         false},
        {"flat shading", [](FixedFunctionStates& s) { s.renderStates[9] = 1; }, true},
        {"fog with linear vertex fog",
         [](FixedFunctionStates& s) { s.renderStates[28] = 1; s.renderStates[140] = 3; }, true},
        {"culling, done by GL", [](FixedFunctionStates& s) { s.renderStates[22] = 3; }, false},
        {"point sprites on a draw of triangles", [](FixedFunctionStates& s) { s.renderStates[156] = 1; }, false},
        {"argument 0 of a two-argument operation", [](FixedFunctionStates& s) { s.stageStates[0][26] = 3; }, false},
        {"argument 0 of multiply-add",
         [](FixedFunctionStates& s) { s.stageStates[0][1] = 25; s.stageStates[0][26] = 3; }, true},
        {"the result into the temporary register", [](FixedFunctionStates& s) { s.stageStates[0][28] = 5; }, true},
        {"the bump matrix, a uniform", [](FixedFunctionStates& s) { s.stageStates[0][7] = 0x3f800000u; }, false},
    };
    for (const Change& change : changes) {
        // Each case starts from fresh states, so no change carries over into the next.
        FixedFunctionStates states;
        change.apply(states);
        const FixedFunctionKey key = buildFixedFunctionKey(states, c_xyzDiffuse);
        EXPECT_EQ(!(key == base), change.changesKey) << change.what;
        if (!change.changesKey) {
            // Equal keys must hash alike or a lookup would miss an existing program. Different
            // keys may collide, so their hashes are not compared.
            EXPECT_EQ(FixedFunctionKeyHash()(key), FixedFunctionKeyHash()(base)) << change.what;
        }
    }
    // Point sprites and their scaling belong to the key of a point draw.
    FixedFunctionStates sprites;
    sprites.renderStates[156] = sprites.renderStates[157] = 1;
    // Drawing points makes no difference to the key until a point state is switched on.
    EXPECT_TRUE(buildFixedFunctionKey(defaults, c_xyzDiffuse, true) == base);
    const FixedFunctionKey points = buildFixedFunctionKey(sprites, c_xyzDiffuse, true);
    EXPECT_EQ(points.pointSprite, 1);
    EXPECT_EQ(points.pointScale, 1);
    // The format with 0x4 in place of 0x2 marks pre-transformed vertices, which switch the scaling
    // off though its state is still set.
    EXPECT_EQ(buildFixedFunctionKey(sprites, 0x4 | 0x40, true).pointScale, 0) << "pre-transformed points keep their size";
}

TEST(GLFixedFunctionTest, TheVertexFormatShapesTheInputs)
{
    FixedFunctionStates states;
    states.renderStates[137] = 1; // lighting
    // The 0x100 in the format gives one coordinate set, and the bit at 16 makes that set three
    // floats wide.
    const FixedFunctionKey lit = buildFixedFunctionKey(states, c_xyzNormalTex1 | (1u << 16)); // set 0: 3 floats
    EXPECT_EQ(lit.hasNormal, 1);
    EXPECT_EQ(lit.hasDiffuse, 0);
    EXPECT_EQ(lit.texCoordSets, 1);
    EXPECT_EQ(lit.texCoordSize[0], 3);
    EXPECT_EQ(lit.lighting, 1);
    // Pre-transformed vertices are never lit.
    const FixedFunctionKey screen = buildFixedFunctionKey(states, 0x4 | 0x40);
    // The same states with lighting on now give an unlit key: the vertex format overrules the
    // state.
    EXPECT_EQ(screen.screenSpace, 1);
    EXPECT_EQ(screen.lighting, 0);
    // Unknown high bits do not make more than 8 sets.
    EXPECT_LE(buildFixedFunctionKey(states, 0xFFFFFFFFu).texCoordSets, 8);
}

TEST(GLFixedFunctionTest, SourcesFollowTheKey)
{
    FixedFunctionStates states;
    states.renderStates[9] = 1;   // flat
    states.renderStates[15] = 1;  // alpha test
    states.renderStates[25] = 7;  // greater-equal
    states.renderStates[28] = 1;  // fog
    states.renderStates[35] = 3;  // linear table fog
    states.stageStates[0][1] = 2; // select argument 1
    states.stageStates[0][2] = 3; // the texture factor
    std::string vertex, fragment;
    generateFixedFunctionSource(buildFixedFunctionKey(states, c_xyzDiffuse), vertex, fragment);
    // rfind with position 0 can match only at the very start, where GLSL requires the #version
    // line.
    EXPECT_EQ(vertex.rfind("#version 330 core", 0), 0u);
    // Both stages must declare the value flat, since the interpolation qualifiers have to agree
    // between them.
    EXPECT_NE(vertex.find("flat out vec4 v_diffuse"), std::string::npos);
    EXPECT_NE(fragment.find("flat in vec4 v_diffuse"), std::string::npos);
    // The test is written as the negation of passing: a fragment is dropped unless a >= r.
    EXPECT_NE(fragment.find("if (!(a >= r)) discard;"), std::string::npos);
    // Selecting argument 1 reduces the stage to a plain copy of the texture factor, with no
    // multiplication left.
    EXPECT_NE(fragment.find("result.rgb = u_textureFactor.rgb;"), std::string::npos);
    EXPECT_NE(fragment.find("mix(u_fogColor.rgb"), std::string::npos);
    // The vertex format has no normals, so the source must not ask for them.
    EXPECT_EQ(vertex.find("a_normal"), std::string::npos);
}

TEST(GLFixedFunctionTest, ATexturedStageDeclaresTheSamplerOfItsTexturesKind)
{
    struct Case {
        uint8_t kind;
        const char* declaration;
        const char* lookup;
    };
    // A 2D lookup uses two coordinates, while cube and volume lookups need the third as well.
    const Case cases[] = {
        {FFSampler2D, "uniform sampler2D u_stageSampler0;", "texture(u_stageSampler0, v_tex[0].xy)"},
        {FFSamplerCube, "uniform samplerCube u_stageSampler0;", "texture(u_stageSampler0, v_tex[0].xyz)"},
        {FFSampler3D, "uniform sampler3D u_stageSampler0;", "texture(u_stageSampler0, v_tex[0].xyz)"},
    };
    FixedFunctionStates states;
    states.textures[0] = 7;
    // Built before any kind is set, so it shows that the default is the 2D sampler.
    const FixedFunctionKey plain = buildFixedFunctionKey(states, c_xyzNormalTex1);
    for (const Case& c : cases) {
        states.textureKinds[0] = c.kind;
        const FixedFunctionKey key = buildFixedFunctionKey(states, c_xyzNormalTex1);
        EXPECT_EQ(key.stages[0].sampler, c.kind);
        // Just the 2D case may equal the plain key; otherwise a cube or volume texture would get a
        // program with a 2D sampler.
        EXPECT_EQ(key == plain, c.kind == FFSampler2D) << "the kind is part of the key";
        std::string vertex, fragment;
        generateFixedFunctionSource(key, vertex, fragment);
        EXPECT_NE(fragment.find(c.declaration), std::string::npos) << fragment;
        EXPECT_NE(fragment.find(c.lookup), std::string::npos) << fragment;
        EXPECT_NE(vertex.find("gl_Position.y *= u_targetFlip;"), std::string::npos);
    }
    // An untextured stage declares no sampler, whatever was bound before.
    states.textures[0] = 0;
    // The kind of the last case is still set here, so it is the missing texture that removes the
    // sampler.
    std::string vertex, fragment;
    generateFixedFunctionSource(buildFixedFunctionKey(states, c_xyzNormalTex1), vertex, fragment);
    EXPECT_EQ(fragment.find("u_stageSampler"), std::string::npos);
}

TEST(GLFixedFunctionTest, ALoadedVertexProgramsMainRunsInsideTheDevicesOwn)
{
    // The source mixes near misses: "main" in a comment, the longer name "mainly", and a space
    // before the brackets of the real main.
    const std::string source = "#version 330 core\n// main entry\nvoid mainly() {}\nvoid main ()\n{\n"
                               "    gl_Position = vec4(0.0);\n}\n";
    const std::string wrapped = wrapVertexProgram(source);
    // The whole word "main" is renamed, even in the comment, while "mainly" stays as it is.
    EXPECT_EQ(wrapped.rfind("#version 330 core\n// halvoProgramMain entry\nvoid mainly() {}\n"
                            "void halvoProgramMain ()\n",
                            0),
              0u)
        << wrapped;
    // The new main calls the loaded program first, because the flip works on the gl_Position which
    // that program has written.
    EXPECT_NE(wrapped.find("void main()\n{\n    halvoProgramMain();\n    gl_Position.y *= u_targetFlip;\n}\n"),
              std::string::npos);
    // The author's lines keep their numbers: the device's part follows them.
    const auto lines = [](const std::string& text, size_t end) {
        // Counts the line ends before a position, which is the number of lines that come before
        // it.
        return std::count(text.begin(), text.begin() + std::ptrdiff_t(end), '\n');
    };
    // The source has 7 line ends, and the same 7 must precede the added declaration. Anything
    // inserted earlier would shift the line numbers in GLSL error messages.
    EXPECT_EQ(lines(wrapped, wrapped.find("\nuniform float u_targetFlip;")), lines(source, source.size()));
}

} // namespace
