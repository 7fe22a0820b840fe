// The console bindings of the geometry base module: the GeometryTemplate
// commands of the template kinds the module makes, the Object.geometry
// commands of their instances and the module's settings. Each template or
// geometry command reaches the active template or the active object's
// geometry through its kind's interface and is available only while that
// answers it.
#pragma once

#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2 {

class ConsoleMethodList;
ConsoleMethodList& geomBaseConsoleMethods();

namespace geom {

// The template manager's active template seen through T, or null.
template <class T>
T* activeTemplateAs()
{
    return geometryTemplateManager != nullptr ? queryInterfaceAs<T>(geometryTemplateManager->getActiveTemplate())
                                              : nullptr;
}

// The active object's geometry seen through T, or null.
template <class T>
T* activeObjectGeometryAs()
{
    world::IObject* object = world::objectManager != nullptr ? world::objectManager->getActiveObject() : nullptr;
    return object != nullptr ? static_cast<T*>(object->getComponent(world::c_iidGeometry, T::c_iid)) : nullptr;
}

} // namespace geom

} // namespace tovi::kov2
