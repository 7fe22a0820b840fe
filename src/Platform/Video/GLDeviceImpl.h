/*
 * The OpenGL device's class, shared by the files that implement it (the
 * device itself, its buffers and draws, its states and programs). Only
 * Platform/Video includes this; everything else sees IGraphicsDevice.
 */
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/GraphicsDevice.h"
#include "Platform/Video/GLFixedFunction.h"
#include "Platform/Video/PlatformVideo.h"

namespace tovi::platform {

// A driver string (GL_VERSION and the like); empty when the driver has none.
std::string glText(GLenum name);

namespace glDevicePrograms {
// A compiled shader object, or 0 with the compiler's log.
GLuint compileStage(GLenum kind, const std::string& source, std::string& log);
// A linked program of the two stages, or 0 with the linker's log.
GLuint linkStages(GLuint vertex, GLuint fragment, std::string& log);
} // namespace glDevicePrograms

class GLDevice final : public IGraphicsDevice {
public:
    GLDevice(NativeWindow* native, SDL_Window* window, SDL_GLContext context)
        : m_native(native), m_window(window), m_context(context)
    {
        setWindowDestroyHook(m_native, &GLDevice::onWindowDestroyed, this);
    }
    ~GLDevice() override;
    GLDevice(const GLDevice&) = delete;
    GLDevice& operator=(const GLDevice&) = delete;

    bool createObjects(std::string& error);

    std::string getVersionText() override { return alive() ? glText(GL_VERSION) : std::string(); }
    std::string getVendorText() override { return alive() ? glText(GL_VENDOR) : std::string(); }
    std::string getRendererText() override { return alive() ? glText(GL_RENDERER) : std::string(); }
    bool getLimits(DeviceLimits& limits) override;
    bool setSwapInterval(int interval) override { return alive() && SDL_GL_SetSwapInterval(interval) == 0; }
    void getBackBufferSize(int32_t& width, int32_t& height) override
    {
        width = height = 0;
        if (alive())
            SDL_GL_GetDrawableSize(m_window, &width, &height);
    }
    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ) override;
    void clear(uint32_t flags, uint32_t colour, float depth, uint32_t stencil) override;
    bool present() override;
    bool drawUserPrimitives(int32_t primitive, uint32_t primitiveCount, const DeviceVertexLayout& layout,
                            uint32_t stride, const void* vertices) override;
    bool readPixel(int32_t x, int32_t y, uint32_t& argb) override;

    // Vertex and index buffers, vertex layouts and the draws from them go
    // here (implemented in a file of their own).
    uint32_t createBuffer(uint32_t kind, uint32_t bytes, bool dynamic) override;
    void releaseBuffer(uint32_t buffer) override;
    void* lockBuffer(uint32_t buffer, uint32_t offset, uint32_t size, uint32_t flags) override;
    bool unlockBuffer(uint32_t buffer) override;
    void setVertexLayout(const DeviceVertexLayout& layout) override;
    void setStreamSource(uint32_t buffer, uint32_t stride) override;
    void setIndices(uint32_t buffer, uint32_t indexSize, int32_t baseVertex) override;
    bool drawPrimitives(int32_t primitive, uint32_t firstVertex, uint32_t primitiveCount) override;
    bool drawIndexedPrimitives(int32_t primitive, uint32_t minIndex, uint32_t vertexCount, uint32_t firstIndex,
                               uint32_t primitiveCount) override;

private:
    struct GLBufferObject {
        GLuint name = 0;
        uint32_t size = 0;
        bool dynamic = false;
        uint32_t locks = 0; // the first one maps the buffer
        // Locks taken while the buffer was mapped already: written here and
        // sent when the last lock ends.
        struct Staged {
            uint32_t offset = 0;
            std::vector<uint8_t> bytes;
        };
        std::vector<Staged> staged;
    };
    GLBufferObject* findBuffer(uint32_t handle);
    // Sets up the block vertex array for the bound stream, indices and
    // layout, binds the program (for points or other primitives) and its
    // viewport uniforms.
    bool prepareBlockDraw(bool points);
    // Points the bound vertex array's attributes at the bound array buffer;
    // block and user-primitive draws share it.
    void setAttributes(const DeviceVertexLayout& layout, uint32_t stride);
    // The attribute arrays each vertex array has on (bit per slot), and the
    // slots whose constant value (white diffuse, else 0) stands: a draw
    // that moves to another buffer of the same layout only re-points the
    // arrays, the calls that cost the driver most per draw.
    uint32_t m_blockArraysOn = 0;
    uint32_t m_userArraysOn = 0;
    uint32_t m_attributeValuesSet = 0;
    // Counts a draw sent to the driver; see m_softwareRasterizer.
    void countDraw();
    uint32_t m_drawsSinceFlush = 0;

