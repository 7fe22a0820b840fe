/*
 * Places one mesh template in the world: it picks what to draw for a view, and answers light-map,
 * collision and portal queries from the template's shared data. Instances live in a pool and
 * register with the standard mesh renderer while they exist. render queues the instance there,
 * except for shadows, which draw at once; draw then does the work, with chooseDraw selecting a
 * collision level, a LOD or nothing before drawMeshLod gets the blocks. The instance itself holds
 * what differs between placements, such as scale, alpha, brightness and its own light map.
 */
#include "Engine/GeomBase/StandardMeshInstance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/ResourceStats.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomBase/GeomBaseSettings.h"
#include "Engine/GeomBase/GeometryPools.h"
#include "Engine/GeomBase/StandardMeshDrawing.h"
#include "Engine/GeomBase/StandardMeshLightSampling.h"
#include "Engine/GeomBase/StandardMeshTemplate.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/States.h"
#include "Engine/World/IGame.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_standardMeshInstanceSource = "Engine\\GeomBase\\StandardMesh";
const MeshInstanceKind c_standardMeshKind{c_standardMeshInstanceSource, "StandardMesh"};
const Vec3 c_unitScale(1.0f, 1.0f, 1.0f);

const char* const c_instanceStatCategory = "StandardMeshTemplate";
const char* const c_statName = "StandardMesh";

// Small instances are culled once the measure passes the last LOD's squared
// distance by this much (50 units squared).
constexpr float c_cullMargin = 2500.0f;
// The renderer's texture LOD factor: the measure times this, at most 1.
constexpr float c_textureLodScale = 0.000004f;

// A light-map name's coordinate: truncated toward zero; what no int holds counts as 0.
int32_t wholeUnits(float value)
{
    // The test comes before the cast because converting NaN, infinity or an oversized float to an
    // int is undefined.
    if (!std::isfinite(value) || std::fabs(value) >= 2147483648.0f)
        return 0;
    return static_cast<int32_t>(value);
}

} // namespace

// Builds the object in pool memory with placement new, so that operator delete below can hand the
// same memory back to the pool. Returns null when the pool has none left, which callers must
// expect.
StandardMeshInstance* StandardMeshInstance::create(StandardMeshTemplate* meshTemplate)
{
    void* memory = standardMeshInstancePool.alloc();
    if (memory == nullptr) {
        DebugMessage(DTError, c_standardMeshInstanceSource, __LINE__) << "mem err";
        return nullptr;
    }
    return ::new (memory) StandardMeshInstance(meshTemplate);
}

// Runs after the destructor in a delete expression. It frees into the pool, so an instance must
// have come from create.
void StandardMeshInstance::operator delete(void* memory) { standardMeshInstancePool.free(memory); }

// The statistics entry and the renderer registration made here are both undone in the destructor;
// the category, name and size passed there must stay the same or the totals drift.
StandardMeshInstance::StandardMeshInstance(StandardMeshTemplate* meshTemplate)
    : MeshInstanceBase(meshTemplate, c_standardMeshKind)
{
    addResourceStat(c_instanceStatCategory, c_statName, m_template->getName(), sizeof(StandardMeshInstance));
    // Starts from the template's scale, set before the renderer learns of the instance;
    // Object.geometry.scale can change it later.
    setScale(m_template->getScale());
    if (standardMeshRenderer != nullptr)
        standardMeshRenderer->addMesh(this);
}

StandardMeshInstance::~StandardMeshInstance()
{
    removeResourceStat(c_instanceStatCategory, c_statName, m_template->getName(), sizeof(StandardMeshInstance));
    // Takes the pointer out of the renderer before the pool can reuse this memory. The global is
    // tested again because the renderer may have gone since the constructor ran.
    if (standardMeshRenderer != nullptr)
        standardMeshRenderer->removeMesh(this);
}

bool StandardMeshInstance::acceptsContext(IDrawContext* context)
{
    return context == nullptr || context->getType() == c_contextReplaceShader;
}

IGeometryTemplate* StandardMeshInstance::getTemplate() { return m_template; }

void StandardMeshInstance::fadeBrightness(float target, float dt)
{
    MeshInstanceBase::fadeBrightness(target, dt);
    // Copied after the base class has moved the brightness, so both values are equal when this
    // returns.
    m_previousBrightness = m_brightness;
}

