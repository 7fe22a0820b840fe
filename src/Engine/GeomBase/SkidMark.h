/*
 * Skid marks: the tyre tracks vehicles leave on the ground. One SkidMark
 * template holds what every track shares (textures, the two program pairs,
 * one dynamic vertex block, a table of 32 ground materials) and a ring of
 * vertex strips, one per track that can exist at once. Each track is a
 * SkidMarkInstance fed points as the wheel moves: the left and right edge
 * of the wheel's contact, the ground material and an alpha. Points are
 * given relative to an origin (where the track starts); the strip is drawn
 * as a triangle strip in the space of the instance's matrix:
 *
 *     RefPtr<SkidMark> marks(new SkidMark());
 *     marks->setNumSkidMarks(20);                    // before the first instance
 *     SkidMarkInstance* track = marks->createInstance();
 *     track->addFirstPoint(origin, left, right, material, 1.0f);
 *     if (!track->addPoint(origin, left2, right2, material, 1.0f))
 *         ...                                        // full: start a new track
 *     track->render(view, nullptr);
 *
 * When the ring is full the next instance takes the oldest strip; the track
 * that had it stops (draws nothing, takes no more points).
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/Geom/PlainGeometryInstance.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/IGeometryInstance.h"

namespace tovi::kov2::rend {
class IPixelShader;
class ITexture;
class ITextureCube;
class IVertexShader;
class VertexBlock;
} // namespace tovi::kov2::rend

namespace tovi::kov2::geom {

class SkidMarkInstance;

struct SkidMarkVertex {
    Vec3 position;
    uint32_t colour = 0xffffffffu;
    float u = 0.0f;
    float v = 0.0f;
    Vec3 binormal;
    Vec3 tangent;
    Vec3 normal;
};
static_assert(sizeof(SkidMarkVertex) == 60, "the vertex block's stride");

class SkidMark final : public RefCounted<IGeometryTemplate> {
public:
    static constexpr uint32_t c_classId = 0xb7f789fc;
    static constexpr uint32_t c_iidSkidMark = 0xad3366fc;
    static constexpr uint32_t c_vertexFormat = 0x124441;
    static constexpr int32_t c_materialCount = 32;
    static constexpr int32_t c_cubeMapEdge = 64;

    SkidMark();
    ~SkidMark() override;

    IBase* queryInterface(uint32_t iid) override;
    uint32_t getClassId() override { return c_classId; }
    void setName(const std::string& name) override { m_name = name; }
    const std::string& getName() override { return m_name; }
    // A track of its own; null (with a warning) while no strip count is set.
    IGeometryInstance* createGeometry() override;
    SkidMarkInstance* createInstance();

    void setTexture(const std::string& name);
    // Without the texture bump mapping goes off.
    void setBumpTexture(const std::string& name);
    void setMaxSegmentLength(float length) { m_maxSegmentLengthSquared = length * length; }
    float getMaxSegmentLength() const;
    void setMaxPoints(int32_t points) { m_maxPoints = points; }
    int32_t getMaxPoints() const { return m_maxPoints; }
    void setBumpEnabled(bool on) { m_bumpEnabled = on; }
    bool isBumpEnabled() const { return m_bumpEnabled; }
    // Material indexes outside 0 .. 31 are ignored (read as material 0).
    void setMaterialWidth(int32_t material, float width);
    void setMaterialMaxAlpha(int32_t material, float alpha);
    void setMaterialColor(int32_t material, const Vec3& colour);
    const Vec3& getMaterialColor(int32_t material) const { return m_materialColours[clampMaterial(material)]; }
    float getMaterialWidth(int32_t material) const { return m_materialWidths[clampMaterial(material)]; }
    float getMaterialMaxAlpha(int32_t material) const { return m_materialMaxAlphas[clampMaterial(material)]; }
    void setBumpScale(float scale) { m_bumpScale = scale; }
    float getBumpScale() const { return m_bumpScale; }
    // Resizes the ring, every strip emptied; a track whose strip went stops.
    void setNumSkidMarks(int32_t count);
    int32_t getNumSkidMarks() const { return m_stripCount; }
    // The direction to the sun, for the bump program.
    void setSunDirection(const Vec3& direction) { m_sunDirection = direction; }
    const Vec3& getSunDirection() const { return m_sunDirection; }
    float getColumnWidth() const { return m_columnWidth; }

    // ---- for the instances ----
    static int32_t clampMaterial(int32_t material)
    {
        return material >= 0 && material < c_materialCount ? material : 0;
    }
    // The strip, while the instance that took it still holds it; else null.
    std::vector<SkidMarkVertex>* stripOf(const SkidMarkInstance* instance, int32_t index);
    void removeInstance(SkidMarkInstance* instance);
    void resetColumnWidth() { m_columnWidth = 1.0f / 32.0f; }
    // Copies the strip into the shared block and draws it.
    void drawStrip(const std::vector<SkidMarkVertex>& strip);

private:
    void createResources();

    std::vector<SkidMarkInstance*> m_instances;
    std::string m_name;
    RefPtr<rend::IVertexShader> m_vertexShaderBump;
    RefPtr<rend::IVertexShader> m_vertexShaderNoBump;
    RefPtr<rend::IPixelShader> m_pixelShaderBump;
    RefPtr<rend::IPixelShader> m_pixelShaderNoBump;
    RefPtr<rend::VertexBlock> m_vertexBlock;
    float m_maxSegmentLengthSquared = 0.25f;
    int32_t m_maxPoints = 50;
    std::array<float, c_materialCount> m_materialWidths{};
    std::array<float, c_materialCount> m_materialMaxAlphas{};
    std::array<Vec3, c_materialCount> m_materialColours{};
    bool m_bumpEnabled = true;
    float m_bumpScale = 1.0f;
    float m_columnWidth = 1.0f / 32.0f;
    RefPtr<rend::ITextureCube> m_normalizationCubeMap;
    RefPtr<rend::ITexture> m_bumpTexture;
    RefPtr<rend::ITexture> m_colourTexture;
    std::vector<std::vector<SkidMarkVertex>> m_strips;
    // Which instance holds each strip (null: none).
    std::vector<const SkidMarkInstance*> m_stripHolders;
    int32_t m_nextStrip = 0;
    int32_t m_stripCount = 0;
    Vec3 m_sunDirection{0.0f, 1.0f, 0.0f};
};

class SkidMarkInstance final : public RefCounted<PlainGeometryInstance> {
public:
    static constexpr uint32_t c_iidSkidMarkInstance = 0x047f7400;
    static constexpr uint32_t c_iidGeometry = c_iidGeometryBase;

    SkidMarkInstance(SkidMark* owner, int32_t strip);
    ~SkidMarkInstance() override;

    IBase* queryInterface(uint32_t iid) override;

    void render(rend::IRenderView* view, IDrawContext* context) override;
    int32_t getRenderType() override { return 2; }
    bool acceptsContext(IDrawContext* context) override { return context == nullptr; }
    IGeometryTemplate* getTemplate() override { return m_template.get(); }
    const BoundingBox* getBoundingBox() override { return &m_box; }
    float getRadius() override;
    void setTransform(const Mat4* matrix) override;

    void addFirstPoint(const Vec3& origin, const Vec3& left, const Vec3& right, int32_t material, float alpha);
    // False when the strip is full (or lost to a newer track): the caller
    // starts a new track.
    bool addPoint(const Vec3& origin, const Vec3& left, const Vec3& right, int32_t material, float alpha);
    void setIntensity(float intensity) { m_intensity = intensity; }
    float getIntensity() const { return m_intensity; }

    // The vertices drawn (committed ones and the live pair); empty once the
    // strip went to a newer track.
    const std::vector<SkidMarkVertex>& getVertices();
    int32_t getCommittedCount() const { return m_committed; }
    // Triangles one draw gives: vertices - 2, none below 4 vertices.
    int32_t getTriangleCount();
    const Mat4& getWorldMatrix() const { return m_world; }

private:
    // The left and right vertex of a point, before widening.
    void buildPair(const Vec3& origin, const Vec3& left, const Vec3& right, int32_t material, float alpha,
                   SkidMarkVertex& a, SkidMarkVertex& b) const;
    // Moves the pair apart on the ground by the material's extra width.
    void widen(SkidMarkVertex& a, SkidMarkVertex& b, int32_t material) const;
    // Writes the pair at the end of the committed vertices.
    void putPair(std::vector<SkidMarkVertex>& strip, const SkidMarkVertex& a, const SkidMarkVertex& b);

    RefPtr<SkidMark> m_template;
    int32_t m_committed = 0;
    int32_t m_strip;
    BoundingBox m_box;
    Mat4 m_world;
    int32_t m_lastMaterial = 0;
    float m_intensity = 1.0f;
};

} // namespace tovi::kov2::geom
