/*
 * Builds and draws spheres and planes from a tessellation, with a template that supplies the
 * starting values and tracks the geometries made from it. A geometry copies type, scale, colour,
 * shader name and tessellation in its constructor, registers with the template and builds its
 * vertex blocks; later changes of tessellation or shader reloads on the template are passed on to
 * the registered geometries. Mesh data is first computed in plain vectors and then written to
 * renderer blocks. A missing renderer or an unusable tessellation leaves the blocks null, and
 * drawing skips them.
 */
#include "Engine/GeomBase/SimpleGeom.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/SafeStreamUtil.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/VertexBlock.h"

namespace tovi::kov2 {

namespace {
// Reading and writing share this table, so a type saved by name is read back as the same type.
const ConsoleEnumName<geom::SimpleGeomType> c_typeNames[] = {
    {"Sphere", geom::SGTSphere}, {"Box", geom::SGTBox}, {"Plane", geom::SGTPlane}};
} // namespace

bool ConsoleType<geom::SimpleGeomType>::parse(const std::string& text, geom::SimpleGeomType& value)
{
    value = parseConsoleEnum(text, c_typeNames, geom::SGTSphere, true);
    return true;
}

void ConsoleType<geom::SimpleGeomType>::format(std::string& out, geom::SimpleGeomType value)
{
    formatConsoleEnum(out, value, c_typeNames);
}

namespace geom {

namespace {

const char* const c_simpleGeomSource = "Engine\\GeomBase\\SimpleGeom";

std::string typeText(SimpleGeomType type)
{
    std::string out;
    ConsoleType<SimpleGeomType>::format(out, type);
    return out;
}

// Returns true, with a warning, when the mesh must not be built. The count is 64 bits wide so that
// it can be compared before it is narrowed for the block.
bool tooLarge(const char* what, const Tessellation& t, uint64_t vertices)
{
    if (vertices <= c_simpleGeomMaxVertices)
        return false;
    DebugMessage(DTWarning, c_simpleGeomSource, __LINE__) << "SimpleGeom " << what << " of tessellation " << t.x << "/" << t.y
                                                << " needs " << vertices << " vertices, more than a block holds";
    return true;
}

// The text goes to the stream in one write.
bool writeAll(IStream* stream, const std::string& text)
{
    return SafeStreamUtil::safeWriteBytes(stream, text.data(), static_cast<uint32_t>(text.size()));
}

// Reserves the block without filling it; the data follows through fill once the block cluster is
// closed.
rend::VertexBlock* createVertices(const std::vector<SimpleGeomVertex>& vertices)
{
    return rend::renderer->createVertexBlock(rend::BLStatic, c_simpleGeomVertexFormat,
                                             static_cast<uint32_t>(vertices.size()));
}

void fill(rend::VertexBlock* vertices, const std::vector<SimpleGeomVertex>& data)
{
    if (vertices != nullptr)
        vertices->write(data.data(), 0, 0);
}

// Takes the pointer by reference and clears it, so releasing twice does nothing the second time.
template <class T>
void releaseBlock(T*& block)
{
    if (block != nullptr)
        block->release();
    block = nullptr;
}

} // namespace

// Makes a sphere of radius 0.5 as a plain triangle list, six vertices a grid cell: a tessellation
// of 3/3 has 4 cells and 24 vertices. On failure the output is left empty.
bool buildSphereVertices(const Tessellation& t, std::vector<SimpleGeomVertex>& out)
{
    out.clear();
    // The minimum of 2 is tested first, since the count and the divisions below use the sizes less
    // one: 1 would divide by zero and 0 would wrap.
    if (t.x < 2 || t.y < 2 || tooLarge("sphere", t, 6ull * (t.x - 1) * (t.y - 1)))
        return false;
    const uint32_t a = t.x, b = t.y;
    std::vector<SimpleGeomVertex> grid(static_cast<size_t>(a) * b);
    for (uint32_t q = 0; q < b; ++q)
        for (uint32_t r = 0; r < a; ++r) {
            float u = static_cast<float>(r) / static_cast<float>(a - 1);
            float v = static_cast<float>(q) / static_cast<float>(b - 1);
            // theta runs once around the y axis and phi from pole to pole. The first and last rows
            // meet at the same positions but keep texture coordinates 0 and 1, so the texture
            // closes without running backwards over the last cells.
            float theta = v * 2.0f * c_pi - c_pi;
            float phi = u * c_pi - c_pi * 0.5f;
            SimpleGeomVertex& vertex = grid[static_cast<size_t>(q) * a + r];
            // At u = 0 phi is minus half pi, which gives the top pole at y = 0.5; u = v = 0.5
            // gives (0.5, 0, 0).
            vertex.position = Vec3(std::cos(phi) * std::cos(theta), -std::sin(phi), std::cos(phi) * std::sin(theta)) * 0.5f;
            // The sphere is centred on the origin, so the direction to a point is also its normal.
            vertex.normal = vertex.position;
            vertex.normal.normalize();
            vertex.u = v;
            vertex.v = u;
        }
    out.reserve(6ull * (a - 1) * (b - 1));
    auto at = [&](uint32_t q, uint32_t r) { return grid[static_cast<size_t>(q) * a + r]; };
    for (uint32_t q = 0; q + 1 < b; ++q)
        for (uint32_t r = 0; r + 1 < a; ++r) {
            // Both triangles share the diagonal from (q + 1, r) to (q, r + 1) and wind the same
            // way.
            out.push_back(at(q, r));
            out.push_back(at(q + 1, r));
            out.push_back(at(q, r + 1));
            out.push_back(at(q + 1, r));
            out.push_back(at(q + 1, r + 1));
            out.push_back(at(q, r + 1));
        }
    return true;
}

// Unlike the sphere, the plane shares its vertices through an index list: 3/3 gives 9 vertices and
// 24 indexes. It lies in y = 0 and spans -1 to 1 on x and z. On failure both lists stay empty.
bool buildPlane(const Tessellation& t, std::vector<SimpleGeomVertex>& vertices, std::vector<uint16_t>& indexes)
{
    vertices.clear();
    indexes.clear();
    const uint32_t c = t.x, a = t.y;
    if (c < 2 || a < 2 || tooLarge("plane", t, uint64_t(a) * c))
        return false;
    vertices.resize(static_cast<size_t>(a) * c);
    for (uint32_t i = 0; i < a; ++i)
        for (uint32_t j = 0; j < c; ++j) {
            float s = static_cast<float>(j) / static_cast<float>(c - 1);
            float w = static_cast<float>(i) / static_cast<float>(a - 1);
            SimpleGeomVertex& vertex = vertices[static_cast<size_t>(i) * c + j];
            vertex.position = Vec3(2.0f * s - 1.0f, 0.0f, 2.0f * w - 1.0f);
            vertex.normal = Vec3(0.0f, 1.0f, 0.0f);
            vertex.u = s;
            vertex.v = w;
        }
    indexes.reserve(6ull * (a - 1) * (c - 1));
    for (uint32_t i = 0; i + 1 < a; ++i)
        for (uint32_t j = 0; j + 1 < c; ++j) {
            // With 3 columns, the first cell has here = 0 and below = 3, giving the triangles 0,
            // 3, 1 and 3, 4, 1.
            const uint16_t here = static_cast<uint16_t>(i * c + j), below = static_cast<uint16_t>((i + 1) * c + j);
            for (uint16_t index : {here, below, static_cast<uint16_t>(here + 1), below, static_cast<uint16_t>(below + 1),
                                   static_cast<uint16_t>(here + 1)})
                indexes.push_back(index);
        }
    return true;
}

// ---------------------------------------------------------------------------
// The template

IBase* SimpleGeomTemplate::queryInterface(uint32_t iid)
{
    // Id 2 names the main interface as well.
    if (iid == 2)
        return RefCounted::queryInterface(IGeometryTemplate::c_iid);
    return RefCounted::queryInterface(iid);
}

IGeometryInstance* SimpleGeomTemplate::createGeometry() { return new SimpleGeom(this); }

// Geometries made later copy the value in their constructor; those already registered are told
// here.
void SimpleGeomTemplate::setTessellation(const Tessellation& tessellation)
{
    m_tessellation = tessellation;
    for (SimpleGeom* geometry : m_geometries)
        geometry->setTessellation(tessellation);
}

void SimpleGeomTemplate::reloadShader()
{
    for (SimpleGeom* geometry : m_geometries)
        geometry->reloadShader();
}

// Called from the geometry's destructor, so the loops over the list do not reach a destroyed
// geometry.
void SimpleGeomTemplate::removeGeometry(SimpleGeom* geometry)
{
    m_geometries.erase(std::remove(m_geometries.begin(), m_geometries.end(), geometry), m_geometries.end());
}

std::string SimpleGeomTemplate::saveText() const
{
    // The type goes by its name: the console reads names only, so a number
    // would come back as a sphere.
    std::ostringstream out;
    out << "GeometryTemplate.create SimpleGeom " << m_name << "\n"
        << "GeometryTemplate.type " << typeText(m_type) << "\n"
        << "GeometryTemplate.shader " << m_shaderName << "\n"
        << "GeometryTemplate.color " << m_color << "\n"
        << "GeometryTemplate.scale " << m_scale << "\n";
    return out.str();
}

bool SimpleGeomTemplate::save(IStream* stream) { return writeAll(stream, saveText()); }

// ---------------------------------------------------------------------------
// The geometry

SimpleGeom::SimpleGeom(SimpleGeomTemplate* owner)
    : m_type(owner->getType()), m_scale(owner->getScale()), m_color(owner->getColor()),
      m_shaderName(owner->getShaderName()), m_template(owner), m_tessellation(owner->getTessellation())
{
    loadShader();
    // The geometry holds a reference on its template until its destructor, so the template
    // outlives the geometries it lists.
    owner->addRef();
    owner->addGeometry(this);
    buildPlane();
    buildSphere();
}

SimpleGeom::~SimpleGeom()
{
    releaseBlocks();
    if (m_shader != nullptr)
        m_shader->release();
    if (m_template != nullptr) {
        // Unregistering must come before the release, which may drop the last reference and
        // destroy the template.
        m_template->removeGeometry(this);
        m_template->release();
    }
}

void SimpleGeom::releaseBlocks()
{
    releaseBlock(m_sphereVertices);
    releaseBlock(m_planeVertices);
    releaseBlock(m_planeIndexes);
}

// Drops the old shader before asking for the new one. Without a shader manager the result is null
// and drawing goes on without passes.
void SimpleGeom::loadShader()
{
    if (m_shader != nullptr)
        m_shader->release();
    m_shader = rend::shaderManager != nullptr ? rend::shaderManager->load(m_shaderName) : nullptr;
}

void SimpleGeom::buildSphere()
{
    // Released before the checks, so a failed rebuild leaves no old mesh behind.
    releaseBlock(m_sphereVertices);
    std::vector<SimpleGeomVertex> vertices;
    if (rend::renderer == nullptr || !buildSphereVertices(m_tessellation, vertices))
        return;
    // The cluster encloses the creation alone; the vertices are written after it ends.
    rend::renderer->beginBlockCluster("", 0, 0, "");
    m_sphereVertices = createVertices(vertices);
    rend::renderer->endBlockCluster();
    fill(m_sphereVertices, vertices);
}

void SimpleGeom::buildPlane()
{
    releaseBlock(m_planeVertices);
    releaseBlock(m_planeIndexes);
    std::vector<SimpleGeomVertex> vertices;
    std::vector<uint16_t> indexes;
    // The qualifier is needed: inside the class, the plain name finds this member function instead
    // of the free one that computes the mesh.
    if (rend::renderer == nullptr || !geom::buildPlane(m_tessellation, vertices, indexes))
        return;
    rend::renderer->beginBlockCluster("", 0, 0, "");
    m_planeVertices = createVertices(vertices);
    m_planeIndexes = rend::renderer->CreateIndexBlock(rend::BLStatic, false, static_cast<uint32_t>(indexes.size()));
    rend::renderer->endBlockCluster();
    fill(m_planeVertices, vertices);
    if (m_planeIndexes != nullptr)
        m_planeIndexes->write(indexes.data(), 0, 0);
}

void SimpleGeom::render(rend::IRenderView*, IDrawContext*)
{
    // Boxes would share one block that nothing makes: they draw nothing.
    rend::VertexBlock* vertices = m_type == SGTPlane ? m_planeVertices : (m_type == SGTBox ? nullptr : m_sphereVertices);
    // A plane needs both of its blocks; a sphere has no indexes.
    if (rend::renderer == nullptr || vertices == nullptr || (m_type == SGTPlane && m_planeIndexes == nullptr))
        return;
    rend::renderer->setVertexBlock(vertices, 0);
    if (m_type == SGTPlane)
        rend::renderer->setIndexBlock(m_planeIndexes, 0);
    auto draw = [this] {
        if (m_type == SGTPlane)
            rend::renderer->drawIndexedPrimitive(rend::PTTriangleList, 0, 0);
        else
            rend::renderer->drawPrimitive(rend::PTTriangleList, 0, 0);
    };
    // Without a shader the mesh is drawn once with the state already set; with one it is drawn
    // once for each pass, between its begin and end.
    if (m_shader == nullptr) {
        draw();
        return;
    }
    for (int pass = 0; pass < m_shader->getNumPasses(); ++pass) {
        m_shader->beginPass(pass);
        draw();
        m_shader->endPass(pass);
    }
}

// The box is static and shared by all simple geometries: the next call on another one overwrites
// it, so a caller that needs it longer must copy it. A scale of (2, 4, 6) gives corners at -(1, 2,
// 3) and (1, 2, 3).
const BoundingBox* SimpleGeom::getBoundingBox()
{
    static BoundingBox s_box;
    s_box.setMin(m_scale * -0.5f);
    s_box.setMax(m_scale * 0.5f);
    return &s_box;
}

float SimpleGeom::getRadius() { return 0.5f * std::max(m_scale.x, std::max(m_scale.y, m_scale.z)); }

void SimpleGeom::setTransform(const Mat4* matrix)
{
    // A null matrix keeps the previous transform.
    if (matrix == nullptr)
        return;
    m_transform = *matrix;
    if (!(m_scale == Vec3(1.0f, 1.0f, 1.0f))) {
        m_transform.m[0][0] *= m_scale.x;
        m_transform.m[1][1] *= m_scale.y;
        m_transform.m[2][2] *= m_scale.z;
    }
}

void SimpleGeom::setShaderName(const std::string& name)
{
    m_shaderName = name;
    loadShader();
}

void SimpleGeom::setTessellation(const Tessellation& tessellation)
{
    m_tessellation = tessellation;
    buildSphere();
}

void SimpleGeom::reloadShader()
{
    // The manager reloads by name first; loading afterwards then replaces the reference held here.
    if (rend::shaderManager != nullptr)
        rend::shaderManager->reload(m_shaderName);
    loadShader();
}

// Writes just what differs from the template: if the scale alone was changed, one line results,
// and an untouched geometry gives empty text. Without a template all four properties are written.
std::string SimpleGeom::saveText() const
{
    SimpleGeomTemplate* owner = m_template;
    std::ostringstream out;
    if (owner == nullptr || m_type != owner->getType())
        out << "Object.geometry.type " << typeText(m_type) << "\n";
    if (owner == nullptr || !(m_scale == owner->getScale()))
        out << "Object.geometry.scale " << m_scale << "\n";
    if (owner == nullptr || !(m_color == owner->getColor()))
        out << "Object.geometry.color " << m_color << "\n";
    if (owner == nullptr || m_shaderName != owner->getShaderName())
        out << "Object.geometry.shader " << m_shaderName << "\n";
    return out.str();
}

bool SimpleGeom::save(IStream* stream) { return writeAll(stream, saveText()); }

} // namespace geom

} // namespace tovi::kov2