// ---- Drawing ----

void StandardMeshInstance::render(rend::IRenderView* view, IDrawContext* context)
{
    // The shadow pass has its states and the light's view set at this moment, so the shape must be
    // drawn now; queued, it would be drawn under other states.
    if (context != nullptr && context->getType() == c_contextShadow) {
        draw(view, context);
        return;
    }
    // Other contexts wait in the renderer, whose passes supply the bracket drawMeshLod needs.
    // Without a renderer nothing is drawn.
    if (standardMeshRenderer != nullptr)
        standardMeshRenderer->queueMesh(this, view, context);
}

void StandardMeshInstance::draw(rend::IRenderView* view, IDrawContext* context)
{
    if (context == nullptr) {
        drawNormal(view);
        return;
    }
    uint32_t type = context->getType();
    if (type == c_contextShadow) {
        drawShadowForm();
        return;
    }
    // The light-map tracer's visibility tiles: the full-detail shape in its
    // flat colour.
    if (type == c_contextRayTracer) {
        // The first entry is the finest LOD. No distance test is made, so the tracer sees the same
        // shape from any range.
        if (!m_template->getLodBlocks().empty())
            drawShape(m_template->getLodBlocks().front());
        return;
    }
    DebugMessage(DTError, c_standardMeshInstanceSource, __LINE__) << type << " Context not implemented";
}

// The coarsest level's triangles in the caller's states: the shadow pass
// has set them (a flat colour) and the light's view.
void StandardMeshInstance::drawShadowForm()
{
    const auto& lods = m_template->getLodBlocks();
    if (!lods.empty())
        drawShape(lods.back());
}

// Draws bare geometry: no shader, light map or texture factor is touched, so the states the caller
// has set decide how it looks. Both the shadow pass and the ray tracer rely on that.
void StandardMeshInstance::drawShape(const MeshLod& lod)
{
    const Mat4* world = m_scaled ? &m_scaledWorld : m_world;
    if (world == nullptr || rend::renderer == nullptr)
        return;
    rend::States::applyWorldMatrix(*world);
    for (const MeshBlock& block : lod) {
        // A block lacking either buffer is left out, and the rest of the LOD still draws.
        if (!block.vertexBlock || !block.indexBlock)
            continue;
        rend::renderer->setVertexBlock(block.vertexBlock.get(), 0);
        rend::renderer->setIndexBlock(block.indexBlock.get(), 0);
        rend::renderer->drawIndexedPrimitive(block.primitiveType, 0, 0);
    }
}

void StandardMeshInstance::drawNormal(rend::IRenderView* view)
{
    StandardMeshDrawChoice choice = chooseDraw(view);
    if (choice.kind == StandardMeshDrawChoice::DCCollisionMesh)
        drawCollisionMesh(static_cast<uint32_t>(choice.index));
    // Ends here both after a collision mesh and when nothing was chosen, as for a culled instance.
    if (choice.kind != StandardMeshDrawChoice::DCLod)
        return;
    const auto& lods = m_template->getLodBlocks();
    // The index comes from the template's LOD count and distances, so it is checked against the
    // block list before use.
    if (static_cast<size_t>(choice.index) >= lods.size())
        return;
    // A measure of 100000 gives a factor of 0.4; from 250000, which is 500 units squared, it stays
    // at 1.
    if (rend::renderer != nullptr)
        rend::renderer->setTextureLodFactor(std::min(choice.measure * c_textureLodScale, 1.0f));
    MeshLodDraw draw;
    draw.lod = &lods[static_cast<size_t>(choice.index)];
    draw.world = m_scaled ? &m_scaledWorld : m_world;
    // A field of view of -1 marks an instance that has none of its own and uses the view's
    // projection.
    draw.ownProjection = m_fov != -1.0f ? &m_ownProjection : nullptr;
    draw.view = view;
    draw.builder = m_template->getShaderBuilder();
    draw.lightmap = m_template->getLightmap() != nullptr ? m_template->getLightmap() : m_lightmap.get();
    draw.measure = choice.measure;
    draw.alpha = m_alpha;
    draw.brightness = m_brightness;
    draw.shadowAmbient = m_template->getShadowAmbient();
    draw.textureFadeMaxDist = m_template->getTextureFadeMaxDist();
    draw.alphaLodDistance = m_template->getAlphaLodDistance();
    drawMeshLod(draw);
    // Put back to -1 so that this instance's factor does not carry over to whatever draws next.
    if (rend::renderer != nullptr)
        rend::renderer->setTextureLodFactor(-1.0f);
}

