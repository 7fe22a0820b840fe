/*
 * The see-through level of a mesh geometry. A mesh instance answers the
 * mesh instance id (c_iidStandardMeshInstance) with its geometry layout, so
 * callers reach it through meshAlphaOf and set the alpha on that; other
 * geometries answer null. Destroyed objects and mesh particles fade through
 * it:
 *
 *     if (geom::IGeometryInstance* mesh = geom::meshAlphaOf(geometry))
 *         mesh->setAlpha(128);
 */
#pragma once

#include "Engine/Core/IBase.h"
#include "Engine/World/IGeometryInstance.h"

namespace tovi::kov2::geom {

// The geometry as a mesh instance whose alpha may be set, or null.
inline IGeometryInstance* meshAlphaOf(IBase* geometry)
{
    return geometry != nullptr ? static_cast<IGeometryInstance*>(geometry->queryInterface(c_iidStandardMeshInstance))
                               : nullptr;
}

} // namespace tovi::kov2::geom
