/*
 * Collects the meshes to draw for one view and context, sorts them into lists by opacity and own
 * field of view, and draws each list in its pass. Queueing only stores pointers; the view passes,
 * drawAll or endDirectDraw later call each mesh's draw and empty the lists. Through the shared
 * standardMeshDrawState a mesh learns which pass is running and whether it is opaque. Apart from
 * this, a register of meshes serves to load and unload their light maps, which has to wait until
 * the level's palette has been read.
 */
#include "Engine/GeomBase/StandardMeshRenderer.h"

#include <algorithm>
#include <utility>

#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomBase/GeomBaseSettings.h"
#include "Engine/Io/SafeStreamUtil.h"
#include "Engine/IoFile/IFileChangeManager.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/Rend/FrameScopes.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/RendTexture/TextureHandlerTarga.h"
#include "Engine/World/IGame.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_standardMeshRendererSource = "Engine\\GeomBase\\StandardMeshRenderer";
const char* const c_skinningShader = "Shaders/SkinningShader2Bones";
const char* const c_forgotten = "Somebody have forgotten to flush the StandardMeshRenderer";
// A RIFF palette: a 24-byte header, then 256 entries of red, green, blue, flags.
constexpr uint32_t c_palBytes = 1048;
constexpr uint32_t c_palHeader = 24;
// An ".act" palette: 256 entries of red, green, blue.
constexpr uint32_t c_actBytes = 768;
// The first-person models sample the finest mip level whatever the distance.
constexpr float c_fovPassMipBias = -10000.0f;

// Also false without a renderer, in which case loadLightmaps takes the route that converts through
// the palette.
bool paletteTexturesSupported()
{
    return rend::renderer != nullptr && rend::renderer->isTextureFormatSupported(rend::TF_P_8);
}

} // namespace

StandardMeshRenderer::StandardMeshRenderer()
{
    using rend::ViewPassFrame;
    using rend::ViewSlot;
    // The objects drawn next light their meshes with the view's sun.
    m_viewPasses.emplace_back(ViewSlot::ObjectLighting,
                              [this](const ViewPassFrame& frame) { setLightDirection(frame.sunDirection); });
    // The flag is passed on rather than tested here, because a pass that is not to draw must still
    // empty its lists.
    m_viewPasses.emplace_back(ViewSlot::OpaqueMeshes,
                              [this](const ViewPassFrame& frame) { drawOpaquePass(frame.drawOpaqueObjects); });
    m_viewPasses.emplace_back(ViewSlot::TranslucentMeshes, [this](const ViewPassFrame& frame) {
        drawTranslucentPass(frame.drawTransparentObjects);
    });
    // The weapon in hand, sun-lit, over the depth the application cleared.
    m_viewPasses.emplace_back(ViewSlot::FirstPerson, [this](const ViewPassFrame& frame) {
        if (!frame.drawObjects)
            return;
        rend::FrameStateScope lit;
        rend::applySunLighting(frame);
        if (rend::frameStatesBound())
            rend::States::setTextureMipmapBias(0, c_fovPassMipBias);
        drawFovPass(frame.drawOpaqueObjects);
    });
}

StandardMeshRenderer::~StandardMeshRenderer()
{
    // The pass callbacks hold this, so they go before anything else is torn down. The palette
    // listener's callback holds it too and is cut off next.
    m_viewPasses.clear();
    if (m_paletteListener.get() != nullptr) {
        m_paletteListener->detach();
        if (io::fileChangeManager != nullptr)
            io::fileChangeManager->removeListener(m_paletteListener.get());
    }
}

void StandardMeshRenderer::init()
{
    // A missing builder is reported but not fatal: the passes test for it and draw without its
    // begin and end calls.
    m_shaderBuilder = holdStandardMeshShaderBuilder();
    if (m_shaderBuilder.get() == nullptr)
        DebugMessage(DTAssert, c_standardMeshRendererSource, __LINE__, "m_shaderBuilder != 0");
}

// ---- Lists ----

void StandardMeshRenderer::addMesh(IStandardMeshGeometry* mesh)
{
    if (mesh == nullptr) {
        DebugMessage(DTAssert, c_standardMeshRendererSource, __LINE__, "mesh != 0");
        return;
    }
    // Just the pointer is kept, so a mesh has to take itself out with removeMesh before it is
    // destroyed. A mesh added twice needs two removals, as each erases one entry.
    m_meshes.push_back(mesh);
}

void StandardMeshRenderer::removeMesh(IStandardMeshGeometry* mesh)
{
    if (mesh == nullptr) {
        DebugMessage(DTAssert, c_standardMeshRendererSource, __LINE__, "mesh != 0");
        return;
    }
    auto found = std::find(m_meshes.begin(), m_meshes.end(), mesh);
    if (found == m_meshes.end()) {
        DebugMessage(DTError, c_standardMeshRendererSource, __LINE__) << "Couldn't find StandardMesh in list";
        return;
    }
    m_meshes.erase(found);
}