// Lit, opaque and untextured, inside the renderer's bracket, which puts
// these states back.
void StandardMeshInstance::drawCollisionMesh(uint32_t level)
{
    // The debug mesh has to be made first: the vertex and index getters below are used only once
    // this call has succeeded for the level.
    if (rend::renderer == nullptr || !m_template->makeCollisionDebugMesh(level))
        return;
    using rend::States;
    States::applyWorldMatrix(m_scaled ? m_scaledWorld : *m_world);
    rend::renderer->setVertexBlock(m_template->getCollisionDebugVertices(), 0);
    rend::renderer->setIndexBlock(m_template->getCollisionDebugIndexes(), 0);
    States::applyLightingEnable(true);
    States::applyAlphaBlendEnable(false);
    States::applyDepthWriteEnable(true);
    States::applyTexture(0, nullptr);
    rend::renderer->drawIndexedPrimitive(rend::PTTriangleList, 0, 0);
}

// Compares the measure with each LOD's squared distance, scaled by the global percentage, the size
// factor f and the zoom. With all three at 1 and distances 0, 50 and 100, a measure of 3600 is
// past 2500 but not 10000, so LOD 1 is chosen. Returns -1 when the instance is to be culled, and
// always sets the measure.
int32_t StandardMeshInstance::chooseLod(rend::IRenderView* view, float& measure)
{
    measure = 0.0f;
    // With its own projection the mesh's distance from the view is not consulted: it gets full
    // detail and a measure of 0, and is never culled.
    if (m_fov != -1.0f || view == nullptr || rend::renderer == nullptr)
        return 0;
    measure = distanceMeasure(view);
    const float zoom = view->getZoom();
    const float percent = rend::renderer->getGlobalLodPercent();
    const float lodRadius = rend::renderer->getGlobalLodRadius();
    // Small static instances scale the distances by their radius and are
    // culled past their last LOD; animated ones keep the distances as they are.
    const bool small = !m_template->isAnimated() && lodRadius > m_radius;
    // Factor for the squared distances. A radius of 2 with a scale factor of 4 and a cull factor
    // of 1 gives 0.5, so a LOD set at 100 units starts at a measure of 5000 instead of 10000. A
    // larger cull factor makes small meshes coarsen and vanish sooner.
    const float f = small ? m_radius / (rend::renderer->getGlobalLodRadiusScaleFactor() * m_template->getCullFactor())
                          : 1.0f;
    const auto count = static_cast<int32_t>(m_template->lods());
    if (count == 0)
        return 0;
    int32_t chosen = 0;
    // Goes from the coarsest level down, so the first threshold passed belongs to the coarsest
    // level that applies. If none is passed, LOD 0 stays.
    for (int32_t i = count - 1; i >= 0; --i) {
        float distance = m_template->getLodDistance(static_cast<uint32_t>(i));
        if (percent * distance * distance * f * zoom < measure) {
            chosen = i;
            break;
        }
    }
    // Continuing with f at 0.5 and a last LOD at 100: the limit is (10000 + 2500) * 0.5 = 6250, so
    // a measure of 6000 still draws the last LOD and 6300 culls. A mesh with a single LOD can be
    // culled too, as its LOD 0 is also its last.
    if (small && chosen == count - 1) {
        float last = m_template->getLodDistance(static_cast<uint32_t>(count - 1));
        if (percent * (last * last + c_cullMargin) * f * zoom < measure)
            return -1;
    }
    return chosen;
}

StandardMeshDrawChoice StandardMeshInstance::chooseDraw(rend::IRenderView* view)
{
    StandardMeshDrawChoice choice;
    uint32_t collisionLevels = m_template->getCollisionLodCount();
    // The debug setting takes over from LOD choice for meshes with collision levels. A level the
    // mesh doesn't have returns the choice untouched, so its normal LOD isn't drawn either.
    if (drawCollisionLods >= 0 && collisionLevels > 0) {
        if (static_cast<uint32_t>(drawCollisionLods) < collisionLevels) {
            choice.kind = StandardMeshDrawChoice::DCCollisionMesh;
            choice.index = drawCollisionLods;
        }
        return choice;
    }
    if (m_template->lods() == 0)
        return choice;
    // Also fills in the measure, which drawNormal needs for the texture factor and fades even when
    // the index is forced to 0 below.
    int32_t lod = chooseLod(view, choice.measure);
    if (lod < 0)
        return choice;
    choice.kind = StandardMeshDrawChoice::DCLod;
    // An instance with its own light map has it for LOD 0 only.
    choice.index = m_lightmap.get() != nullptr ? 0 : lod;
    return choice;
}

