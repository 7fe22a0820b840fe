// The standard mesh template and its ".sm" reader. Everything the file holds
// lives here (LODs of blocks, shadow LODs, collision meshes, portal mesh,
// light map) and the instances read it; the collision level is one index
// shared by all of them.
//
// ".sm" files come with downloaded mods: every count is checked against
// the bytes left before anything is allocated, and a refused file is a
// Warning and a failed load (nothing is thrown, nothing read past the end).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/IStandardMeshTemplate.h"
#include "Engine/GeomBase/StandardMeshShaderBuilder.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/VertexBlock.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPortalManager.h"

namespace tovi::kov2 {
class IStream;
}

namespace tovi::kov2::geom {

// One block of one LOD: a vertex block, an index block and a material.
struct MeshBlock {
    std::string materialName;
    RefPtr<rend::IShader> shader;
    int32_t primitiveType = 0;
    RefPtr<rend::VertexBlock> vertexBlock;
    // Read, not yet copied into the vertex and index blocks.
    std::vector<uint8_t> pendingVertices;
    RefPtr<rend::IndexBlock> indexBlock;
    std::vector<uint16_t> pendingIndices;
    uint8_t reserved[12] = {};
    uint32_t flags = 0;
    uint32_t indexCount = 0;
};

using MeshLod = std::vector<MeshBlock>;

// Block flags.
constexpr uint32_t c_meshBlockSpecial = 1;
// Faded in with distance, drawn with the translucent blocks.
constexpr uint32_t c_meshBlockFading = 4;

class StandardMeshTemplate : public RefCounted<IStandardMeshTemplate, IFileTemplate, IScalable, world::ObjectSaver> {
public:
    static constexpr uint32_t c_classId = 0x838f54fd;
    static constexpr const char* c_classIdentifier = "tovi.kov2.geom.GeometryTemplate.StandardMesh";
    static constexpr const char* c_defaultFolder = "StandardMesh/";
    // The ".sm" versions read.
    static constexpr uint32_t c_firstVersion = 8;
    static constexpr uint32_t c_lastVersion = 10;
    static constexpr uint32_t c_maxBlocks = 10000;
    // Render types: every block opaque, or some translucent or fading.
    static constexpr int32_t c_opaque = 1;
    static constexpr int32_t c_translucent = 2;

    StandardMeshTemplate();

    IBase* queryInterface(uint32_t iid) override;

    // IGeometryTemplate.
    uint32_t getClassId() override { return c_classId; }
    void setName(const std::string& name) override;
    const std::string& getName() override { return m_name; }
    // Builds first when needed; null when that fails.
    IGeometryInstance* createGeometry() override;

    // IStandardMeshTemplate.
    void setFile(const std::string& file) override { m_file = file; }
    const std::string& getFile() override { return m_file; }
    uint32_t lods() override { return static_cast<uint32_t>(m_lodBlocks.size()); }
    void setLodDistance(uint32_t index, float distance) override;
    float getLodDistance(uint32_t index) override;
    void reload() override;
    void setTextureFadeMaxDist(float distance) override;
    float getTextureFadeMaxDist() override { return m_textureFadeMaxDist; }
    void setAlphaLodDistance(float distance) override { m_alphaLodDistance = distance; }
    float getAlphaLodDistance() override { return m_alphaLodDistance; }
    void setAlphaTestValue(float value) override { m_alphaTestValue = value; }
    float getAlphaTestValue() override { return m_alphaTestValue; }
    void setTriangleSortLodDistance(float distance) override { m_triangleSortLodDistance = distance; }
    float getTriangleSortLodDistance() override { return m_triangleSortLodDistance; }
    void setHasDynamicShadow(bool has) override { m_hasDynamicShadow = has; }
    bool getHasDynamicShadow() override { return m_hasDynamicShadow; }
    void setShadowAmbient(const Vec3& colour) override { m_shadowAmbient = colour; }
    const Vec3& getShadowAmbient() override { return m_shadowAmbient; }
    void setCullFactor(float factor) override { m_cullFactor = factor; }
    float getCullFactor() override { return m_cullFactor; }
    void setFolder(const std::string& folder) override { m_folder = folder; }
    std::string getFolder() override { return m_folder.empty() ? c_defaultFolder : m_folder; }
    bool build(bool quiet) override;
    void unload() override;
    bool isAnimated() override { return false; }

    // IFileTemplate: stores the file name.
    bool load(const std::string& file) override;
    // IScalable.
    void setScale(const Vec3& scale) override { m_scale = scale; }
    const Vec3& getScale() override { return m_scale; }
    // The template writes no console lines of its own.
    bool save(IStream*) override { return false; }

    // Reads a whole ".sm" stream (the steps of build's load).
    bool readStream(IStream* stream);
    bool isBuilt() const { return m_built; }

    // What the instances read.
    uint32_t getVersion() const { return m_version; }
    const BoundingBox& getBoundingBox() const { return m_box; }
    float getOriginRadius() const { return m_originRadius; }
    int32_t getRenderType() const { return m_renderType; }
    const std::vector<MeshLod>& getLodBlocks() const { return m_lodBlocks; }
    const std::vector<MeshLod>& getShadowLods() const { return m_shadowLods; }
    float getTextureFadeMaxDistInverseSquare() const { return m_textureFadeMaxDistInverseSquare; }
    bool hasLightmap() const { return m_hasLightmap; }
    rend::ITexture* getLightmap() const { return m_lightmap.get(); }
    // Made for and asked for these interfaces: the pointers are theirs.
    world::IPortalMesh* getPortalMesh() const { return static_cast<world::IPortalMesh*>(m_portalMesh.get()); }
    world::IPortalCollider* getPortalCollider() const
    {
        return static_cast<world::IPortalCollider*>(m_portalCollider.get());
    }
    IStandardMeshShaderBuilder* getShaderBuilder() const { return m_shaderBuilder.get(); }
    const std::string& getDefiningScript() const { return m_definingScript; }