    std::map<uint32_t, GLBufferObject> m_buffers;
    uint32_t m_nextBuffer = 1;
    DeviceVertexLayout m_blockLayout;
    bool m_haveBlockLayout = false;
    uint32_t m_vertexSource = 0;
    uint32_t m_vertexSourceStride = 0;
    uint32_t m_indexSource = 0;
    uint32_t m_indexSize = 2;
    int32_t m_baseVertex = 0;
    GLuint m_blockVertexArray = 0;
    bool m_blockArrayValid = false; // the array matches the three below
    GLuint m_arrayBuffer = 0;
    uint32_t m_arrayStride = 0;
    DeviceVertexLayout m_arrayLayout;
    GLuint m_arrayIndexBuffer = 0;
    // The user-primitive array (m_vertexArray over m_streamBuffer) keeps
    // its attributes while the layout and stride stay.
    bool m_userArrayValid = false;
    uint32_t m_userArrayStride = 0;
    DeviceVertexLayout m_userArrayLayout;
    // The vertex array and array buffer bound last: a draw like the one
    // before binds nothing again.
    void bindVertexArray(GLuint array);
    void bindArrayBuffer(GLuint buffer);
    void forgetArrayBuffer(GLuint buffer);
    GLuint m_boundVertexArray = 0;
    GLuint m_boundArrayBuffer = 0;

public:

    // Device states, generated fixed-function programs and device programs
    // go here (implemented in a file of their own).
    int32_t setRenderState(uint32_t state, uint32_t value) override;
    int32_t setTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override;
    int32_t setTransform(uint32_t which, const float* matrix) override;
    int32_t setMaterial(const DeviceMaterial& material) override;
    int32_t setLight(uint32_t index, const DeviceLight& light) override;
    int32_t lightEnable(uint32_t index, bool enable) override;
    int32_t setTexture(uint32_t stage, uint32_t texture) override;
    int32_t setVertexShader(uint32_t handle) override;
    int32_t setPixelShader(uint32_t handle) override;
    int32_t setVertexShaderConstant(uint32_t first, const float* values, uint32_t count) override;
    int32_t setPixelShaderConstant(uint32_t first, const float* values, uint32_t count) override;
    // Fixed-function programs made so far (tests and statistics).
    size_t getFixedFunctionProgramCount() const { return m_fixedPrograms.size(); }
    // A clear writes every channel; the write masks of the states come back after it.
    void restoreWriteMasks();
    // The GL state the translation starts from (front faces, provoking vertex).
    void initStates();

private:
    // States: what the device was sent, the generated programs by key and
    // the uniforms' version (bumped whenever a value they show changes).
    struct FixedProgram {
        GLuint program = 0;
        GLint worldView = -1, projection = -1, textureMatrix = -1, viewport = -1, fog = -1, ambient = -1;
        GLint material = -1, power = -1, lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1;
        GLint lightPosition = -1, lightDirection = -1, lightFactors = -1, lightCone = -1;
        GLint sampler = -1, textureFactor = -1, fogColor = -1, alphaRef = -1, targetFlip = -1;
        GLint point = -1, pointScale = -1, bumpMatrix = -1, bumpLuminance = -1;
        uint64_t uploaded = 0;
        int32_t viewportSeen[4] = {0, 0, 0, 0}; // the viewport its uniform holds
        float flipSeen = 0.0f;                  // the y factor its uniform holds (GL starts it at 0)
    };
    // Looks up a linked program's uniforms, binds it and points its
    // samplers at their stages' units.
    void findUniforms(FixedProgram& program);
    // Sends the viewport and the target's y factor where the program's
    // uniforms hold others.
    void uploadTargetUniforms(FixedProgram& program);
    FixedProgram* fixedProgramFor(uint32_t fvf, bool points);
    void uploadUniforms(FixedProgram& program);
    void applySampler(uint32_t stage);
    void releaseStates();
    FixedFunctionStates m_states;
    float m_world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_textureMatrices[c_ffStages][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                                               {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                                               {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                                               {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    DeviceMaterial m_material;
    float m_vertexConstants[96 * 4] = {};
    float m_pixelConstants[8 * 4] = {};
    uint32_t m_vertexShaderHandle = 0;
    uint32_t m_pixelShaderHandle = 0;
    GLuint m_samplers[c_ffStages] = {};
    // What each sampler was last sent: wrap S, T, R, min and mag filters,
    // the level-of-detail bias.
    struct SamplerValues {
        GLint values[5] = {};
        float lodBias = 0.0f;
        bool valid = false;
    };
    SamplerValues m_samplerValues[c_ffStages];
    std::unordered_map<FixedFunctionKey, FixedProgram, FixedFunctionKeyHash> m_fixedPrograms;
    FixedProgram* m_currentFixed = nullptr;
    uint32_t m_currentFixedFvf = 0;
    bool m_currentFixedPoints = false;
    // Whether the bound program sets the points' size (GL_PROGRAM_POINT_SIZE);
    // without, GL draws them at the size glPointSize was given.
    void useProgramPointSize(bool on);
    bool m_programPointSize = false;
    bool m_keyDirty = true;
    uint64_t m_uniformVersion = 1;
    GLuint m_boundProgram = 0;

public:
    // Binds the program a draw of vertices in format fvf needs (points: a
    // point list); false when there is none to bind.
    bool bindDrawProgram(uint32_t fvf, bool points = false);

public:
    // Textures, render targets and back-buffer reads (implemented in a file
    // of their own). The handle of a texture is its GL name.
    bool supportsTextureFormat(int32_t format) override;
    uint32_t createTexture(uint32_t kind, int32_t format, uint32_t width, uint32_t height, uint32_t depth,
                           uint32_t levels) override;
    void releaseTexture(uint32_t texture) override;
    bool writeTextureLevel(uint32_t texture, uint32_t face, uint32_t level, const void* data, uint32_t pitch) override;
    bool readTextureLevel(uint32_t texture, uint32_t face, uint32_t level, void* data, uint32_t pitch) override;
    uint32_t createSystemTexture(int32_t format, uint32_t width, uint32_t height, uint32_t levels) override;
    bool updateTexture(uint32_t source, uint32_t destination) override;
    bool readBackBuffer(int32_t x, int32_t y, int32_t width, int32_t height, void* argb, uint32_t pitch) override;
    bool readWindowBuffer(int32_t x, int32_t y, int32_t width, int32_t height, void* argb, uint32_t pitch) override;
    bool setRenderTarget(uint32_t colour, uint32_t depth) override;
    // GL_TEXTURE_2D for a 2D texture or one the device did not make, else its target.
    GLenum textureTarget(uint32_t texture) const;

private:
    struct GLTextureObject {
        uint32_t kind = DTKTexture2D;
        int32_t format = 0;
        uint32_t width = 0, height = 0, depth = 1, levels = 1;
        // Unlike its GL name, which a later texture may be given again.
        uint64_t serial = 0;
        // A block-compressed texture held decoded: its blocks as written,
        // by level and face, for reads.
        std::vector<std::vector<uint8_t>> blocks;
    };
    GLTextureObject* findTexture(uint32_t texture);
    // Binds a texture on unit 0 for an upload or a read; the stage's own
    // binding comes back with restoreStageZero.
    void bindForTransfer(const GLTextureObject& object, uint32_t texture);
    void restoreStageZero(const GLTextureObject& object);
    void releaseTextures();
    // The driver rasterizes in software. It decodes a compressed block for
    // every texel it samples (the terrain's textures cost most of a frame
    // so): the device holds those textures as 8-bit RGBA, decoded when
    // written. It shades at flushes: the device flushes every so many draws.
    bool m_softwareRasterizer = false;
    std::map<uint32_t, GLTextureObject> m_textures;
    // System-memory textures live in host memory under handles with the top
    // bit set, which no GL name reaches: each level's rows without padding.
    static constexpr uint32_t c_systemTextureBit = 0x80000000u;
    struct SystemTexture {
        GLTextureObject shape;
        std::vector<std::vector<uint8_t>> levels;
        uint32_t dirtyLevels = 0;
        uint64_t lastDestination = 0; // the serial of the texture the last update wrote (0: none)
    };
    SystemTexture* findSystemTexture(uint32_t texture);
    // The bytes of a level's row in host memory; 0 for a compressed level,
    // which is one run of blocks.
    static uint32_t systemRowBytes(const SystemTexture& texture, uint32_t level);
    bool writeSystemLevel(SystemTexture& texture, uint32_t level, const void* data, uint32_t pitch);
    bool readSystemLevel(const SystemTexture& texture, uint32_t level, void* data, uint32_t pitch) const;
    std::map<uint32_t, SystemTexture> m_systemTextures;
    uint32_t m_nextSystemTexture = 0;
    uint64_t m_textureSerial = 0;
    // Framebuffer objects by (colour, depth) texture pair.
    std::map<std::pair<uint32_t, uint32_t>, GLuint> m_framebuffers;
    // Reads a rectangle of the window or of the bound target.
    bool readRectangle(bool window, int32_t x, int32_t y, int32_t width, int32_t height, void* argb, uint32_t pitch);
    int32_t m_targetWidth = 0;
    int32_t m_targetHeight = 0; // the bound framebuffer object's height; 0: the window
    // Programs turn clip-space y over while a target is bound, so that a
    // texture's row 0 is the picture's top as in every other texture.
    float targetFlip() const { return m_targetHeight != 0 ? -1.0f : 1.0f; }

public:
    // Device programs (implemented in a file of their own): engine vertex
    // and pixel programs by odd handle, and the programs linked from them
    // per pair with each other or with the fixed-function part.
    uint32_t createVertexProgram(const std::string& source, std::string& log) override;
    uint32_t createPixelProgram(const std::string& source, std::string& log) override;
    void releaseProgram(uint32_t handle) override;
    size_t getLinkedProgramCount() const { return m_programPairs.size(); }

private:
    struct EngineProgram {
        GLuint shader = 0;
        bool vertex = false;
        bool setsPointSize = false; // a vertex program that writes gl_PointSize
    };
    struct LinkedPair {
        uint32_t vertexProgram = 0, pixelProgram = 0; // 0: the fixed-function part
        FixedProgram uniforms;
        GLint vertexConstants = -1, pixelConstants = -1;
        uint64_t constantsSeen = 0;
    };
    uint32_t createProgram(bool vertex, const std::string& source, std::string& log);
    bool engineProgramBound() const;
    // Links or finds the pair of the bound programs and binds it.
    bool bindEngineProgram(uint32_t fvf, bool points);
    void releasePrograms();
    std::map<uint32_t, EngineProgram> m_programs;
    uint32_t m_nextProgram = 1;
    std::unordered_map<std::string, LinkedPair> m_programPairs; // by the bytes of the pair's key
    uint64_t m_programConstantVersion = 1; // bumped by each constant upload

public:
    // Occlusion queries (GL sample-count queries), by handle.
    uint32_t createOcclusionQuery() override;
    void releaseOcclusionQuery(uint32_t query) override;
    bool beginOcclusionQuery(uint32_t query) override;
    bool endOcclusionQuery(uint32_t query) override;
    bool getOcclusionQueryResult(uint32_t query, uint32_t& samples) override;

private:
    struct OcclusionQuery {
        GLuint name = 0;
        bool ended = false; // has a result to wait for
    };
    void releaseOcclusionQueries();
    std::map<uint32_t, OcclusionQuery> m_queries;
    uint32_t m_nextQuery = 1;
    uint32_t m_activeQuery = 0;

public:
    // The gamma step over the finished frame (implemented in a file of its own).
    bool applyGamma(float gamma) override;

private:
    // Its program, the frame's copy it reads and an empty vertex array (the
    // triangle's corners come from the vertex index).
    bool prepareGamma(int32_t width, int32_t height);
    void releaseGamma();
    GLuint m_gammaProgram = 0;
    GLint m_gammaPower = -1;
    GLuint m_gammaTexture = 0;
    GLuint m_gammaArray = 0;
    int32_t m_gammaWidth = 0;
    int32_t m_gammaHeight = 0;

private:
    // The context goes with the window: a device whose window was
    // destroyed first answers like one without operations.
    static void onWindowDestroyed(void* user) { static_cast<GLDevice*>(user)->release(); }
    void release();
    bool alive() const { return m_context != nullptr; }

    NativeWindow* m_native;
    SDL_Window* m_window;
    SDL_GLContext m_context;
    GLuint m_vertexArray = 0;
    GLuint m_streamBuffer = 0;
    // The user-primitive draws' vertices: a ring appended to without
    // waiting, its first frame's worth of storage made with the device.
    static constexpr size_t c_streamStartSize = size_t(1) << 20;
    static constexpr size_t c_streamGrowLimit = size_t(32) << 20;
    static constexpr size_t c_noStreamSpace = ~size_t(0);
    // Copies a draw's vertices into the ring (m_streamBuffer bound to
    // GL_ARRAY_BUFFER) at a multiple of the stride; their offset, or
    // c_noStreamSpace.
    size_t appendStream(const void* data, size_t bytes, uint32_t stride);
    // At the end of a frame.
    void fenceStream();
    size_t m_streamCapacity = c_streamStartSize;
    size_t m_streamHead = 0;       // the next append's offset
    size_t m_streamFrameStart = 0; // the frame's first append in this lap
    size_t m_streamUsed = 0;       // bytes appended this frame
    bool m_streamWrapped = false;  // this frame went back to the start
    GLsync m_streamFence = nullptr;
    int32_t m_viewport[4] = {0, 0, 1, 1};
};

} // namespace tovi::platform
