// The standard mesh renderer (IStandardMeshRenderer.h): the registered
// instances, the queued lists of the frame, the light-map palette and the
// skinning vertex shader of hardware-skinned meshes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/IStandardMeshRenderer.h"
#include "Engine/GeomBase/StandardMeshShaderBuilder.h"
#include "Engine/Rend/FileChangeForwarder.h"
#include "Engine/Rend/IDeviceShader.h"
#include "Engine/Rend/ViewPass.h"

namespace tovi::kov2::geom {

class StandardMeshRenderer final : public RefCounted<IStandardMeshRenderer> {
public:
    static constexpr uint32_t c_classId = 0x044c881c;
    static constexpr const char* c_classIdentifier = "tovi.kov2.geom.StandardMeshRenderer.Standard";
    // The vertex format of hardware-skinned meshes.
    static constexpr uint32_t c_skinnedVertexFormat = 0x804851;

    // One palette entry: red, green, blue, alpha.
    using PaletteEntry = std::array<uint8_t, 4>;

    // Registers its passes of each view: the sun for the objects, the
    // opaque, translucent and first-person meshes.
    StandardMeshRenderer();

    void init() override;
    void drawFovPass(bool draw) override;
    void drawOpaquePass(bool draw) override;
    void drawTranslucentPass(bool draw) override;
    void drawAll() override;
    void addMesh(IStandardMeshGeometry* mesh) override;
    void removeMesh(IStandardMeshGeometry* mesh) override;
    void queueMesh(IStandardMeshGeometry* mesh, rend::IRenderView* view, IDrawContext* context) override;
    void queueAnimatedMesh(IStandardMeshGeometry* mesh, rend::IRenderView* view, IDrawContext* context) override;
    void beginDirectDraw(rend::IRenderView* view, bool flag) override;
    void endDirectDraw() override;
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool isEnabled() override { return m_enabled; }
    void setLightDirection(const Vec3& direction) override { m_lightDirection = direction; }
    const Vec3& getLightDirection() override { return m_lightDirection; }
    void setSunColor(const Vec3& colour) override { m_sunColor = colour; }
    const Vec3& getSunColor() override { return m_sunColor; }
    void setSkyColor(const Vec3& colour) override { m_skyColor = colour; }
    const Vec3& getSkyColor() override { return m_skyColor; }
    void reloadLightmaps() override;
    void loadLightmaps() override;
    void unloadLightmaps() override;
    void loadLightmapPalette() override;

    // What the passes and the tests read.
    const std::vector<IStandardMeshGeometry*>& getMeshes() const { return m_meshes; }
    const std::vector<IStandardMeshGeometry*>& getOpaqueList() const { return m_drawMeshesOpaque; }
    const std::vector<IStandardMeshGeometry*>& getTranslucentList() const { return m_drawMeshesTrans; }
    const std::vector<IStandardMeshGeometry*>& getFovList() const { return m_drawMeshesFov; }
    const std::vector<IStandardMeshGeometry*>& getAnimatedList() const { return m_drawAnimatedMeshes; }
    const std::vector<IStandardMeshGeometry*>& getAnimatedFovList() const { return m_drawAnimatedMeshesFov; }
    // The palette the light maps use; valid once loaded.
    const std::array<PaletteEntry, 256>& getPalette() const { return m_palette; }
    bool isPaletteLoaded() const { return m_paletteLoaded; }
    bool areLightmapsLoaded() const { return m_lightmapsLoaded; }

protected:
    ~StandardMeshRenderer() override;

private:
    using MeshList = std::vector<IStandardMeshGeometry*>;

    // Each mesh of the list with the builder's bracket around them; emptied either way.
    void drawList(MeshList& list, bool draw);
    void drawMeshes(MeshList& list);
    // Whether a new (view, context) pair meets items still waiting in the lists.
    void checkPair(rend::IRenderView* view, IDrawContext* context, bool animated);
    void makeSkinningShader();
    bool readPalette(const std::string& path, uint32_t bytes, uint32_t offset, uint32_t stride);
    void paletteChanged();

    Vec3 m_lightDirection;
    Vec3 m_sunColor;
    Vec3 m_skyColor;
    MeshList m_meshes;
    MeshList m_drawMeshesOpaque;
    MeshList m_drawMeshesTrans;
    MeshList m_drawMeshesFov;
    MeshList m_drawAnimatedMeshes;
    MeshList m_drawAnimatedMeshesFov;
    rend::IRenderView* m_currentView = nullptr;
    IDrawContext* m_currentContext = nullptr;
    // What the view's passes queued before a direct draw, and their view:
    // set aside while the direct draw draws only its own meshes.
    struct Queued {
        MeshList opaque, trans, fov;
        rend::IRenderView* view = nullptr;
        IDrawContext* context = nullptr;
    };
    void swapQueued(Queued& other);
    Queued m_asideForDirectDraw;
    bool m_enabled = true;
    RefPtr<IStandardMeshShaderBuilder> m_shaderBuilder;
    bool m_lightmapsLoaded = false;
    bool m_paletteLoaded = false;
    RefPtr<rend::IVertexShader> m_skinningShader;
    std::array<PaletteEntry, 256> m_palette{};
    // Registered with the file change manager for the palette files.
    RefPtr<rend::FileChangeForwarder> m_paletteListener;
    std::vector<rend::ViewPassRegistration> m_viewPasses;
};

} // namespace tovi::kov2::geom
