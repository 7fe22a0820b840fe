/*
 * The see-through level of a mesh geometry, asked of an object's geometry
 * (IGeometryInstance.h) by id; meshes answer it, other geometries do not.
 * Destroyed objects fade out through it before they are removed:
 *
 *     if (auto* alpha = queryInterfaceAs<geom::IGeometryAlpha>(geometry))
 *         alpha->setAlpha(128);
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"

namespace tovi::kov2::geom {

class IGeometryAlpha : public IBase {
public:
    static constexpr uint32_t c_iid = kov2::world::c_iidStandardMeshInstance;

    // 0 invisible .. 255 opaque.
    virtual void setAlpha(uint8_t alpha) = 0;

protected:
    ~IGeometryAlpha() = default;
};

} // namespace tovi::kov2::geom