// The lists carry no view of their own: whatever they hold is drawn with the current pair. A
// change of pair while meshes still wait is therefore reported, and those meshes stay queued and
// would be drawn with the new view. Plain and animated queueing each check their own lists.
void StandardMeshRenderer::checkPair(rend::IRenderView* view, IDrawContext* context, bool animated)
{
    if (view == m_currentView && context == m_currentContext)
        return;
    // With both pointers null no pair has been set yet, so there is nothing to have forgotten.
    bool paired = m_currentView != nullptr || m_currentContext != nullptr;
    if (paired && !animated &&
        !(m_drawMeshesFov.empty() && m_drawMeshesTrans.empty() && m_drawMeshesOpaque.empty()))
        DebugMessage(DTAssert, c_standardMeshRendererSource, __LINE__,
                     "m_drawMeshesFov.empty() && m_drawMeshesTrans.empty() && m_drawMeshesOpaque.empty()")
            << c_forgotten;
    if (paired && animated) {
        if (!m_drawAnimatedMeshes.empty())
            DebugMessage(DTAssert, c_standardMeshRendererSource, __LINE__, "m_drawAnimatedMeshes.empty()") << c_forgotten;
        if (!m_drawAnimatedMeshesFov.empty())
            DebugMessage(DTAssert, c_standardMeshRendererSource, __LINE__, "m_drawAnimatedMeshesFov.empty()") << c_forgotten;
    }
    m_currentView = view;
    m_currentContext = context;
}

// Opacity is tested first, so a mesh with alpha 200 and its own field of view goes to the
// translucent list, not the field-of-view one. A field of view of -1 means the mesh has none of
// its own. Alpha 255, no own field of view and render type 2 puts the mesh in two lists, and its
// draw is then called once in each pass.
void StandardMeshRenderer::queueMesh(IStandardMeshGeometry* mesh, rend::IRenderView* view, IDrawContext* context)
{
    checkPair(view, context, false);
    if (mesh->getAlpha() != 255) {
        m_drawMeshesTrans.push_back(mesh);
    } else if (mesh->getFov() != -1.0f) {
        m_drawMeshesFov.push_back(mesh);
    } else {
        // An opaque mesh with translucent or fading blocks draws in both passes.
        if (mesh->getRenderType() == 2)
            m_drawMeshesTrans.push_back(mesh);
        m_drawMeshesOpaque.push_back(mesh);
    }
}

// Alpha plays no part here: a fading animated mesh stays in its list, and drawMeshes tells it
// through the opaque flag.
void StandardMeshRenderer::queueAnimatedMesh(IStandardMeshGeometry* mesh, rend::IRenderView* view,
                                             IDrawContext* context)
{
    checkPair(view, context, true);
    (mesh->getFov() != -1.0f ? m_drawAnimatedMeshesFov : m_drawAnimatedMeshes).push_back(mesh);
}

// ---- Passes ----

void StandardMeshRenderer::drawMeshes(MeshList& list)
{
    for (IStandardMeshGeometry* mesh : list) {
        standardMeshDrawState.opaque = mesh->getAlpha() == 255;
        mesh->draw(m_currentView, m_currentContext);
    }
    // Back to the resting value, so that a draw made outside the lists does not inherit the last
    // mesh's state.
    standardMeshDrawState.opaque = true;
}

// Clears the list even when draw is false; otherwise the skipped meshes would still be waiting
// when the next view queues its own.
void StandardMeshRenderer::drawList(MeshList& list, bool draw)
{
    if (draw && !list.empty()) {
        if (m_shaderBuilder.get() != nullptr)
            m_shaderBuilder->beginRendering(m_currentView, false);
        drawMeshes(list);
        if (m_shaderBuilder.get() != nullptr)
            m_shaderBuilder->endRendering();
    }
    list.clear();
}

// Made on first need and then kept. While there is no shader, each pass that calls this tries
// again, unless software skinning is forced or the renderer has no vertex shaders.
void StandardMeshRenderer::makeSkinningShader()
{
    if (forceSwSkinning || m_skinningShader.get() != nullptr || rend::renderer == nullptr ||
        rend::renderer->getVertexShaderVersion() == 0)
        return;
    m_skinningShader.reset(rend::renderer->loadVertexShader(c_skinningShader, {c_skinnedVertexFormat}));
    if (m_skinningShader.get() == nullptr)
        DebugMessage(DTError, c_standardMeshRendererSource, __LINE__) << c_skinningShader << " vertex shader not created";
}

