/*
 * Tree templates: one kind of tree, read from a ".tm" file under
 * "TreeMesh/". The template owns what all its trees share (vertex and index
 * blocks, the batch textures, the sprite vertex programs, the collider, the
 * billboard texture, the sway settings) and keeps a list of its live trees.
 * It loads at the first createGeometry and unloads when the last tree goes.
 *
 *     GeometryTemplate.create TreeMesh Pine
 *     GeometryTemplate.file pine          (reads TreeMesh/pine.tm)
 *     GeometryTemplate.billboard 1
 *
 * ".tm" files come with downloaded mods: every length and count is checked
 * against the bytes left, every index against the vertex count and every
 * batch against the index list; a refused file is a Warning and a failed load.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/Math/Vector.h"
#include "Engine/Rend/IDeviceShader.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/VertexBlock.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2 {
class IStream;
}

namespace tovi::kov2::geom {

// Declared only, because TreeMesh.h includes this header and the template needs no more than
// pointers to trees here.
class TreeMesh;

// One draw call of a tree.
struct TreeBatch {
    // Counted in indexes, not bytes or triangles, from the start of the template's index list.
    int32_t firstIndex = 0;
    // Triangles in one sorted copy. A foliage or sprite batch takes up this number times three
    // times the sort direction count.
    int32_t triangleCount = 0;
    // Taken from the file by length, with no terminator expected. It may be empty.
    std::string textureName;
    // Filled after the whole file has been checked, and left null when there is no texture
    // manager.
    RefPtr<rend::ITexture> texture;
};

// The sway settings all trees of a template share.
class TreeSwayParameters {
public:
    TreeSwayParameters();

    // Normalised (a zero vector stays zero); the secondary axis follows.
    void setDirection(const Vec2& direction);
    // Unit length or zero, so it isn't necessarily the vector that was set: after (3, 4) it gives
    // (0.6, 0.8).
    const Vec2& getDirection() const { return m_direction; }
    // Worked out by setDirection alone as (-|y|, |x|) of the normalised direction, so its x is
    // never above zero and its y never below.
    const Vec2& getSecondaryAxis() const { return m_secondaryAxis; }
    void setWindFactor(float factor) { m_windFactor = factor; }
    float getWindFactor() const { return m_windFactor; }
    void setRange(float degrees) { m_swayRange = degrees; }
    float getRange() const { return m_swayRange; }
    // Also draws a new secondary frequency.
    void setPeriod(float period);
    // Hands back the number setPeriod took, without any conversion.
    float getPeriod() const { return m_swayFrequency; }
    float getSecondaryFrequency() const { return m_secondaryFrequency; }
    void setForceRange(float degrees) { m_forceRange = degrees; }
    float getForceRange() const { return m_forceRange; }
    void setForcePeriod(float seconds) { m_forcePeriod = seconds; }
    float getForcePeriod() const { return m_forcePeriod; }
    void setForceLength(float seconds) { m_forceLength = seconds; }
    float getForceLength() const { return m_forceLength; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool getEnabled() const { return m_enabled; }
    void setForceEnabled(bool enabled) { m_forceEnabled = enabled; }
    bool getForceEnabled() const { return m_forceEnabled; }

private:
    // Has no default here because the constructor draws it at random. It is declared first, so its
    // draw comes before the one for the direction.
    float m_secondaryFrequency;
    float m_swayRange = 1.0f;
    // The constructor's random factor for the secondary frequency assumes this default, so the two
    // should change together.
    float m_swayFrequency = 0.2f;
    float m_windFactor = 0.0f;
    // Set through setDirection, also by the constructor, so that m_secondaryAxis can't fall out of
    // step with it.
    Vec2 m_direction;
    Vec2 m_secondaryAxis;
    float m_forcePeriod = 1.0f;
    float m_forceRange = 10.0f;
    float m_forceLength = 2.5f;
    bool m_enabled = false;
    bool m_forceEnabled = false;
};

// What other code can set on a tree template without knowing the class. Most of the setters only
// store a value for later reading; those for the file, the billboard and the sway direction and
// period have effects or conditions of their own.
class ITreeMeshTemplate : public IGeometryTemplate {
public:
    static constexpr uint32_t c_iid = 0xE1E1E7FB;
    using ParentInterface = IGeometryTemplate;

    // Takes the bare name: load adds the "TreeMesh/" folder and the ".tm" ending. A loaded
    // template keeps its present geometry until the next load or reload.
    virtual void setFile(const std::string& file) = 0;
    virtual const std::string& getFile() = 0;
    virtual void setAlphaTestDistance(float distance) = 0;
    virtual float getAlphaTestDistance() = 0;
    // When loaded, fetches the billboard texture too.
    virtual void setBillboard(bool billboard) = 0;
    virtual bool getBillboard() = 0;
    // Slice width, slice height, slice count.
    virtual void setBillboardResolution(const BaseVector3<uint32_t>& resolution) = 0;
    virtual const BaseVector3<uint32_t>& getBillboardResolution() = 0;
    virtual void setBillboardDistance(float distance) = 0;
    virtual float getBillboardDistance() = 0;
    virtual void setColor(const Vec3& color) = 0;
    virtual const Vec3& getColor() = 0;
    virtual void setLightColor(const Vec3& color) = 0;
    virtual const Vec3& getLightColor() = 0;
    virtual void setShadowColor(const Vec3& color) = 0;
    virtual const Vec3& getShadowColor() = 0;
    virtual void setSunSpecColor(const Vec3& color) = 0;
    virtual const Vec3& getSunSpecColor() = 0;
    virtual void setSpecularPower(float power) = 0;
    virtual float getSpecularPower() = 0;
    virtual void setGradiantFactor(float factor) = 0;
    virtual float getGradiantFactor() = 0;
    virtual void reloadBillboardTexture() = 0;
    virtual void reload() = 0;
    virtual void setSwayDirection(const Vec2& direction) = 0;
    virtual const Vec2& getSwayDirection() = 0;
    virtual void setSwayWindFactor(float factor) = 0;
    virtual float getSwayWindFactor() = 0;
    virtual void setSwayRange(float degrees) = 0;
    virtual float getSwayRange() = 0;
    virtual void setSwayPeriod(float period) = 0;
    virtual float getSwayPeriod() = 0;
    virtual void setSwayForceRange(float degrees) = 0;
    virtual float getSwayForceRange() = 0;
    virtual void setSwayForcePeriod(float seconds) = 0;
    virtual float getSwayForcePeriod() = 0;
    virtual void setSwayForceLength(float seconds) = 0;
    virtual float getSwayForceLength() = 0;
    virtual void setSwayEnable(bool enable) = 0;
    virtual bool getSwayEnable() = 0;
    virtual void setMergeable(bool mergeable) = 0;
    virtual bool getMergeable() = 0;
    virtual void setShadowAmbient(const Vec3& colour) = 0;
    virtual const Vec3& getShadowAmbient() = 0;

protected:
    // Protected and not virtual, so nobody can delete a template through this interface. Its life
    // is governed by the reference count.
    ~ITreeMeshTemplate() = default;
};

// Moves between two states, unloaded and loaded, while its name, file and settings last through
// both. Each tree holds a counted reference to its template, so the template outlives its trees,
// and the template's own list of trees must not count references back.
class TreeMeshTemplate final : public RefCounted<ITreeMeshTemplate, IScalable, world::ObjectSaver> {
public:
    static constexpr uint32_t c_classId = 0x12F55800;
    static constexpr const char* c_classIdentifier = "tovi.kov2.geom.GeometryTemplate.TreeMesh";
    // Must match exactly: readStream turns away older and newer numbers alike.
    static constexpr int32_t c_version = 3;
    // Upper limit for a texture name in bytes. A name must also fit in what is left of the file,
    // so in a small file that second limit decides.
    static constexpr int32_t c_maxStringLength = 999999;
    // The file's vertex bytes go into the vertex block unconverted, so this format, c_vertexBytes
    // and the layout in the file have to agree. Change one and the other two must follow.
    static constexpr uint32_t c_vertexFormat = 0x2451;
    // The stride used to size the read, to work out the vertex count for the block and to step
    // through getVertexBytes.
    static constexpr uint32_t c_vertexBytes = 44;
    // The four batch lists.
    enum List { TLFoliage = 0, TLTrunk = 1, TLSprites = 2, TLUnused = 3, TLCount = 4 };

    TreeMeshTemplate();

    IBase* queryInterface(uint32_t iid) override;

    // IGeometryTemplate.
    uint32_t getClassId() override { return c_classId; }
    // The name also forms the billboard texture's path and the label of the block cluster, so a
    // change after loading takes effect there only when they are next made.
    void setName(const std::string& name) override { m_name = name; }
    const std::string& getName() override { return m_name; }
    // Loads first when needed; null when that fails.
    IGeometryInstance* createGeometry() override;

    // ITreeMeshTemplate.
    void setFile(const std::string& file) override { m_file = file; }
    const std::string& getFile() override { return m_file; }
    void setAlphaTestDistance(float distance) override { m_alphaTestDistance = distance; }
    float getAlphaTestDistance() override { return m_alphaTestDistance; }
    // This is the one setter here that may fetch a texture at once.
    void setBillboard(bool billboard) override;
    bool getBillboard() override { return m_billboard; }
    void setBillboardResolution(const BaseVector3<uint32_t>& resolution) override { m_billboardResolution = resolution; }
    const BaseVector3<uint32_t>& getBillboardResolution() override { return m_billboardResolution; }
    void setBillboardDistance(float distance) override { m_billboardDistance = distance; }
    float getBillboardDistance() override { return m_billboardDistance; }
    void setColor(const Vec3& color) override { m_color = color; }
    const Vec3& getColor() override { return m_color; }
    void setLightColor(const Vec3& color) override { m_lightColor = color; }
    const Vec3& getLightColor() override { return m_lightColor; }
    void setShadowColor(const Vec3& color) override { m_shadowColor = color; }
    const Vec3& getShadowColor() override { return m_shadowColor; }
    void setSunSpecColor(const Vec3& color) override { m_sunSpecColor = color; }
    const Vec3& getSunSpecColor() override { return m_sunSpecColor; }
    void setSpecularPower(float power) override { m_specularPower = power; }
    float getSpecularPower() override { return m_specularPower; }
    void setGradiantFactor(float factor) override { m_gradiantFactor = factor; }
    float getGradiantFactor() override { return m_gradiantFactor; }
    void reloadBillboardTexture() override;
    // Unload, load, billboard texture; a failed load leaves it unloaded.
    void reload() override;
    void setSwayDirection(const Vec2& direction) override { m_sway.setDirection(direction); }
    const Vec2& getSwayDirection() override { return m_sway.getDirection(); }
    void setSwayWindFactor(float factor) override { m_sway.setWindFactor(factor); }
    float getSwayWindFactor() override { return m_sway.getWindFactor(); }
    void setSwayRange(float degrees) override { m_sway.setRange(degrees); }
    float getSwayRange() override { return m_sway.getRange(); }
    void setSwayPeriod(float period) override { m_sway.setPeriod(period); }
    float getSwayPeriod() override { return m_sway.getPeriod(); }
    void setSwayForceRange(float degrees) override { m_sway.setForceRange(degrees); }
    float getSwayForceRange() override { return m_sway.getForceRange(); }
    void setSwayForcePeriod(float seconds) override { m_sway.setForcePeriod(seconds); }
    float getSwayForcePeriod() override { return m_sway.getForcePeriod(); }
    void setSwayForceLength(float seconds) override { m_sway.setForceLength(seconds); }
    float getSwayForceLength() override { return m_sway.getForceLength(); }
    void setSwayEnable(bool enable) override { m_swayEnable = enable; }
    bool getSwayEnable() override { return m_swayEnable; }
    void setMergeable(bool mergeable) override { m_mergeable = mergeable; }
    bool getMergeable() override { return m_mergeable; }
    void setShadowAmbient(const Vec3& colour) override { m_shadowAmbient = colour; }
    const Vec3& getShadowAmbient() override { return m_shadowAmbient; }

    // IScalable: the default scale of new trees.
    void setScale(const Vec3& scale) override { m_scale = scale; }
    // A reference to the template's own value, so a later setScale shows through it.
    const Vec3& getScale() override { return m_scale; }
    // ObjectSaver: the create line alone.
    bool save(IStream* stream) override;

    // Reads a whole ".tm" stream (the steps of load after opening the file).
    bool readStream(IStream* stream);
    // Doesn't look at m_loaded: calling it on a loaded template reads the file again and replaces
    // the data. createGeometry makes that test itself.
    bool load();
    // May be called when nothing is loaded. It doesn't touch the list of trees, which lets reload
    // use it while trees are alive.
    void unload();
    // Called by a tree as it goes; the last one unloads the template.
    void removeGeometry(TreeMesh* tree);

    // What the trees and the tree renderer read.
    bool isLoaded() const { return m_loaded; }
    // Counts the trees that createGeometry made and removeGeometry hasn't yet taken out.
    size_t getInstanceCount() const { return m_instances.size(); }
    // The list number isn't checked and must be one of the List values below TLCount. The vector
    // is emptied by unload and replaced by a load, so don't keep pointers to its batches.
    const std::vector<TreeBatch>& getBatches(int list) const { return m_batchLists[list]; }
    // In the tree's own space, before any scale or world matrix. The values stay after an unload
    // and are then those of the last load.
    const BoundingBox& getBounds() const { return m_bounds; }
    const BoundingBox& getCrownBounds() const { return m_crownBounds; }
    const Vec3& getBillboardHalfSize() const { return m_billboardHalfSize; }
    // At least 1, both before a load and after one, so it can be used as a divisor.
    int32_t getSortDirectionCount() const { return m_sortDirectionCount; }
    // Not const, because a tree's sway update takes the parameters by plain reference. A change
    // made through it reaches every tree of the template.
    TreeSwayParameters& getSway() { return m_sway; }
    // Nothing sets it; true lets pushes move trees when the renderer allows them.
    bool getSwayForceEnableFlag() const { return m_swayForceEnable; }
    // Null before the first load, after an unload, without a renderer, or when the file has no
    // vertices or no indexes. The template keeps ownership.
    rend::VertexBlock* getVertexBlock() const { return m_vertexBlock.get(); }
    rend::IndexBlock* getIndexBlock() const { return m_indexBlock.get(); }
    // Stays null for a tree without sprite batches, as the program isn't loaded then.
    rend::IVertexShader* getSpriteShader() const { return m_spriteShader.get(); }
    rend::IVertexShader* getSpriteFogShader() const { return m_spriteFogShader.get(); }
    // Null until billboards are switched on and a texture manager exists. It is kept when the last
    // tree goes.
    rend::ITexture* getBillboardTexture() const { return m_billboardTexture.get(); }
    // Raw bytes kept in memory beside the vertex block, c_vertexBytes for each vertex. Empty after
    // an unload.
    const std::vector<uint8_t>& getVertexBytes() const { return m_vertices; }
    const std::vector<uint16_t>& getIndexes() const { return m_indexes; }
    // Collision levels: one slot per file collider, the level all trees use.
    int32_t getCollisionLodCount() const { return static_cast<int32_t>(m_colliderData.size()); }
    IVectorCollider* getCollider(int32_t level) const;
    ICollisionLods* getColliderData(int32_t level) const;
    // One level for the whole template, so setting it through one tree changes it for the others
    // too. The value isn't limited to the existing slots.
    void setCollisionLod(int32_t level) { m_collisionLod = level; }
    int32_t getCollisionLod() const { return m_collisionLod; }

protected:
    ~TreeMeshTemplate() override;

private:
    // Reads a single list. readStream calls it once per list, in the order of the List values,
    // which is also their order in the file.
    bool readBatches(IStream* stream, std::vector<TreeBatch>& batches);
    // Gives false when the collider's class can't be made, since the position of the data after it
    // would then be unknown.
    bool readCollider(IStream* stream);
    bool readGeometry(IStream* stream);
    // Works on the stored lists, indexes and sort direction count, so all three must be in place
    // before the call.
    bool checkBatches() const;
    // Runs after the checks have passed, because what it writes is no longer tested against the
    // file.
    void createBlocks();
    void loadShadersAndTextures();
    void loadBillboardTexture();
    void releaseColliders();
    bool refuse(const std::string& what);

    // Plain pointers on purpose: counted ones would form a circle with each tree's reference to
    // the template, and neither side would ever be released.
    std::vector<TreeMesh*> m_instances;
    std::array<std::vector<TreeBatch>, TLCount> m_batchLists;
    BoundingBox m_bounds;
    BoundingBox m_crownBounds;
    Vec3 m_centre;
    Vec3 m_billboardHalfSize;
    float m_centreRadius = 0.0f;
    // Set at the very end of readStream and cleared by unload. A template whose first load failed
    // partway therefore still counts as unloaded.
    bool m_loaded = false;
    std::string m_name;
    std::string m_file;
    int32_t m_sortDirectionCount = 1;
    float m_alphaTestDistance = 10000.0f;
    float m_billboardDistance = 10000.0f;
    bool m_billboard = false;
    // Slice width, slice height and slice count, in that order.
    BaseVector3<uint32_t> m_billboardResolution{128, 128, 8};
    Vec3 m_scale{1.0f, 1.0f, 1.0f};
    Vec3 m_color{1.0f, 1.0f, 1.0f};
    Vec3 m_lightColor{1.0f, 1.0f, 1.0f};
    Vec3 m_shadowColor{0.3f, 0.3f, 0.3f};
    Vec3 m_sunSpecColor{0.2f, 0.2f, 0.0f};
    float m_specularPower = 10.0f;
    float m_gradiantFactor = 1.0f;
    bool m_mergeable = false;
    Vec3 m_shadowAmbient;
    // Starts with a random direction, so two templates usually sway differently until a direction
    // is set.
    TreeSwayParameters m_sway;
    bool m_swayForceEnable = true;
    bool m_swayEnable = false;
    std::vector<uint8_t> m_vertices;
    // With 16 bits an index can reach only the first 65536 vertices.
    std::vector<uint16_t> m_indexes;
    RefPtr<rend::VertexBlock> m_vertexBlock;
    RefPtr<rend::IndexBlock> m_indexBlock;
    RefPtr<rend::IVertexShader> m_spriteShader;
    RefPtr<rend::IVertexShader> m_spriteFogShader;
    RefPtr<rend::ITexture> m_billboardTexture;
    // Kept through unload and reload, so the chosen level applies again to the new colliders.
    int32_t m_collisionLod = 0;
    // Runs parallel to m_colliderData: the same position in both stands for the same collider, so
    // the two must be resized together.
    std::vector<RefPtr<IVectorCollider>> m_colliders;
    std::vector<RefPtr<ICollisionLods>> m_colliderData;
};

} // namespace tovi::kov2::geom
