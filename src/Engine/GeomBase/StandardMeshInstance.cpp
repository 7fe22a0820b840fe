#include "Engine/GeomBase/StandardMeshInstance.h"

#include <algorithm>
#include <new>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/ResourceStats.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomBase/GeometryPools.h"
#include "Engine/GeomBase/StandardMeshTemplate.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_source = "Engine\\GeomBase\\StandardMesh";
constexpr uint32_t c_contextReplaceShader = 0xebbb18fa;
const Vec3 c_unitScale(1.0f, 1.0f, 1.0f);

const char* const c_statCategory = "StandardMeshTemplate";
const char* const c_statName = "StandardMesh";

} // namespace

StandardMeshInstance* StandardMeshInstance::create(StandardMeshTemplate* meshTemplate)
{
    void* memory = standardMeshInstancePool.alloc();
    if (memory == nullptr) {
        DebugMessage(DTError, c_source, __LINE__) << "mem err";
        return nullptr;
    }
    return ::new (memory) StandardMeshInstance(meshTemplate);
}

void StandardMeshInstance::operator delete(void* memory) { standardMeshInstancePool.free(memory); }

StandardMeshInstance::StandardMeshInstance(StandardMeshTemplate* meshTemplate)
    : m_template(meshTemplate), m_box(meshTemplate->getBoundingBox()), m_world(&Mat4::identity())
{
    addResourceStat(c_statCategory, c_statName, m_template->getName(), sizeof(StandardMeshInstance));
    m_template->addRef();
    m_scaledWorld.setIdentity();
    setScale(m_template->getScale());
}

StandardMeshInstance::~StandardMeshInstance()
{
    removeResourceStat(c_statCategory, c_statName, m_template->getName(), sizeof(StandardMeshInstance));
    m_template->release();
}

IBase* StandardMeshInstance::queryInterface(uint32_t iid)
{
    if (iid == c_iidGeometryBase || iid == c_iidStandardMeshInstance)
        return asBase<IGeometryInstance>();
    return RefCounted::queryInterface(iid);
}

int32_t StandardMeshInstance::getRenderType() { return m_template->getRenderType(); }

bool StandardMeshInstance::acceptsContext(IDrawContext* context)
{
    return context == nullptr || context->getType() == c_contextReplaceShader;
}

IGeometryTemplate* StandardMeshInstance::getTemplate() { return m_template; }

void StandardMeshInstance::setTransform(const Mat4* matrix)
{
    if (m_frozen != 0 || matrix == nullptr)
        return;
    m_world = matrix;
    if (m_scaled)
        updateScaledTransform();
}

void StandardMeshInstance::updateScaledTransform()
{
    // The scale acts in the mesh's own axes: scale first, then the rotation,
    // then the world translation.
    Mat4 scale;
    scale.setIdentity();
    scale.m[0][0] = m_scale.x;
    scale.m[1][1] = m_scale.y;
    scale.m[2][2] = m_scale.z;
    Mat4 rotation = *m_world;
    rotation.setRow(3, Vec3());
    m_scaledWorld.setProduct(scale, rotation);
    m_scaledWorld.setRow(3, m_world->getTranslation());
}

void StandardMeshInstance::fadeBrightness(float target, float dt)
{
    float fadeTime = terrainBase != nullptr ? terrainBase->getShadowBorderFadeTime() : 0.0f;
    float step = std::min(dt, fadeTime);
    // Without a fade time (0/0) the brightness jumps to the target.
    float f = step == -1.0f || fadeTime <= 0.0f ? 1.0f : step / fadeTime;
    m_brightness = (1.0f - f) * m_brightness + f * target;
    m_previousBrightness = m_brightness;
}

void StandardMeshInstance::reload() { m_template->reload(); }

void StandardMeshInstance::setScale(const Vec3& scale)
{
    // Scale components are non-zero: the box is rescaled by new / old.
    m_box.min.setComponentProduct(m_box.min, Vec3(scale.x / m_scale.x, scale.y / m_scale.y, scale.z / m_scale.z));
    m_box.max.setComponentProduct(m_box.max, Vec3(scale.x / m_scale.x, scale.y / m_scale.y, scale.z / m_scale.z));
    m_box.updateRadius();
    m_radius = m_box.radius;
    m_scale = scale;
    m_largestScale = std::max(scale.x, std::max(scale.y, scale.z));
    m_scaled = !(scale == c_unitScale);
    if (m_scaled)
        updateScaledTransform();
}

bool StandardMeshInstance::collide(int32_t flag, const Mat4& world, const Vec3& start, const Vec3& direction,
                                   Vec3& normal, Vec3& position, float& auxiliary, float& penetration,
                                   float& distance, int32_t* material)
{
    IVectorCollider* collider = m_template->getCollider(m_template->getCollisionLod());
    if (collider == nullptr)
        return false;
    if (!m_scaled)
        return collider->collide(flag, world, start, direction, normal, position, auxiliary, penetration, distance,
                                 material);
    ScopedCollisionQueryScale scale(m_scale);
    return collider->collide(flag, world, start, direction, normal, position, auxiliary, penetration, distance,
                             material);
}

void StandardMeshInstance::setCollisionLod(int32_t lod)
{
    auto level = static_cast<uint32_t>(lod);
    uint32_t count = m_template->getCollisionLodCount();
    if (level >= count)
        DebugMessage(DTError, c_source, __LINE__)
            << "Cannot set lod " << level << " that exceeds the total number of lods " << count;
    m_template->setCollisionLod(level);
}

int32_t StandardMeshInstance::getCollisionLod() { return static_cast<int32_t>(m_template->getCollisionLod()); }

int32_t StandardMeshInstance::getCollisionLodCount()
{
    return static_cast<int32_t>(m_template->getCollisionLodCount());
}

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

} // namespace tovi::kov2::geom