// ---- Light maps ----

std::string StandardMeshInstance::getLightmapName() const
{
    // A mesh at (12.7, 30, -4.2) gets the ending _12-30--4.tga. The position is part of the name,
    // so moving an instance points it at another file, and two instances of one template within
    // the same whole units share a name. The buffer holds three ints of 11 characters with
    // separators and extension, 40 in all.
    Vec3 at = m_world->getTranslation();
    char position[48];
    std::snprintf(position, sizeof(position), "_%d-%d-%d.tga", wholeUnits(at.x), wholeUnits(at.y), wholeUnits(at.z));
    return world::getCurrentLevelFolder() + "ObjectLightmaps/" + m_template->getName() + position;
}

void StandardMeshInstance::loadLightmap()
{
    // A template-wide light map serves every instance.
    if (!m_template->hasLightmap() || m_template->getLightmap() != nullptr || rend::textureManager == nullptr)
        return;
    std::string name = getLightmapName();
    // A texture already held is reloaded in place, which picks up a file rewritten since; a first
    // load asks the texture manager by name and keeps the result, null included.
    if (m_lightmap.get() != nullptr)
        rend::textureManager->reloadTexture(m_lightmap.get());
    else
        m_lightmap.reset(rend::textureManager->getTexture(name));
    DebugMessage(DTDebug, c_standardMeshInstanceSource, __LINE__)
        << (m_lightmap.get() != nullptr ? "Loaded StandardMesh lightmap: " : "Failed loading StandardMesh lightmap: ")
        << name;
}

void StandardMeshInstance::unloadLightmap()
{
    if (!m_template->hasLightmap() || m_lightmap.get() == nullptr)
        return;
    // Unloads by name, rebuilt from the current position, so the instance must still stand where
    // it stood when the map was loaded. The reference is dropped after that.
    if (rend::textureManager != nullptr)
        rend::textureManager->unload(getLightmapName());
    m_lightmap.reset();
}

bool StandardMeshInstance::hasLightSampling() { return m_template->hasLightmap(); }

// The caller owns the returned sampling and gives it back through releaseLightSampling. If loading
// fails, the object is released here and the caller gets null.
ILightSampling* StandardMeshInstance::createLightSampling()
{
    auto* sampling = new StandardMeshLightSampling();
    if (!sampling->load("StandardMesh/" + m_template->getName(), getLightmapName())) {
        sampling->release();
        return nullptr;
    }
    return sampling;
}

bool StandardMeshInstance::releaseLightSampling(ILightSampling* sampling)
{
    if (sampling == nullptr) {
        DebugMessage(DTAssert, c_standardMeshInstanceSource, __LINE__, "sampling != 0");
        return false;
    }
    // The last reference: its destruction writes the light map.
    sampling->release();
    // Must follow the release: the file is written by then, so this load shows the new light map
    // on the mesh at once.
    loadLightmap();
    return true;
}

// ---- Saving ----

bool StandardMeshInstance::save(IStream* stream)
{
    // A scale of exactly (1, 1, 1) writes no line and still counts as success.
    if (m_scale == c_unitScale)
        return true;
    std::string line = "Object.geometry.scale ";
    ConsoleType<Vec3>::format(line, m_scale);
    line += "\n";
    // A short write makes the sizes differ and is reported as false.
    return stream->write(line.data(), static_cast<uint32_t>(line.size())) == line.size();
}

// ---- Collision ----