    // Collision levels: one entry per ".sm" collision entry (empty for an
    // absent one), and the level every instance uses.
    uint32_t getCollisionLodCount() const { return static_cast<uint32_t>(m_colliders.size()); }
    // Null for an empty entry or a level out of range.
    IVectorCollider* getCollider(uint32_t level) const;
    ICollisionLods* getCollisionMesh(uint32_t level) const;
    void setCollisionLod(uint32_t level) { m_collisionLod = level; }
    uint32_t getCollisionLod() const { return m_collisionLod; }

    // The debug mesh of a collision level (StandardMesh.drawCollisionLods):
    // a vertex per collision vertex with the normal of its last face, the
    // faces as a triangle list. One level is kept at a time; false without
    // a renderer or for a level without a mesh.
    bool makeCollisionDebugMesh(uint32_t level);
    rend::VertexBlock* getCollisionDebugVertices() const { return m_debugVertices.get(); }
    rend::IndexBlock* getCollisionDebugIndexes() const { return m_debugIndexes.get(); }

protected:
    ~StandardMeshTemplate() override;

    // The instance of this class of template; null without the pool.
    virtual IGeometryInstance* createInstance();
    // Called after each LOD list has been read.
    virtual void lodLoaded() {}
    // The LODs, for the classes that rework their blocks once loaded.
    std::vector<MeshLod>& changeLodBlocks() { return m_lodBlocks; }

private:
    struct BlockHeader;
    // The stride and vertex format of a LOD's last block, which a merged LOD takes.
    struct LodFormat {
        uint32_t stride = 0;
        uint32_t vertexFormat = 0;
    };

    bool openAndRead(bool quiet);
    bool loadHeader(IStream* stream);
    bool loadCollision(IStream* stream);
    bool loadLods(IStream* stream);
    bool loadLod(IStream* stream, MeshLod& lod, uint32_t lodIndex);
    void takeMergeFormats(const std::vector<BlockHeader>& headers, uint32_t lodIndex);
    void mergeLod(MeshLod& lod, const LodFormat& format);
    bool loadShadowLods(IStream* stream);
    bool loadShadowLod(IStream* stream, MeshLod& lod);
    bool loadPortalMesh(IStream* stream);
    void loadLightmapTexture();
    bool loadShaders();
    bool readBlockCount(IStream* stream, uint32_t& count);
    bool readBlockHeaders(IStream* stream, uint32_t count, std::vector<BlockHeader>& headers);
    bool readBlockData(IStream* stream, const BlockHeader& header, MeshBlock& block);
    void createBlocks(const std::string& cluster, const std::vector<BlockHeader>& headers, MeshLod& lod,
                      uint32_t vertexUsage, uint32_t indexUsage);
    void uploadPending(MeshLod& lod);
    bool refuse(const std::string& what);
    void clearCollision();

    std::string m_name;
    std::string m_file;
    std::string m_folder;
    Vec3 m_scale{1.0f, 1.0f, 1.0f};
    bool m_built = false;
    uint32_t m_version = 0;
    BoundingBox m_box;
    float m_originRadius = 0.0f;
    bool m_hasLightmap = false;
    int32_t m_renderType = c_opaque;
    std::vector<MeshLod> m_lodBlocks;
    std::vector<MeshLod> m_shadowLods;
    bool m_hasDynamicShadow = false;
    float m_lodDistances[c_maxLods];
    float m_textureFadeMaxDist = 200.0f;
    float m_textureFadeMaxDistInverseSquare = 1.0f / 40000.0f;
    float m_alphaLodDistance = 100.0f;
    float m_triangleSortLodDistance = 10.0f;
    float m_alphaTestValue = 0.0f;
    Vec3 m_shadowAmbient;
    float m_cullFactor = 0.03f;
    uint32_t m_collisionLod = 0;
    RefPtr<rend::VertexBlock> m_debugVertices;
    RefPtr<rend::IndexBlock> m_debugIndexes;
    int64_t m_debugLevel = -1;
    std::vector<IVectorCollider*> m_colliders;
    std::vector<ICollisionLods*> m_collisionMeshes;
    RefPtr<IBase> m_portalMesh;
    RefPtr<IBase> m_portalCollider;
    RefPtr<IStandardMeshShaderBuilder> m_shaderBuilder;
    RefPtr<rend::ITexture> m_lightmap;
    // LOD index -> block index -> the block's shader.
    std::map<uint32_t, std::map<uint32_t, RefPtr<rend::IShader>>> m_specialBlocks;
    std::string m_globalClusterName;
    std::string m_definingScript;
    // The reader's LOD-dropping and merging state.
    bool m_skipLods = false;
    bool m_merging = false;
    std::vector<LodFormat> m_lodFormats;
    uint32_t m_lastVertexCount = 0;
};

} // namespace tovi::kov2::geom
