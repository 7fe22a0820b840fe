/*
 * Geometry that follows a skeleton: the animated mesh instance. The object
 * that owns the skeleton finds the interface through its geometry and binds
 * it once; each frame it poses the skeleton and the mesh draws by the
 * skeleton's current bone matrices:
 *
 *     auto* skinned = static_cast<geom::ISkinnedGeometry*>(
 *         object->getComponent(c_iidGeometry, geom::ISkinnedGeometry::c_iid));
 *     if (skinned != nullptr)
 *         skinned->setSkeleton(skeleton);        // the owner's, not counted
 *     skinned->setTextureMatrix(scroll);         // only x translation is read
 *
 * The skeleton must outlive the geometry (the owner drops its geometry
 * first). Main thread only.
 */
#pragma once

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/Math/Mat4.h"

namespace tovi::kov2::geom {

class Skeleton;

class ISkinnedGeometry : public IBase {
public:
    static constexpr uint32_t c_iid = world::c_iidSkinnedGeometry;

    // The first skeleton is kept; a later one only when it has as many bones.
    // The first bound instance prepares its template for skinning.
    virtual void setSkeleton(const Skeleton* skeleton) = 0;
    // The texture scroll: u moves by the matrix's x translation.
    virtual void setTextureMatrix(const Mat4& matrix) = 0;

protected:
    ~ISkinnedGeometry() = default;
};

} // namespace tovi::kov2::geom
