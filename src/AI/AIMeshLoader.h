/*
 * AIMeshLoader: the AI's simplified meshes. An object whose geometry is a
 * standard mesh named, say, "tank_hull_lod0" is seen by the AI through the
 * standard mesh "AIMeshes/tank_hull_a1.sm"; the loader reads such meshes on
 * demand, keeps each for reuse (a name that failed is not tried again) and
 * hands out its collision mesh's vertices and faces:
 *
 *     AIMeshLoader loader;                                      // the IAIMeshLoader instance
 *     geom::ICollisionLods* mesh = loader.getMeshForObject(object);   // null without an AI mesh
 *
 * Main thread only.
 */
#pragma once

#include <map>
#include <string>

#include "AIPathFinding/AIInterfaces.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/StandardMeshTemplate.h"

namespace tovi::tw {

class AIMeshLoader final : public IAIMeshLoader {
public:
    static constexpr const char* c_folder = "AIMeshes/";

    AIMeshLoader() = default;
    ~AIMeshLoader() override;

    kov2::geom::ICollisionLods* loadMesh(const std::string& name) override;
    kov2::geom::ICollisionLods* getMeshForObject(kov2::world::IObject* object) override;
    // Unloads every mesh; a later request loads it again.
    bool releaseAll() override;

    // The AI mesh's name for a mesh: up to its last "_", then "_a1".
    static std::string aiMeshName(const std::string& meshName);

private:
    std::map<std::string, kov2::RefPtr<kov2::geom::StandardMeshTemplate>> m_meshes;
};

} // namespace tovi::tw
