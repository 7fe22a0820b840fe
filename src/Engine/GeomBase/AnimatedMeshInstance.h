/*
 * One object's animated mesh: an instance of an AnimatedMesh template that
 * draws the template's blocks posed by its skeleton's current bone
 * matrices. The owner binds the skeleton once (ISkinnedGeometry); the first
 * bound instance prepares the shared template for one of two methods:
 *
 *   - hardware skinning: the bone palette of the chosen LOD goes to vertex
 *     program constants (c9 on) and "Shaders/SkinningShader2Bones" blends
 *     the two influences of every vertex on the device;
 *   - software skinning: the skin blends the LOD's positions on the CPU and
 *     they are written into the template's dynamic vertex block each draw.
 *
 * An instance without skeleton (or whose template has no skin) draws the
 * file's vertices like a static mesh. Instances queue in the standard mesh
 * renderer's animated lists and draw when it flushes them; the shadow
 * context draws the coarsest LOD at once. Instances live in the geometry
 * module's animated mesh instance pool.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Geom/IStandardMeshRenderer.h"
#include "Engine/GeomBase/AnimatedMeshTemplate.h"
#include "Engine/GeomBase/ISkinnedGeometry.h"
#include "Engine/GeomBase/MeshInstanceBase.h"
#include "Engine/GeomBase/StandardMeshTemplate.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/Math/Mat4.h"
#include "Engine/World/IGeometryInstance.h"

namespace tovi::kov2::rend {
class IVertexShader;
}

namespace tovi::kov2::geom {

// Steered by the console (animatedMeshSunFactor, animatedMeshSkyColor).
extern float animatedMeshSunFactor;
extern Vec3 animatedMeshSkyColor;

class AnimatedMeshInstance final
    : public MeshInstanceBase<AnimatedMeshTemplate, ISkinnedGeometry, IScalable, IOwnFovGeometry> {
public:
    // Global LOD percent shares of animated meshes: normally, and zoomed in.
    static constexpr float c_lodShare = 0.05f;
    static constexpr float c_zoomedLodShare = 0.5f;
    static constexpr float c_zoomedFov = 0.5f;
    // Past this distance measure software skinning blends the first bone only.
    static constexpr float c_fullBlendMeasure = 100.0f;
    // Hardware skinning grows the palette's box by this on every side.
    static constexpr float c_paletteBoxMargin = 0.7f;

    // Null, with the Error "mem err", when the pool does not exist.
    static AnimatedMeshInstance* create(AnimatedMeshTemplate* meshTemplate);
    static void operator delete(void* memory);

    // IGeometryInstance. Without context the instance queues in the
    // renderer; the ray tracer's context draws nothing; others draw at once.
    void render(rend::IRenderView* view, IDrawContext* context) override;
    bool acceptsContext(IDrawContext* context) override;
    IGeometryTemplate* getTemplate() override;
    void loadLightmap() override {}
    void unloadLightmap() override {}

    // IStandardMeshGeometry: the renderer's call back.
    void draw(rend::IRenderView* view, IDrawContext* context) override;

    // ISkinnedGeometry.
    void setSkeleton(const Skeleton* skeleton) override;
    void setTextureMatrix(const Mat4& matrix) override { m_textureMatrix = matrix; }

    // Draws posed by the skeleton (unposed without one).
    void drawSkinned(rend::IRenderView* view, IDrawContext* context);
    // The LOD of a normal draw: the template's distances against a share of
    // the global LOD percent (a twentieth, half when zoomed in); measure
    // receives the distance measure. 0 with an own field of view or no view.
    int32_t chooseLod(rend::IRenderView* view, float& measure);

    const Skeleton* getSkeleton() const { return m_skeleton; }
    const Mat4& getTextureMatrix() const { return m_textureMatrix; }
    float getUShift() const { return m_textureMatrix.m[3][0]; }
    // The LOD the last skinned draw chose (-1 outside a draw and after a failure).
    int32_t getLastLod() const { return m_lastLod; }

protected:
    ~AnimatedMeshInstance() override;

private:
    explicit AnimatedMeshInstance(AnimatedMeshTemplate* meshTemplate);
    // The template's blocks of a LOD as the file has them (no skeleton).
    void drawUnposed(rend::IRenderView* view, IDrawContext* context);
    void drawHardware(rend::IRenderView* view, const MeshLod& lod, bool shadow);
    bool drawSoftware(rend::IRenderView* view, const MeshLod& lod, bool shadow, bool firstBoneOnly);
    void setHardwareConstants(rend::IRenderView* view, bool shadow);
    void setPaletteConstants(uint32_t lod);
    bool fillSkinnedVertices(const MeshLod& lod, rend::VertexBlock* target, bool firstBoneOnly);
    void growRadius(const MeshLod& lod);
    // The blocks of the LOD in use through the shared LOD drawing; with the
    // program for hardware-skinned blocks, from the dynamic block for software.
    void drawBlocks(rend::IRenderView* view, const MeshLod& lod, rend::IVertexShader* program,
                    rend::VertexBlock* vertexOverride);
    void drawShadowCaster(const MeshLod& lod);

    const Skeleton* m_skeleton = nullptr;
    Mat4 m_textureMatrix = Mat4::identity();
    int32_t m_lodInUse = -1;
    float m_measure = 0.0f;
    int32_t m_lastLod = -1;
};

} // namespace tovi::kov2::geom