bool StandardMeshInstance::collide(int32_t flag, const Mat4& world, const Vec3& start, const Vec3& direction,
                                   Vec3& normal, Vec3& position, float& auxiliary, float& penetration,
                                   float& distance, int32_t* material)
{
    // The collider belongs to the template and its current collision level, so the instance adds
    // just its world matrix and scale to the query.
    IVectorCollider* collider = m_template->getCollider(m_template->getCollisionLod());
    if (collider == nullptr)
        return false;
    if (!m_scaled)
        return collider->collide(flag, world, start, direction, normal, position, auxiliary, penetration, distance,
                                 material);
    // The scale is handed over through this scoped object, not as an argument, so it must stay
    // alive until collide has returned.
    ScopedCollisionQueryScale scale(m_scale);
    return collider->collide(flag, world, start, direction, normal, position, auxiliary, penetration, distance,
                             material);
}

// The level is kept in the template, not here, so setting it through one instance changes the
// collision of all instances that share the template.
void StandardMeshInstance::setCollisionLod(int32_t lod)
{
    auto level = static_cast<uint32_t>(lod);
    uint32_t count = m_template->getCollisionLodCount();
    if (level >= count)
        DebugMessage(DTError, c_standardMeshInstanceSource, __LINE__)
            << "Cannot set lod " << level << " that exceeds the total number of lods " << count;
    m_template->setCollisionLod(level);
}

int32_t StandardMeshInstance::getCollisionLod() { return static_cast<int32_t>(m_template->getCollisionLod()); }

int32_t StandardMeshInstance::getCollisionLodCount()
{
    return static_cast<int32_t>(m_template->getCollisionLodCount());
}

// This count, the faces and both arrays come from the template's current collision level. Fetch
// them together: after setCollisionLod, an earlier count may not fit a newly fetched array.
// Without a collision mesh the counts are 0 and the arrays null.
uint32_t StandardMeshInstance::getVertexCount()
{
    ICollisionLods* mesh = m_template->getCollisionMesh(m_template->getCollisionLod());
    return mesh != nullptr ? mesh->getVertexCount() : 0;
}

const BspVertex* StandardMeshInstance::getVertices()
{
    ICollisionLods* mesh = m_template->getCollisionMesh(m_template->getCollisionLod());
    return mesh != nullptr ? mesh->getVertices() : nullptr;
}

uint32_t StandardMeshInstance::getFaceCount()
{
    ICollisionLods* mesh = m_template->getCollisionMesh(m_template->getCollisionLod());
    return mesh != nullptr ? mesh->getFaceCount() : 0;
}

const CollisionFace* StandardMeshInstance::getFaces()
{
    ICollisionLods* mesh = m_template->getCollisionMesh(m_template->getCollisionLod());
    return mesh != nullptr ? mesh->getFaces() : nullptr;
}

// ---- Portals ----

world::IPortalMesh* StandardMeshInstance::portalMesh() const { return m_template->getPortalMesh(); }

// A template without a portal mesh reports 0 portals, so loops over the portals simply do nothing.
int32_t StandardMeshInstance::getPortalCount()
{
    world::IPortalMesh* mesh = portalMesh();
    return mesh != nullptr ? mesh->getPortalCount() : 0;
}

int32_t StandardMeshInstance::getPortalVertexCount(int32_t portal)
{
    world::IPortalMesh* mesh = portalMesh();
    return mesh != nullptr ? mesh->getPortalVertexCount(portal) : 0;
}

void StandardMeshInstance::getPortalPolygon(int32_t portal, std::vector<Vec3>& out)
{
    // Without a portal mesh the caller's vector is left as it was, not cleared.
    if (world::IPortalMesh* mesh = portalMesh())
        mesh->getPortalPolygon(portal, out);
}

const Vec3& StandardMeshInstance::getPortalVertex(int32_t portal, int32_t vertex)
{
    world::IPortalMesh* mesh = portalMesh();
    // The zero vector stands in when there is no portal mesh; use the counts to tell it from a
    // real vertex at the origin.
    return mesh != nullptr ? mesh->getPortalVertex(portal, vertex) : Vec3::zero();
}

bool StandardMeshInstance::collide(int32_t& portal, Vec3& normal, Vec3& position, float& value, const Mat4& world,
                                   const Vec3& p0, const Vec3& p1, bool forward)
{
    // Without a portal collider the answer is false and the output arguments are not written, so
    // they should be read only after a hit.
    world::IPortalCollider* collider = m_template->getPortalCollider();
    return collider != nullptr && collider->collide(portal, normal, position, value, world, p0, p1, forward);
}

} // namespace tovi::kov2::geom
