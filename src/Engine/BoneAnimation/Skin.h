/*
 * Skins: which bones move each vertex of an animated mesh. For every skin
 * vertex the file gives its bind-pose position and its bone influences, each
 * a weight and the vertex position in that bone's space; loading keeps the
 * two heaviest. The animated mesh matches its vertices to the skin's by
 * position, binds the skin to its skeleton by bone name and asks for the
 * deformed positions with the skeleton's current world matrices:
 *
 *     bool ok = false;
 *     Skin skin;
 *     skin.load("objects/soldier/soldier.skn", ok);   // ok false: empty skin
 *     skin.bind(&skeleton);                          // bone names -> skeleton bones
 *     std::vector<Vec3> positions;
 *     skin.deform(&skeleton, positions, &vertexIndexes, false);
 *
 * A skin is tied to the bone order of the first skeleton it is bound to.
 * Skin files come with downloaded mods: every count is checked against the
 * bytes left, and a refused file is a Warning and a failed load. Main
 * thread only.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Math/Vector.h"

namespace tovi::kov2 {
class IStream;
}

namespace tovi::kov2::geom {

class Skeleton;

struct SkinInfluence {
    // The skin bone as read; the skeleton bone (or c_missingBone) once bound.
    uint16_t bone = 0;
    float weight = 0.0f;
    // The vertex position in the bone's space.
    Vec3 offset;
};

struct SkinVertex {
    Vec3 position;
    // Heaviest first; at most two after loading.
    std::vector<SkinInfluence> influences;
};

class Skin {
public:
    static constexpr size_t c_maxBoneNameLength = 64;
    // Skeleton bone of a skin bone: not looked up yet, or not in the skeleton.
    static constexpr int16_t c_unresolvedBone = -1;
    static constexpr int16_t c_missingBone = -2;
    // Influences lighter than this only count when a vertex has no other.
    static constexpr float c_lightWeight = 0.01f;
    static constexpr size_t c_maxInfluencesRead = 4;
    static constexpr size_t c_maxInfluences = 2;

    Skin() = default;
    ~Skin();
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    // Replaces the skin by the file's (read from stream when given). ok is
    // true only when the whole file was read; otherwise the skin is empty.
    void load(const std::string& fileName, bool& ok, IStream* stream = nullptr);

    // Resolves the skin's bones by name against the skeleton, once; later
    // calls and calls without a skeleton only return the vertices.
    const std::vector<SkinVertex>& bind(const Skeleton* skeleton);

    // One deformed position per entry of vertices (skin vertex indexes) with
    // the skeleton's world matrices; false (nothing written) without a
    // skeleton, without a list or with an empty list. A vertex without
    // influence, or whose influence names a bone the skeleton lacks, keeps
    // its bind-pose position.
    bool deform(const Skeleton* skeleton, std::vector<Vec3>& positions, const std::vector<int32_t>* vertices,
                bool firstInfluenceOnly);

    // Whether the vertex can follow the skeleton: it has an influence and
    // every one of them names a bone of the skeleton. Bound skins only.
    bool followsSkeleton(const SkinVertex& vertex, const Skeleton& skeleton) const;

    const std::string& getFileName() const { return m_fileName; }
    bool isBound() const { return m_bound; }
    int32_t getVersion() const { return m_version; }
    const std::vector<SkinVertex>& getVertices() const { return m_vertices; }
    const std::vector<int16_t>& getSkeletonBones() const { return m_skeletonBones; }
    const std::vector<uint16_t>& getBoneNames() const { return m_boneNames; }

private:
    void makeEmpty();
    bool readVertices(IStream* stream, int32_t count, uint32_t& highestBone);
    bool readBoneNames(IStream* stream);
    bool refuse(const std::string& why);
    void addStat();
    void removeStat();

    std::string m_fileName;
    bool m_bound = false;
    std::vector<int16_t> m_skeletonBones;
    std::vector<uint16_t> m_boneNames;
    std::vector<SkinVertex> m_vertices;
    int32_t m_version = 0;
    // The size reported to the resource statistics, withdrawn as it was.
    uint32_t m_statBytes = 0;
};

} // namespace tovi::kov2::geom
