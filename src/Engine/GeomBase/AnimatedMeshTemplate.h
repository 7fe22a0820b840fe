/*
 * Animated meshes: standard meshes whose vertices follow a skeleton through
 * a skin. The template reads the ".sm" file like a standard mesh (its
 * vertices are position, normal and one texture coordinate pair, 32 bytes)
 * and loads the skin named by GeometryTemplate.setSkin after the first LOD:
 *
 *     GeometryTemplate.create AnimatedMesh DemoSoldierMesh
 *     GeometryTemplate.file demosoldier
 *     GeometryTemplate.setSkin objects/demo/demosoldier.skn
 *
 * The first instance that gets its skeleton prepares every LOD once, for
 * one of two methods: software skinning (the program blends positions each
 * frame into one dynamic vertex block; here the blocks' vertices are kept on
 * the CPU and the LOD's index blocks rebased into one vertex range) or
 * hardware skinning (each vertex carries its two bones' palette offsets,
 * weights and bone-space positions in format 0x804851; at most 28 bones per
 * LOD). Geometry vertices find their skin vertex by position through a hash
 * of 4096 buckets. A LOD past the tenth or a palette past 28 bones is
 * refused with its Error, and the mesh then skins in software.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/BoneAnimation/Skin.h"
#include "Engine/Core/ClassIds.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/IAnimatedMesh.h"
#include "Engine/GeomBase/StandardMeshTemplate.h"
#include "Engine/Math/Vector.h"
#include "Engine/Rend/IDeviceShader.h"

namespace tovi::kov2::geom {

class Skeleton;

// What skinning keeps of one block (beside its MeshBlock).
struct AnimatedBlockData {
    // The block's index values again, for the software shadow vertex block.
    RefPtr<rend::IndexBlock> shadowIndexBlock;
    // Per vertex: the LOD-local number of its skin vertex, or -1.
    std::vector<int32_t> skinIndexes;
    // The block's vertices for software skinning; normals in the skeleton's axes.
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> texCoords;
    // The hardware-skinned copy while it is being built.
    RefPtr<rend::VertexBlock> hardwareVertexBlock;
    uint32_t matched = 0;
};

enum class SkinningMethod { SMNone, SMSoftware, SMHardware };

// Skin vertices by position: 4096 buckets of 0.1-unit cells, searched in a
// position's bucket and its two neighbours.
class SkinVertexHash {
public:
    static constexpr uint32_t c_buckets = 4096;
    static constexpr float c_tolerance = 0.0001f;

    explicit SkinVertexHash(const std::vector<SkinVertex>& vertices);
    static uint32_t bucketOf(const Vec3& p);
    // The first skin vertex closer than the tolerance, or -1.
    int32_t match(const Vec3& p) const;

private:
    struct Entry {
        int32_t vertex;
        Vec3 position;
    };
    std::vector<std::vector<Entry>> m_buckets;
};

class AnimatedMeshTemplate final : public StandardMeshTemplate, public IAnimatedMesh, public ISkinnedMeshTemplate {
public:
    static constexpr uint32_t c_classId = c_classIdAnimatedMesh;
    static constexpr const char* c_classIdentifier = "tovi.kov2.geom.GeometryTemplate.AnimatedMesh";
    static constexpr uint32_t c_maxPaletteBones = 28;
    // Texture coordinate, weights, normal, packed palette offsets and two bone-space positions.
    static constexpr uint32_t c_skinnedVertexFormat = 0x804851;
    static constexpr uint32_t c_skinnedVertexFloats = 16;
    static constexpr uint32_t c_meshVertexBytes = 32;

    AnimatedMeshTemplate() = default;

    // Every interface's reference count and look-up are the template's.
    int addRef() override { return StandardMeshTemplate::addRef(); }
    int release() override { return StandardMeshTemplate::release(); }
    IBase* queryInterface(uint32_t iid) override;

    // IGeometryTemplate, for both of its bases.
    uint32_t getClassId() override { return c_classId; }
    void setName(const std::string& name) override { StandardMeshTemplate::setName(name); }
    const std::string& getName() override { return StandardMeshTemplate::getName(); }
    IGeometryInstance* createGeometry() override { return StandardMeshTemplate::createGeometry(); }
    bool isAnimated() override { return true; }

    // ISkinnedMeshTemplate.
    void setSkin(const std::string& name) override { m_skinName = name; }
    const std::string& getSkinName() const { return m_skinName; }

    // IAnimatedMesh: every vertex position of every block, building first;
    // false once a skin is loaded (the blocks then hold no fixed positions).
    bool getVertexData(std::vector<Vec3>& positions) override;

    Skin* getSkin() const { return m_skin.get(); }

    // Software unless Renderer.forceSwSkinning is set or the renderer runs
    // no vertex programs.
    SkinningMethod chooseSkinningMethod() const;
    // Prepares every LOD once for the chosen method (none without a skin);
    // hardware preparation also sets the instance's box and radius. A
    // refused hardware preparation leaves the blocks as they were and the
    // template skins in software.
    SkinningMethod prepareSkinning(const Skeleton& skeleton, BoundingBox& box, float& radius);
    // One LOD; false, with the Error, for a LOD past the tenth.
    bool prepareLodForSoftwareSkinning(MeshLod& lod, uint32_t lodIndex, int32_t& matched);
    // One LOD into the blocks' hardware vertex blocks; false, with the
    // Error, for a LOD past the tenth or a palette past 28 bones.
    bool prepareLodForHardwareSkinning(MeshLod& lod, uint32_t lodIndex, const Skeleton& skeleton, int32_t& matched,
                                       BoundingBox& box);

    bool isPrepared() const { return m_prepared; }
    bool usesHardwareSkinning() const { return m_hardwareSkinning; }
    // The skin vertices a LOD's triangles use, in the order of first use.
    const std::vector<int32_t>& getSkinVertexList(uint32_t lod) const;
    uint32_t getSkinnedVertexBytes(uint32_t lod) const { return lod < c_maxLods ? m_skinnedVertexBytes[lod] : 0; }
    // A software-skinned LOD with more vertices than its 16-bit indexes
    // reach: refused with a Warning and never drawn.
    bool isLodRefused(uint32_t lod) const { return lod < c_maxLods && m_refusedLods[lod]; }
    // Skeleton bone numbers of a LOD's palette slots.
    std::vector<uint32_t> getBonePalette(uint32_t lod) const;
    // Null for a block that does not exist.
    const AnimatedBlockData* getBlockData(uint32_t lod, uint32_t block) const;
    rend::VertexBlock* getSkinnedVertexBlock() const { return m_skinnedVertexBlock.get(); }
    rend::VertexBlock* getShadowVertexBlock() const { return m_shadowVertexBlock.get(); }
    // The programs of hardware skinning; null before it was prepared.
    rend::IVertexShader* getSkinningProgram() const { return m_skinningProgram.get(); }
    rend::IVertexShader* getShadowProgram() const { return m_shadowProgram.get(); }

protected:
    ~AnimatedMeshTemplate() override;
    void lodLoaded() override;
    // An animated mesh instance; null without its pool.
    IGeometryInstance* createInstance() override;

private:
    AnimatedBlockData& blockData(uint32_t lod, uint32_t block);
    void prepareSoftware();
    bool prepareHardware(const Skeleton& skeleton, BoundingBox& box, float& radius);
    void dropHardwareBlocks();
    void rebaseIndexBlocks(MeshLod& lod, uint32_t lodIndex);
    // The palette slot of a skeleton bone, appended when new; -1 past the limit.
    int32_t paletteSlot(uint32_t lodIndex, uint32_t bone);

    std::string m_skinName;
    std::unique_ptr<Skin> m_skin;
    std::vector<std::vector<AnimatedBlockData>> m_blockData;
    RefPtr<rend::VertexBlock> m_skinnedVertexBlock;
    RefPtr<rend::VertexBlock> m_shadowVertexBlock;
    uint32_t m_skinnedVertexBytes[c_maxLods] = {};
    bool m_refusedLods[c_maxLods] = {};
    std::vector<int32_t> m_skinVertexLists[c_maxLods];
    uint32_t m_bonePalette[c_maxLods][c_maxPaletteBones] = {};
    uint32_t m_paletteCount[c_maxLods] = {};
    RefPtr<rend::IVertexShader> m_shadowProgram;
    RefPtr<rend::IVertexShader> m_skinningProgram;
    bool m_hardwareSkinning = false;
    bool m_prepared = false;
};

} // namespace tovi::kov2::geom
