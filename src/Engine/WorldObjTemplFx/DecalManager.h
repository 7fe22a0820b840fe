/*
 * Decals: small flat marks stuck to a world object and drawn in its frame,
 * gone ten seconds after they were placed. The one DecalManager (made by the
 * render set-up through the class registry) owns every decal set; a set is
 * an object component holding up to 128 decals of its owner:
 *
 *     IDecalSet* set = currentDecalManager()->createDecalSet();   // no reference for the caller
 *     object->addComponent(set);                                    // the owner takes one
 *     set->addDecal(hitPoint, hitNormal, tag);
 *     currentDecalManager()->draw();
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::world {

class DecalManager;

// One corner of a decal's triangle, laid out as the renderer reads it.
struct DecalVertex {
    Vec3 position;
    uint32_t colour = 0xffffffffu;
    float u = 0.0f;
    float v = 0.0f;
};

struct Decal {
    DecalVertex corners[3];
    int32_t tag = 0;
    double creationTime = 0.0;
};

class IDecalSet : public IBase {
public:
    static constexpr uint32_t c_iid = c_iidDecalEmitter;

    // Adds a decal at position with the normal (both in the owner's frame);
    // a full set overwrites its first decal.
    virtual void addDecal(const Vec3& position, const Vec3& normal, int32_t tag) = 0;
    virtual void setOwner(IObject* owner) = 0;
    virtual IObject* getOwner() = 0;

protected:
    ~IDecalSet() = default;
};

class IDecalManager : public IBase {
public:
    static constexpr uint32_t c_iid = c_iidDecalManager;

    // A new set bound to this manager; the manager keeps the only reference.
    virtual IDecalSet* createDecalSet() = 0;
    // Draws every live decal and drops those older than ten seconds.
    virtual void draw() = 0;

protected:
    ~IDecalManager() = default;
};

class DecalSet : public RefCounted<IDecalSet, IObjectComponent> {
public:
    static constexpr size_t c_maxDecals = 128;

    explicit DecalSet(DecalManager* manager) : m_manager(manager) {}

    void addDecal(const Vec3& position, const Vec3& normal, int32_t tag) override;
    void setOwner(IObject* owner) override { m_owner = owner; }
    IObject* getOwner() override { return m_owner; }

    std::vector<Decal>& decals() { return m_decals; }
    void detachManager() { m_manager = nullptr; }

private:
    IObject* m_owner = nullptr;
    std::vector<Decal> m_decals;
    DecalManager* m_manager;
};

class DecalManager : public RefCounted<IDecalManager> {
public:
    static constexpr uint32_t c_classId = c_classIdDecalManager;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.DecalManager";
    static constexpr double c_lifeTime = 10.0;
    static constexpr uint32_t c_vertexFormat = 1089;

    using Clock = double (*)();

    DecalManager();
    ~DecalManager() override;

    IDecalSet* createDecalSet() override;
    void draw() override;

    const std::vector<RefPtr<DecalSet>>& getDecalSets() const { return m_sets; }
    // Where creation and draw times come from (the engine clock by default).
    void setClock(Clock clock) { m_clock = clock; }
    double now() const { return m_clock(); }

protected:
    // Hands one transformed triangle to the renderer.
    virtual void drawTriangle(const DecalVertex (&corners)[3]);

private:
    std::vector<RefPtr<DecalSet>> m_sets;
    Clock m_clock;
};

// The last decal manager made, or null.
DecalManager* currentDecalManager();

} // namespace tovi::kov2::world
