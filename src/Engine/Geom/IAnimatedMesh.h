/*
 * The animated (skinned) mesh template as the content tools see it: a
 * geometry template of class 0x870CA650 whose vertex positions can be read,
 * so that a skin file can bind them to bones. The drawn animated mesh
 * derives from it; a server has none.
 *
 *     auto* mesh = dynamic_cast<IAnimatedMesh*>(geometryTemplateManager->getTemplate(name));
 *     std::vector<Vec3> positions;
 *     if (mesh != nullptr && mesh->getVertexData(positions)) ...
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::geom {

class IAnimatedMesh : public IGeometryTemplate {
public:
    static constexpr uint32_t c_classId = c_classIdAnimatedMesh;

    // Appends every vertex position; false when the mesh has none to give.
    virtual bool getVertexData(std::vector<Vec3>& positions) = 0;

protected:
    ~IAnimatedMesh() = default;
};

} // namespace tovi::kov2::geom
