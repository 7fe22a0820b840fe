/*
 * Runs mesh particles from their random draws to their removal. The constructor draws life, size,
 * gravity factor and drag once from the template's distributions, then sets up a point physics
 * node and a geometry instance, either of which may be missing. Each update turns the age into a
 * place on the template's curves, multiplies the curve values by the drawn ones and hands the
 * results to the node and the mesh. The template part finds the shared geometry template and
 * writes only the properties that differ from their defaults.
 */
#include "Engine/WorldObjTemplFx/MeshParticle.h"

#include <cmath>
#include <tuple>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/World/IGeometryAlpha.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/TemplateComponents.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"
#include "Engine/WorldObject/WorldServices.h"

namespace tovi::kov2::world {

namespace {

const char* const c_meshParticleSource = "Engine\\WorldObjTemplFx\\Particle";

// Updated every frame; moved as a dynamic object.
constexpr uint32_t c_particleFlags = OFInUpdateList | OFDynamic;
// Particles whose template keeps them from scaling and fading.
constexpr uint32_t c_noVisualUpdateFlag = 0x4000000;

int32_t g_liveParticles = 0;

// Compares exactly: a uniform distribution whose first value equals the default still counts as
// changed and is saved.
bool isConstant(const RandomDistribution& d, float a) { return d.type == CRD_NONE && d.a == a; }

float sampleAt(const OverTimeDistribution& d, int32_t index, float fraction) { return d.getValueAt(index, fraction); }

} // namespace

// ---- Template ----

geom::IGeometryTemplate* ParticleTemplate::resolveGeometry(const std::string& objectTemplateName)
{
    // An empty name gives null without a warning. A failed lookup is not remembered, so the next
    // particle tries again.
    if (m_geometryTemplate != nullptr || m_geometryName.empty())
        return m_geometryTemplate;
    if (geom::geometryTemplateManager != nullptr)
        m_geometryTemplate = geom::geometryTemplateManager->getTemplate(m_geometryName);
    if (m_geometryTemplate == nullptr)
        DebugMessage(DTWarning, c_meshParticleSource, __LINE__) << "Couldn't create geometry \"" << m_geometryName
                                                     << "\" when creating object of template \""
                                                     << objectTemplateName << "\"";
    return m_geometryTemplate;
}

std::string ParticleTemplate::propertyBlock()
{
    std::string text;
    LineWriter line(text);
    if (!m_geometryName.empty())
        line.text("ObjectTemplate.geometry", m_geometryName);
    if (m_hasCollisionPhysics)
        line.flag("ObjectTemplate.hasCollisionPhysics");
    // The numbers repeat the member defaults in the header and must change with them. If the
    // header's life time became 5 while 10 stayed here, a template set to 10 would be saved
    // without its line.
    const std::tuple<const char*, const RandomDistribution*, float> distributions[] = {
        {"ObjectTemplate.timeToLive", &m_timeToLive, 10.0f},
        {"ObjectTemplate.size", &m_size, 1.0f},
        {"ObjectTemplate.gravityModifier", &m_gravityModifier, 1.0f},
        {"ObjectTemplate.drag", &m_drag, 0.0f},
    };
    for (const auto& [key, d, a] : distributions)
        if (!isConstant(*d, a))
            line.value(key, *d);
    if (!(m_sizeModifier == Vec3()))
        line.vector("ObjectTemplate.sizeModifier", m_sizeModifier);
    const std::pair<const char*, const OverTimeDistribution*> curves[] = {
        {"ObjectTemplate.sizeOverTime", &m_sizeOverTime},
        {"ObjectTemplate.gravityModifierOverTime", &m_gravityModifierOverTime},
        {"ObjectTemplate.dragOverTime", &m_dragOverTime},
        {"ObjectTemplate.alphaOverTime", &m_alphaOverTime},
    };
    // A curve without keys has only its constant start value and gets no line.
    for (const auto& [key, d] : curves)
        if (d->hasKeys())
            line.value(key, *d);
    return text;
}

// ---- Object ----

int32_t Particle::liveCount() { return g_liveParticles; }

// The distributions are drawn in the order the fields are declared, which decides the random
// numbers each one gets from the shared generator.
Particle::Particle(ParticleTemplate* objectTemplate)
    : PlayerObject(objectTemplate), m_lifeTime(objectTemplate->m_timeToLive.getValue(sharedRandom)),
      m_size(objectTemplate->m_size.getValue(sharedRandom)),
      m_gravityFactor(objectTemplate->m_gravityModifier.getValue(sharedRandom)),
      m_drag(objectTemplate->m_drag.getValue(sharedRandom)), m_creationTick(getWorldTickCount())
{
    ++g_liveParticles;
    setFlags(c_particleFlags, 0);
    // Needs m_drag, which the initialiser list has already drawn, for the node's first drag.
    createPhysics();
    setFlags(0, OFCollidable);
    createGeometryInstance();
}

Particle::~Particle()
{
    --g_liveParticles;
    // The node is taken out of the physics while both references still hold it; then the
    // component's reference goes, and last the particle's own.
    if (m_node != nullptr) {
        if (physicsNodeManager != nullptr && getTemplatePhysics() != nullptr)
            getTemplatePhysics()->removeNode(m_node);
        setComponent(c_iidPhysicsNode, nullptr);
        m_node->release();
        m_node = nullptr;
    }
}

void Particle::createPhysics()
{
    ITemplatePhysics* physics = getTemplatePhysics();
    // Without template physics there is no node: the particle does not fly, but still ages,
    // scales, fades and ends.
    m_node = physics != nullptr ? physics->createPhysicsNode(PNKPoint, this) : nullptr;
    if (m_node == nullptr)
        return;
    setComponent(c_iidPhysicsNode, m_node);
    if (IPhysicsNode* node = physicsNodeOf(this))
        node->setDrag(m_drag);
    if (physicsNodeManager == nullptr) {
        DebugMessage(DTError, c_meshParticleSource, __LINE__) << "No physicsNodeManager allocated.";
        return;
    }
    physics->addNode(m_node);
}

void Particle::createGeometryInstance()
{
    geom::IGeometryTemplate* geometryTemplate = particleTemplate()->resolveGeometry(templateName());
    IBase* instance = geometryTemplate != nullptr ? geometryTemplate->createGeometry() : nullptr;
    if (instance == nullptr)
        return;
    setComponent(c_iidGeometry, instance);
    // Gives up the reference from createGeometry; from here the component keeps the instance.
    instance->release();
}

void Particle::updateInGroup(float dt, uint32_t)
{
    ParticleTemplate* t = particleTemplate();
    int32_t index = 0;
    float fraction = 0.0f;
    // The age is taken before dt is added, so the first update samples the start of the curves. At
    // age 2.5 of a life of 10 they are read at 0.25.
    OverTimeDistribution::splitTime(m_age / m_lifeTime, index, fraction);
    if (IPhysicsNode* node = physicsNodeOf(this)) {
        // Curve values are factors on the drawn ones: 0.5 on the curve and a drawn factor of 0.8
        // give 0.4.
        node->setGravityModifier(sampleAt(t->m_gravityModifierOverTime, index, fraction) * m_gravityFactor);
        node->setDrag(sampleAt(t->m_dragOverTime, index, fraction) * m_drag);
    }
    if ((mFlags & c_noVisualUpdateFlag) == 0) {
        scaleGeometry(sampleAt(t->m_sizeOverTime, index, fraction) * m_size);
        // Templates without a first alpha key leave the mesh's alpha untouched.
        if (t->m_alphaOverTime.isKey(0))
            fadeGeometry(sampleAt(t->m_alphaOverTime, index, fraction) * 255.0f);
    }
    m_age += dt;
    // Shown for at least the tick it was made in, whatever its life.
    if (m_age >= m_lifeTime && getWorldTickCount() != m_creationTick)
        removeFromWorld();
}

void Particle::scaleGeometry(float s)
{
    const Vec3& modifier = particleTemplate()->m_sizeModifier;
    // An unset modifier turns scaling off altogether, whatever the size and its curve say.
    if (modifier == Vec3())
        return;
    if (m_scale == nullptr && geometry() != nullptr)
        m_scale = geometry()->queryInterface(geom::IScalable::c_iid);
    if (m_scale == nullptr)
        return;
    // An axis that is not positive keeps scale 1. With s = 2 and a modifier of 1/0.5/0 the scale
    // is 2/1/1.
    auto axis = [s](float m) { return m > 0.0f ? s * m : 1.0f; };
    static_cast<geom::IScalable*>(m_scale)->setScale(Vec3(axis(modifier.x), axis(modifier.y), axis(modifier.z)));
}

void Particle::fadeGeometry(float alpha)
{
    // Truncated to a whole number, of which the low byte counts; what no
    // integer holds reads as 0.
    bool representable = std::isfinite(alpha) && std::fabs(alpha) < 2147483648.0f;
    // An alpha of 0.5 arrives as 127.5 and becomes 127; 306 wraps to 50.
    auto level = static_cast<uint8_t>(representable ? static_cast<int32_t>(alpha) : 0);
    if (level == 255 || geometry() == nullptr)
        return;
    if (geom::IGeometryInstance* mesh = geom::meshAlphaOf(geometry()))
        mesh->setAlpha(level);
}

} // namespace tovi::kov2::world