void StandardMeshRenderer::drawFovPass(bool draw)
{
    // The mode has to be set before the lists draw, since meshes can read it in their draw call.
    // It returns to SMPOpaque afterwards, the value the code between passes relies on.
    standardMeshDrawState.passMode = SMPOwnFov;
    makeSkinningShader();
    drawList(m_drawAnimatedMeshesFov, draw);
    drawList(m_drawMeshesFov, draw);
    standardMeshDrawState.passMode = SMPOpaque;
}

void StandardMeshRenderer::drawOpaquePass(bool draw)
{
    standardMeshDrawState.passMode = SMPOpaque;
    makeSkinningShader();
    drawList(m_drawAnimatedMeshes, draw);
    drawList(m_drawMeshesOpaque, draw);
}

// Needs no skinning shader: queueAnimatedMesh does not put anything in the translucent list.
void StandardMeshRenderer::drawTranslucentPass(bool draw)
{
    standardMeshDrawState.passMode = SMPTranslucent;
    drawList(m_drawMeshesTrans, draw);
    standardMeshDrawState.passMode = SMPOpaque;
}

// Draws the three plain lists at once inside a single begin and end of the shader builder,
// translucent meshes last so that they blend over the opaque ones. The animated lists are not
// touched.
void StandardMeshRenderer::drawAll()
{
    if (m_shaderBuilder.get() != nullptr)
        m_shaderBuilder->beginRendering(m_currentView, true);
    standardMeshDrawState.passMode = SMPOwnFov;
    drawMeshes(m_drawMeshesFov);
    standardMeshDrawState.passMode = SMPOpaque;
    drawMeshes(m_drawMeshesOpaque);
    standardMeshDrawState.passMode = SMPTranslucent;
    drawMeshes(m_drawMeshesTrans);
    standardMeshDrawState.passMode = SMPOpaque;
    if (m_shaderBuilder.get() != nullptr)
        m_shaderBuilder->endRendering();
    m_drawMeshesFov.clear();
    m_drawMeshesOpaque.clear();
    m_drawMeshesTrans.clear();
}

// Swapping twice with the same store restores the first state, which is how beginDirectDraw and
// endDirectDraw set the queue aside and bring it back. The animated lists stay where they are.
void StandardMeshRenderer::swapQueued(Queued& other)
{
    m_drawMeshesOpaque.swap(other.opaque);
    m_drawMeshesTrans.swap(other.trans);
    m_drawMeshesFov.swap(other.fov);
    std::swap(m_currentView, other.view);
    std::swap(m_currentContext, other.context);
}

// Must be followed by endDirectDraw before it is called again: a second call in between would swap
// the waiting meshes back in. The lists start empty and without a pair, so the first mesh queued
// sets its own view without a report from checkPair.
void StandardMeshRenderer::beginDirectDraw(rend::IRenderView* view, bool flag)
{
    // The sky draws between the view's passes: what they queued waits for
    // them, drawn neither now nor under the sky's view.
    swapQueued(m_asideForDirectDraw);
    if (m_shaderBuilder.get() != nullptr)
        m_shaderBuilder->beginRendering(view, flag);
}

void StandardMeshRenderer::endDirectDraw()
{
    // Meshes queued since beginDirectDraw are drawn here in the current pass mode, which is not
    // switched from list to list as in drawAll.
    drawMeshes(m_drawMeshesFov);
    drawMeshes(m_drawMeshesOpaque);
    drawMeshes(m_drawMeshesTrans);
    if (m_shaderBuilder.get() != nullptr)
        m_shaderBuilder->endRendering();
    m_drawMeshesFov.clear();
    m_drawMeshesOpaque.clear();
    m_drawMeshesTrans.clear();
    swapQueued(m_asideForDirectDraw);
    // After the swap the store holds the direct draw's own pair. Clearing it lets the next
    // beginDirectDraw start with none and keeps no pointer to a view that may be gone.
    m_asideForDirectDraw.view = nullptr;
    m_asideForDirectDraw.context = nullptr;
}

// ---- Light maps ----

void StandardMeshRenderer::reloadLightmaps()
{
    // The order matters: loadLightmaps returns at once while the maps still count as loaded.
    unloadLightmaps();
    loadLightmaps();
}

