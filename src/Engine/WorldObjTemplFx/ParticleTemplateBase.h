/*
 * What the mesh and the sprite particle templates share: a reference count
 * of their own, the template and saver interfaces, their class id, and a save
 * that writes the particle's property lines after the base template's, and
 * objects of the particle class (Made, whose class operator new takes them
 * from its effect pool; null without the pool). Self is the template class;
 * it gives c_classId and propertyBlock (a friend may keep it private):
 *
 *     class SpriteParticleTemplate : public ParticleTemplateBase<SpriteParticleTemplate, SpriteParticle> { ... };
 */
#pragma once

#include <cstdint>

#include "Engine/WorldObjTemplBase/ObjectTemplate.h"

namespace tovi::kov2::world {

template <class Self, class Made>
class ParticleTemplateBase : public ObjectTemplate {
public:
    int addRef() override { return ++m_refCount; }
    int release() override
    {
        int count = --m_refCount;
        if (count <= 0) {
            delete this;
            return 0;
        }
        return count;
    }
    IBase* queryInterface(uint32_t iid) override
    {
        if (iid == IBase::c_iid || iid == IObjectTemplate::c_iid)
            return static_cast<IObjectTemplate*>(this);
        if (iid == ObjectSaver::c_iid)
            return static_cast<ObjectSaver*>(this);
        return nullptr;
    }
    uint32_t getClassId() override { return Self::c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override
    {
        return classId == Self::c_classId ? this : ObjectTemplate::queryImplementation(classId);
    }
    // Made is complete where the template is used: its header defines it after the template.
    IObject* createObject() override { return new Made(static_cast<Self*>(this)); }
    bool save(IStream* stream) override
    {
        if (!ObjectTemplate::save(stream))
            return false;
        return writeBlock(stream, static_cast<Self*>(this)->propertyBlock());
    }

protected:
    // Both kinds of particle are marked for pre-caching.
    ParticleTemplateBase() { setFlags(OTFPreCacheObject, 0); }
    ~ParticleTemplateBase() override = default;

private:
    int32_t m_refCount = 1;
};

} // namespace tovi::kov2::world
