/*
 * Template classes that engine code tells apart without knowing them: the
 * game's soldiers, projectiles and player control objects, and the engine's
 * level-of-detail objects, which live in modules further up:
 *
 *     bool soldier = world::hasTemplateClass(object, world::c_templateClassSoldier);
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::world {

constexpr uint32_t c_templateClassSoldier = 38035;
constexpr uint32_t c_templateClassProjectile = 38037;
// The third class whose objects carry the geometry of what sits below them.
constexpr uint32_t c_templateClassGeometryOwner = c_classIdDistCompareLodSelector;

// The class id of the object's template, 0 without one.
inline uint32_t templateClassOf(const IObject* object)
{
    if (object == nullptr || object->getTemplate() == nullptr)
        return 0;
    return object->getTemplate()->getClassId();
}

inline bool hasTemplateClass(const IObject* object, uint32_t classId) { return templateClassOf(object) == classId; }

} // namespace tovi::kov2::world
