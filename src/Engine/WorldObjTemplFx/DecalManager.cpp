#include "Engine/WorldObjTemplFx/DecalManager.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/System.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/States.h"

namespace tovi::kov2::world {

namespace {

constexpr const char* c_decalManagerSource = "WorldObjTemplFx\\DecalManager";
constexpr int32_t c_triangleFan = 6;

DecalManager* g_current = nullptr;

DecalVertex corner(const Vec3& position, float u, float v)
{
    DecalVertex vertex;
    vertex.position = position;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

double engineTime() { return io::getTime(); }

} // namespace

DecalManager* currentDecalManager() { return g_current; }

void DecalSet::addDecal(const Vec3& position, const Vec3& normal, int32_t tag)
{
    Decal* decal = nullptr;
    if (m_decals.size() >= c_maxDecals) {
        // A full set keeps overwriting its first entry, which stays in front.
        decal = &m_decals.front();
    } else {
        m_decals.emplace_back();
        decal = &m_decals.back();
    }
    // Right lies across the world's up; a normal straight up or down (a mark
    // on level ground or on a crate's top) would give a zero right vector
    // and a decal of no size, so there it lies across the z axis instead.
    Vec3 right = cross(Vec3(0.0f, 1.0f, 0.0f), normal);
    if (right.lengthSquared() <= 1e-12f * std::max(normal.lengthSquared(), 1e-30f))
        right = cross(Vec3(0.0f, 0.0f, 1.0f), normal);
    const Vec3 top = cross(normal, right);
    decal->corners[0] = corner(position + top + right, 0.0f, 0.0f);
    decal->corners[1] = corner(position + top - right, 0.0f, 1.0f);
    decal->corners[2] = corner(position - top - right, 1.0f, 0.0f);
    decal->tag = tag;
    DebugMessage(DTDebug, c_decalManagerSource, __LINE__)
        << "position: " << position.x << "/" << position.y << "/" << position.z << " top: " << top.x << "/" << top.y
        << "/" << top.z << " right: " << right.x << "/" << right.y << "/" << right.z;
    decal->creationTime = m_manager != nullptr ? m_manager->now() : io::getTime();
}

DecalManager::DecalManager() : m_clock(&engineTime), m_worldSet(new DecalSet(this, true))
{
    KOV2_ASSERT_MSG(c_decalManagerSource, g_current == nullptr, "Duplicate decal manager detected!");
    g_current = this;
    decalManager = this;
}

DecalManager::~DecalManager()
{
    if (g_current == this) {
        g_current = nullptr;
        decalManager = nullptr;
    }
    // Objects may keep their sets longer than the manager lives.
    for (RefPtr<DecalSet>& set : m_sets)
        set->detachManager();
    m_worldSet->detachManager();
}

IDecalSet* DecalManager::createDecalSet()
{
    m_sets.emplace_back(new DecalSet(this));
    return m_sets.back().get();
}

void DecalManager::drawTriangle(const DecalVertex (&corners)[3])
{
    if (rend::renderer != nullptr)
        rend::renderer->drawPrimitiveUser(c_triangleFan, 1, c_vertexFormat, corners);
}

void DecalManager::beginDraw()
{
    using rend::States;
    States::pushStates();
    States::setAlphaBlendEnable(false);
    States::setColorCombine(0, 2, 2, 0);
    States::setColorCombine(1, 1, 2, 0);
    States::setTexture(0, nullptr);
    States::setWorldMatrix(Mat4::identity());
}

void DecalManager::endDraw() { rend::States::popStates(); }

void DecalManager::draw()
{
    // A set only this list holds, whose owner is gone, can never be drawn
    // again: objects come and go all game long.
    std::erase_if(m_sets, [](const RefPtr<DecalSet>& set) { return set->getRefCount() == 1 && set->getOwner() == nullptr; });
    const double time = now();
    const bool anyDecals = !m_worldSet->decals().empty() ||
                           std::any_of(m_sets.begin(), m_sets.end(),
                                       [](const RefPtr<DecalSet>& set) { return !set->decals().empty(); });
    if (!anyDecals)
        return;
    beginDraw();
    drawSet(*m_worldSet, Mat4::identity(), time);
    for (const RefPtr<DecalSet>& set : m_sets) {
        // A set whose owner is gone (or never came) has no frame to draw in.
        IObject* owner = set->getOwner();
        if (owner != nullptr)
            drawSet(*set, owner->getAbsoluteMatrix(), time);
    }
    endDraw();
}

void DecalManager::drawSet(DecalSet& set, const Mat4& matrix, double time)
{
    std::vector<Decal>& decals = set.decals();
    for (size_t i = 0; i < decals.size();) {
        if (time - decals[i].creationTime > c_lifeTime) {
            decals.erase(decals.begin() + std::ptrdiff_t(i));
            continue;
        }
        DecalVertex corners[3] = {decals[i].corners[0], decals[i].corners[1], decals[i].corners[2]};
        for (DecalVertex& vertex : corners)
            matrix.transformInPlace(vertex.position);
        drawTriangle(corners);
        ++i;
    }
}

} // namespace tovi::kov2::world