void StandardMeshRenderer::loadLightmaps()
{
    // Without the palette the indexes could not be turned into colours, so a call that comes too
    // early does nothing and can be repeated later.
    if (m_lightmapsLoaded || !m_paletteLoaded)
        return;
    // Light maps are the level's, not textures to precache.
    bool recording = rend::textureManager != nullptr ? rend::textureManager->setRecordFlags(false) : false;
    // Without palettized textures the Targa reader turns the light maps'
    // indexes into colours through the level's palette.
    rend::TextureHandlerTarga* targa = nullptr;
    const uint8_t* previousPalette = nullptr;
    std::array<uint8_t, 768> colours{};
    // targa stays null where palettized textures work, and everything that depends on it below is
    // then skipped.
    if (!paletteTexturesSupported() && rend::textureManager != nullptr)
        targa = dynamic_cast<rend::TextureHandlerTarga*>(rend::textureManager->findHandler("TGA"));
    if (targa != nullptr) {
        for (size_t i = 0; i < m_palette.size(); ++i) {
            // The order is turned round, as m_palette starts with red and this table with blue:
            // entry 1 of 10, 20, 30 becomes 30, 20, 10 in bytes 3 to 5.
            colours[3 * i] = m_palette[i][2];
            colours[3 * i + 1] = m_palette[i][1];
            colours[3 * i + 2] = m_palette[i][0];
        }
        previousPalette = targa->getPalette();
        targa->setPalette(colours.data());
        rend::textureManager->setSkipMipmapsOverride(1);
        bool prefer16 = rend::renderer != nullptr && rend::renderer->getPrefer16BitTextures();
        rend::textureManager->setFormatOverride(rend::TF_P_8, prefer16 ? rend::TF_RGB_565 : rend::TF_RGB_888);
    }
    // Copied: a light map load may register or remove meshes.
    MeshList meshes = m_meshes;
    for (IStandardMeshGeometry* mesh : meshes)
        mesh->loadLightmap();
    if (targa != nullptr) {
        // The handler was given a pointer into the local colours array, so the previous palette
        // has to be back before this method returns.
        targa->setPalette(previousPalette);
        rend::textureManager->setSkipMipmapsOverride(-1);
        rend::textureManager->clearFormatOverrides();
    }
    if (rend::textureManager != nullptr)
        rend::textureManager->setRecordFlags(recording);
    m_lightmapsLoaded = true;
}

void StandardMeshRenderer::unloadLightmaps()
{
    if (!m_lightmapsLoaded)
        return;
    // A copy, for the same reason as when loading: the register may change while the meshes are
    // called.
    MeshList meshes = m_meshes;
    for (IStandardMeshGeometry* mesh : meshes)
        mesh->unloadLightmap();
    m_lightmapsLoaded = false;
}

// Reads 256 entries of stride bytes from offset on, using the first three bytes of each and
// setting the fourth value to 255. The caller's numbers must fit: the last byte used is offset +
// 255 x stride + 2, so 1046 of 1048 for ".pal" and 767 of 768 for ".act". On failure m_palette is
// unchanged.
bool StandardMeshRenderer::readPalette(const std::string& path, uint32_t bytes, uint32_t offset, uint32_t stride)
{
    if (io::fileManager == nullptr)
        return false;
    RefPtr<INonlinearStream> stream(io::fileManager->open(path, OMOpenExisting, OARead, 0));
    if (stream.get() == nullptr)
        return false;
    std::vector<uint8_t> data(bytes);
    // A file shorter than its palette is no palette.
    if (!SafeStreamUtil::safeReadBytes(stream.get(), data.data(), bytes))
        return false;
    for (uint32_t i = 0; i < 256; ++i) {
        const uint8_t* entry = &data[offset + i * stride];
        m_palette[i] = {entry[0], entry[1], entry[2], 255};
    }
    return true;
}

void StandardMeshRenderer::paletteChanged()
{
    if (paletteTexturesSupported())
        loadLightmapPalette();
    else
        loadLightmaps();
}

// Run once per level, before loadLightmaps, which it enables but does not call. The listener is
// made once and moved to the new level's files, whether or not they exist yet.
void StandardMeshRenderer::loadLightmapPalette()
{
    std::string base = world::getCurrentLevelFolder() + "ObjectLightmaps/Palette";
    if (m_paletteListener.get() == nullptr)
        m_paletteListener.reset(new rend::FileChangeForwarder([this](const std::string&) { paletteChanged(); }));
    if (io::fileChangeManager != nullptr) {
        // Each level load asks again: the files of the last one are dropped.
        io::fileChangeManager->removeListener(m_paletteListener.get());
        io::fileChangeManager->addListener(m_paletteListener.get(), base + ".pal", 0);
        io::fileChangeManager->addListener(m_paletteListener.get(), base + ".act", 0);
    }
    // ".act" is tried only when ".pal" cannot be read. With neither, index i becomes red 0 and
    // green and blue i, so 200 gives 0, 200, 200, a cyan ramp that still shows light and dark.
    if (!readPalette(base + ".pal", c_palBytes, c_palHeader, 4) && !readPalette(base + ".act", c_actBytes, 0, 3))
        for (uint32_t i = 0; i < 256; ++i)
            m_palette[i] = {0, static_cast<uint8_t>(i), static_cast<uint8_t>(i), 255};
    m_paletteLoaded = true;
    DebugMessage(DTDebug, c_standardMeshRendererSource, __LINE__) << "Loaded lightmap palette";
}

} // namespace tovi::kov2::geom
