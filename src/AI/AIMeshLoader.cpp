/*
 * Turns a world object into its AI collision mesh: it asks the object's geometry template for a
 * mesh name, derives the AI mesh's name from that and looks it up in a map. On a miss the file is
 * read through the file manager and the result stored. The map holds the references to the
 * templates, while callers get raw pointers.
 */
#include "AI/AIMeshLoader.h"

#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomBase/IStandardMeshTemplate.h"
#include "Engine/GeomBase/StandardMeshTemplate.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/ObjectHierarchy.h"

namespace tovi::tw {

using kov2::DebugMessage;

namespace {

constexpr const char* c_aiMeshLoaderSource = "AI\\AIMeshLoader";

} // namespace

AIMeshLoader::~AIMeshLoader() { m_meshes.clear(); }

// Cuts at the last underscore whatever follows it: "tank_hull" gives "tank_a1", and "crate", which
// has none, gives "crate_a1".
std::string AIMeshLoader::aiMeshName(const std::string& meshName)
{
    const size_t cut = meshName.rfind('_');
    return (cut == std::string::npos ? meshName : meshName.substr(0, cut)) + "_a1";
}

kov2::geom::ICollisionLods* AIMeshLoader::loadMesh(const std::string& name)
{
    const auto found = m_meshes.find(name);
    if (found != m_meshes.end()) {
        kov2::geom::StandardMeshTemplate* mesh = found->second.get();
        return mesh != nullptr ? mesh->getCollisionMesh(mesh->getCollisionLod()) : nullptr;
    }
    // The empty entry goes in before anything can fail, so each early return below leaves a null
    // that the lookup above finds next time. Map references stay valid when other entries are
    // added.
    kov2::RefPtr<kov2::geom::StandardMeshTemplate>& entry = m_meshes[name];
    DebugMessage(kov2::DTDebug, c_aiMeshLoaderSource, __LINE__) << "Loaded AIMesh: " << name;
    // The name comes from content: it must stay a name below the folder.
    if (!kov2::isConsoleSafePath(name)) {
        DebugMessage(kov2::DTWarning, c_aiMeshLoaderSource, __LINE__) << "Refused AI mesh name " << name;
        return nullptr;
    }
    kov2::RefPtr<kov2::INonlinearStream> stream(
        kov2::io::fileManager != nullptr
            ? kov2::io::fileManager->open(std::string(c_folder) + name + ".sm", kov2::OMOpenExisting, kov2::OARead, 0)
            : nullptr);
    if (stream.get() == nullptr)
        return nullptr;
    kov2::RefPtr<kov2::geom::StandardMeshTemplate> mesh(new kov2::geom::StandardMeshTemplate());
    mesh->setName(name);
    mesh->setFolder(c_folder);
    mesh->load(name);
    if (!mesh->readStream(stream.get()))
        return nullptr;
    // Stored only after a successful read, so a half-read mesh does not reach the map.
    entry = mesh;
    return mesh->getCollisionMesh(mesh->getCollisionLod());
}

kov2::geom::ICollisionLods* AIMeshLoader::getMeshForObject(kov2::world::IObject* object)
{
    if (object == nullptr) {
        DebugMessage(kov2::DTAssert, c_aiMeshLoaderSource, __LINE__, "geomObject");
        return nullptr;
    }
    kov2::geom::IGeometryInstance* geometry = kov2::world::findOwnerLodObject(object);
    kov2::geom::IGeometryTemplate* geometryTemplate = geometry != nullptr ? geometry->getTemplate() : nullptr;
    auto* mesh = geometryTemplate != nullptr
                     ? static_cast<kov2::geom::IStandardMeshTemplate*>(
                           geometryTemplate->queryInterface(kov2::geom::IStandardMeshTemplate::c_iid))
                     : nullptr;
    // Null here covers three cases: no geometry, no template, or a template that is not a standard
    // mesh.
    if (mesh == nullptr) {
        DebugMessage(kov2::DTDebug, c_aiMeshLoaderSource, __LINE__) << "queryInterface failed";
        return nullptr;
    }
    const std::string name = mesh->getFile().empty() ? mesh->getName() : mesh->getFile();
    return loadMesh(aiMeshName(name));
}

bool AIMeshLoader::releaseAll()
{
    // Forgets the failed names too, so they are tried again. Pointers from loadMesh hold no
    // reference and should not be kept past this call.
    m_meshes.clear();
    return true;
}

} // namespace tovi::tw
