/*
 * Simple geometry: a generated sphere, plane or box drawn with a shader,
 * for markers and helper shapes set up from scripts:
 *
 *     GeometryTemplate.create SimpleGeom Marker
 *     GeometryTemplate.type Plane
 *     GeometryTemplate.tesselation 8/8
 *
 * The template ("tovi.kov2.geom.GeometryTemplate.SimpleGeom") keeps the
 * type, colour, shader name, scale and tessellation that new geometries
 * copy, and the list of its geometries, to which it passes tessellation
 * changes and shader reloads. A geometry ("tovi.kov2.geom.Geometry.
 * SimpleGeom", also made without a template) builds a sphere block and a
 * plane block pair from its tessellation (null blocks on a renderer
 * without a device). The console reaches templates through
 * ISimpleGeomTemplate and geometries through ISimpleGeom; both save
 * themselves as console lines.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/ConsoleTypes.h"
#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/Geom/PlainGeometryInstance.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::rend {
class IShader;
class IndexBlock;
class VertexBlock;
} // namespace tovi::kov2::rend

namespace tovi::kov2::geom {

enum SimpleGeomType : int32_t {
    SGTSphere = 0,
    SGTBox = 1,
    SGTPlane = 2,
};

using Tessellation = BaseVector2<uint32_t>;

// The properties a simple geometry template and its geometries share.
class ISimpleGeomProperties : public IBase {
public:
    virtual void setType(SimpleGeomType type) = 0;
    virtual SimpleGeomType getType() = 0;
    virtual void setShaderName(const std::string& name) = 0;
    virtual const std::string& getShaderName() = 0;
    virtual void setColor(const Vec3& color) = 0;
    virtual const Vec3& getColor() = 0;
    virtual void setTessellation(const Tessellation& tessellation) = 0;
    virtual const Tessellation& getTessellation() = 0;
    virtual void reloadShader() = 0;

protected:
    ~ISimpleGeomProperties() = default;
};

class ISimpleGeomTemplate : public ISimpleGeomProperties {
public:
    static constexpr uint32_t c_iid = 0x6a48b0fe;

protected:
    ~ISimpleGeomTemplate() = default;
};

class ISimpleGeom : public ISimpleGeomProperties {
public:
    static constexpr uint32_t c_iid = 0x6c543cfd;

protected:
    ~ISimpleGeom() = default;
};

// One vertex of the generated blocks (vertex format 0x411).
struct SimpleGeomVertex {
    Vec3 position;
    Vec3 normal;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(SimpleGeomVertex) == 32, "the generated vertices are 32-byte records");

constexpr uint32_t c_simpleGeomVertexFormat = 0x411;
// A block holds at most this many vertices.
constexpr uint64_t c_simpleGeomMaxVertices = 65536;

// The sphere of tessellation (a, b) as a triangle list of 6(a-1)(b-1)
// vertices; false (nothing built) for a value below 2 or a list longer
// than a block holds.
bool buildSphereVertices(const Tessellation& tessellation, std::vector<SimpleGeomVertex>& vertices);
// The plane of tessellation (columns, rows) with 16-bit indexes; false as above.
bool buildPlane(const Tessellation& tessellation, std::vector<SimpleGeomVertex>& vertices,
                std::vector<uint16_t>& indexes);

class SimpleGeom;

class SimpleGeomTemplate final : public RefCounted<IGeometryTemplate, ISimpleGeomTemplate, IScalable,
                                                   world::ObjectSaver> {
public:
    static constexpr uint32_t c_classId = 0x6b6b8ffd;
    static constexpr const char* c_classIdentifier = "tovi.kov2.geom.GeometryTemplate.SimpleGeom";

    IBase* queryInterface(uint32_t iid) override;

    uint32_t getClassId() override { return c_classId; }
    void setName(const std::string& name) override { m_name = name; }
    const std::string& getName() override { return m_name; }
    IGeometryInstance* createGeometry() override;

    void setType(SimpleGeomType type) override { m_type = type; }
    SimpleGeomType getType() override { return m_type; }
    void setShaderName(const std::string& name) override { m_shaderName = name; }
    const std::string& getShaderName() override { return m_shaderName; }
    void setColor(const Vec3& color) override { m_color = color; }
    const Vec3& getColor() override { return m_color; }
    // Passed on to every geometry of the template.
    void setTessellation(const Tessellation& tessellation) override;
    const Tessellation& getTessellation() override { return m_tessellation; }
    // Every geometry of the template looks its shader up again.
    void reloadShader() override;

    void setScale(const Vec3& scale) override { m_scale = scale; }
    const Vec3& getScale() override { return m_scale; }

    bool save(IStream* stream) override;
    std::string saveText() const;

    // The geometries register themselves while they live.
    void addGeometry(SimpleGeom* geometry) { m_geometries.push_back(geometry); }
    void removeGeometry(SimpleGeom* geometry);
    const std::vector<SimpleGeom*>& getGeometries() const { return m_geometries; }

private:
    std::vector<SimpleGeom*> m_geometries;
    std::string m_name;
    SimpleGeomType m_type = SGTSphere;
    Vec3 m_scale{1.0f, 1.0f, 1.0f};
    Vec3 m_color{1.0f, 1.0f, 1.0f};
    std::string m_shaderName;
    Tessellation m_tessellation{40, 40};
};

class SimpleGeom final : public RefCounted<PlainGeometryInstance, ISimpleGeom, IScalable, world::ObjectSaver> {
public:
    static constexpr uint32_t c_classId = 1407848702;
    static constexpr const char* c_classIdentifier = "tovi.kov2.geom.Geometry.SimpleGeom";

    // Without a template: scale and colour zero, tessellation (0, 0).
    SimpleGeom() = default;
    // Copies the template's values and builds the blocks.
    explicit SimpleGeom(SimpleGeomTemplate* owner);

    void render(rend::IRenderView* view, IDrawContext* context) override;
    int32_t getRenderType() override { return 2; }
    bool acceptsContext(IDrawContext* context) override { return context == nullptr; }
    IGeometryTemplate* getTemplate() override { return m_template; }
    // -scale/2 to scale/2, in one box shared by every simple geometry.
    const BoundingBox* getBoundingBox() override;
    float getRadius() override;
    void setTransform(const Mat4* matrix) override;

    void setType(SimpleGeomType type) override { m_type = type; }
    SimpleGeomType getType() override { return m_type; }
    // Stores the name and loads the shader.
    void setShaderName(const std::string& name) override;
    const std::string& getShaderName() override { return m_shaderName; }
    void setColor(const Vec3& color) override { m_color = color; }
    const Vec3& getColor() override { return m_color; }
    // Rebuilds the sphere block only.
    void setTessellation(const Tessellation& tessellation) override;
    const Tessellation& getTessellation() override { return m_tessellation; }
    void reloadShader() override;

    void setScale(const Vec3& scale) override { m_scale = scale; }
    const Vec3& getScale() override { return m_scale; }

    bool save(IStream* stream) override;
    std::string saveText() const;

    const Mat4& getTransformMatrix() const { return m_transform; }
    rend::VertexBlock* getSphereBlock() const { return m_sphereVertices; }
    rend::VertexBlock* getPlaneBlock() const { return m_planeVertices; }
    rend::IndexBlock* getPlaneIndexes() const { return m_planeIndexes; }
    rend::IShader* getShader() const { return m_shader; }

private:
    ~SimpleGeom() override;

    void loadShader();
    void buildSphere();
    void buildPlane();
    void releaseBlocks();

    SimpleGeomType m_type = SGTSphere;
    Vec3 m_scale;
    Vec3 m_color;
    std::string m_shaderName;
    rend::IShader* m_shader = nullptr;
    SimpleGeomTemplate* m_template = nullptr;
    Mat4 m_transform = Mat4::identity();
    rend::VertexBlock* m_sphereVertices = nullptr;
    rend::VertexBlock* m_planeVertices = nullptr;
    rend::IndexBlock* m_planeIndexes = nullptr;
    Tessellation m_tessellation{0, 0};
};

} // namespace tovi::kov2::geom

namespace tovi::kov2 {

// Written "Sphere", "Box" or "Plane"; "Box" and "Plane" read in any case,
// every other word as a sphere.
template <>
struct ConsoleType<geom::SimpleGeomType> {
    static const char* name() { return "SimpleGeomType"; }
    static bool parse(const std::string& text, geom::SimpleGeomType& value);
    static void format(std::string& out, geom::SimpleGeomType value);
};

} // namespace tovi::kov2
