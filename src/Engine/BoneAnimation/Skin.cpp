/*
 * Loads skin files and moves their vertices with a skeleton's bones. load reads the vertices with
 * their influences, then the bone names, and keeps the result only if the whole file holds
 * together. Influences first number the skin's own bones; bind turns these into skeleton bone
 * indexes through the names, once, at the first skeleton it is given. deform binds if needed and
 * blends the influences' offsets through the world matrices, so the skeleton's updateBones has to
 * run beforehand. A loaded skin is also entered in the resource statistics until it is emptied or
 * destroyed.
 */
#include "Engine/BoneAnimation/Skin.h"

#include <cmath>

#include "Engine/BoneAnimation/BoneManager.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Core/ResourceStats.h"
#include "Engine/Io/SafeStreamUtil.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/IStream.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_skinSource = "Engine\\BoneAnimation\\Skin";
// A vertex record without influences: position and influence count.
constexpr uint64_t c_vertexRecordBytes = 3 * 4 + 1;
// Skin bone, weight and offset.
constexpr uint64_t c_influenceRecordBytes = 2 + 4 + 3 * 4;
// Estimated sizes reported to the resource statistics.
constexpr uint32_t c_statBytesPerVertex = 100;
// Applied to the elements of both m_skeletonBones and m_boneNames.
constexpr uint32_t c_statBytesPerBone = 2;
constexpr uint32_t c_statBytesFixed = 84;

bool readVec3(IStream* stream, Vec3& v)
{
    return SafeStreamUtil::safeRead(stream, v.x) && SafeStreamUtil::safeRead(stream, v.y) &&
           SafeStreamUtil::safeRead(stream, v.z);
}

} // namespace

Skin::~Skin() { removeStat(); }

void Skin::makeEmpty()
{
    // Has to come before the file name is cleared, because the statistics entry is removed under
    // that name.
    removeStat();
    m_fileName.clear();
    m_bound = false;
    m_skeletonBones.clear();
    m_boneNames.clear();
    m_vertices.clear();
    m_version = 0;
}

void Skin::addStat()
{
    // 1000 vertices and 30 bones give 100000 + 60 * 2 + 84 = 100204, plus the capacity of the file
    // name. The fixed part keeps the sum of an ordinary skin above 0, which removeStat reads as
    // nothing reported.
    m_statBytes = static_cast<uint32_t>(m_vertices.size()) * c_statBytesPerVertex +
                  static_cast<uint32_t>(m_skeletonBones.size() + m_boneNames.size()) * c_statBytesPerBone +
                  c_statBytesFixed + static_cast<uint32_t>(m_fileName.capacity());
    addResourceStat("BoneAnimation", "Skin", m_fileName, m_statBytes);
}

void Skin::removeStat()
{
    if (m_statBytes == 0)
        return;
    // Uses the stored figure rather than a new estimate: bind empties m_boneNames in the meantime,
    // and a fresh sum would no longer match what was added.
    removeResourceStat("BoneAnimation", "Skin", m_fileName, m_statBytes);
    m_statBytes = 0;
}

bool Skin::refuse(const std::string& why)
{
    DebugMessage(DTWarning, c_skinSource, __LINE__) << "Skin file " << m_fileName << " refused: " << why;
    return false;
}

void Skin::load(const std::string& fileName, bool& ok, IStream* stream)
{
    makeEmpty();
    ok = false;
    RefPtr<IStream> opened;
    stream = io::givenOrOpened(stream, fileName, opened);
    if (stream == nullptr) {
        DebugMessage(DTWarning, c_skinSource, __LINE__) << "skin file not found\"" << fileName << "\"";
        return;
    }
    m_fileName = fileName;
    int32_t count = 0;
    if (!SafeStreamUtil::safeRead(stream, m_version) || !SafeStreamUtil::safeRead(stream, count)) {
        // The message prints m_fileName, so it has to be logged before makeEmpty clears it.
        refuse("the file ends in its header");
        makeEmpty();
        return;
    }
    if (m_version != 1 && m_version != 2) {
        DebugMessage(DTError, c_skinSource, __LINE__)
            << "Skin file " << fileName << "wrong file version " << m_version << "\n";
        makeEmpty();
        return;
    }
    uint32_t highestBone = 0;
    if (!readVertices(stream, count, highestBone) || !readBoneNames(stream)) {
        makeEmpty();
        return;
    }
    // An influence of a bone the file does not name could never be bound.
    if (!m_vertices.empty() && highestBone >= m_boneNames.size() && highestBone != 0xFFFFFFFFu) {
        // With 20 names the valid skin bones are 0 to 19. bind indexes m_skeletonBones by these
        // numbers without a further test, so it depends on this one.
        refuse("an influence names skin bone " + std::to_string(highestBone) + " of " +
               std::to_string(m_boneNames.size()));
        makeEmpty();
        return;
    }
    ok = true;
    addStat();
}

bool Skin::readVertices(IStream* stream, int32_t count, uint32_t& highestBone)
{
    // No influence read yet.
    highestBone = 0xFFFFFFFFu;
    // Each vertex takes at least 13 bytes, so 100 vertices need 1300 still in the stream. Testing
    // this before the resize keeps a false count from claiming memory, and the 64-bit product
    // cannot overflow.
    if (count < 0 || static_cast<uint64_t>(count) * c_vertexRecordBytes > stream->getBytesLeft())
        return refuse("vertex count " + std::to_string(count) + " beyond the file");
    m_vertices.resize(static_cast<size_t>(count));
    std::vector<SkinInfluence> light;
    light.reserve(c_maxInfluencesRead);
    for (SkinVertex& vertex : m_vertices) {
        uint8_t n = 0;
        if (!readVec3(stream, vertex.position) || !SafeStreamUtil::safeRead(stream, n))
            return refuse("the file ends in a vertex");
        if (n == 0)
            DebugMessage(DTError, c_skinSource, __LINE__)
                << "Skin " << m_fileName << " contains a vertex that doesn't connect to any bone.";
        // An influence takes 18 bytes, so 3 of them need 54.
        if (static_cast<uint64_t>(n) * c_influenceRecordBytes > stream->getBytesLeft())
            return refuse("the file ends in a vertex's influences");
        light.clear();
        bool full = false;
        auto warnFull = [&] {
            DebugMessage(DTWarning, c_skinSource, __LINE__)
                << m_fileName << ", max 4 bones per vertex in skin, this skin=" << static_cast<uint32_t>(n);
            full = true;
        };
        for (uint8_t k = 0; k < n; ++k) {
            SkinInfluence influence;
            if (!SafeStreamUtil::safeRead(stream, influence.bone) ||
                !SafeStreamUtil::safeRead(stream, influence.weight) || !readVec3(stream, influence.offset))
                return refuse("the file ends in a vertex's influences");
            // A NaN would fail every comparison below and upset the sorting; infinity is refused
            // as well.
            if (!std::isfinite(influence.weight))
                return refuse("a weight that is not a number");
            if (highestBone == 0xFFFFFFFFu || influence.bone > highestBone)
                highestBone = influence.bone;
            // Influences beyond the limit are still read and checked, because the stream must
            // arrive at the next vertex and highestBone must cover the whole file.
            if (full)
                continue;
            // Set aside, and used only if the vertex turns out to have no heavier influence.
            if (influence.weight < c_lightWeight) {
                light.push_back(influence);
                continue;
            }
            auto& list = vertex.influences;
            auto at = list.begin();
            // Keeps the list sorted from heaviest to lightest. Equal weights stay in file order:
            // 0.3, 0.5, 0.5 becomes the first 0.5, the second 0.5, then 0.3.
            while (at != list.end() && at->weight >= influence.weight)
                ++at;
            list.insert(at, influence);
            if (list.size() >= c_maxInfluencesRead)
                warnFull();
        }
        // A vertex with light influences only would otherwise follow no bone. They share the
        // weight evenly: with n = 2 each gets 0.5.
        if (vertex.influences.empty()) {
            for (SkinInfluence influence : light) {
                influence.weight = 1.0f / static_cast<float>(n);
                vertex.influences.push_back(influence);
                if (vertex.influences.size() >= c_maxInfluencesRead) {
                    warnFull();
                    break;
                }
            }
        }
        if (vertex.influences.size() > c_maxInfluences) {
            // The list is sorted, so the cut drops the lightest. The heaviest then takes up the
            // lost weight: 0.5, 0.3, 0.2 cut to two becomes 0.7 and 0.3.
            vertex.influences.resize(c_maxInfluences);
            vertex.influences[0].weight = 1.0f - vertex.influences[1].weight;
        }
    }
    return true;
}

bool Skin::readBoneNames(IStream* stream)
{
    uint16_t count = 0;
    if (!SafeStreamUtil::safeRead(stream, count))
        return refuse("the file ends before the bone names");
    // Every name has at least its 2-byte length, which bounds the count before the arrays are
    // sized.
    if (static_cast<uint64_t>(count) * 2 > stream->getBytesLeft())
        return refuse("bone count " + std::to_string(count) + " beyond the file");
    m_skeletonBones.assign(count, c_unresolvedBone);
    m_boneNames.assign(count, c_noBoneName);
    char name[c_maxBoneNameLength];
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t length = 0;
        if (!SafeStreamUtil::safeRead(stream, length))
            return refuse("the file ends in bone name " + std::to_string(i));
        if (length > c_maxBoneNameLength)
            return refuse("bone name " + std::to_string(i) + " of " + std::to_string(length) + " bytes (64 at most)");
        if (length != 0 && !SafeStreamUtil::safeReadBytes(stream, name, length))
            return refuse("the file ends in bone name " + std::to_string(i));
        // The length from the file may include a terminator and padding, so the text ends at the
        // first zero byte: 7 bytes holding "Hip", a zero and three more give "Hip".
        std::string text(name, length);
        size_t zero = text.find('\0');
        if (zero != std::string::npos)
            text.resize(zero);
        m_boneNames[i] = getBoneManager().getBoneNameIndex(text);
    }
    return true;
}

const std::vector<SkinVertex>& Skin::bind(const Skeleton* skeleton)
{
    // The loop below overwrites influence.bone, so a second run would take skeleton indexes for
    // skin bones. Later calls, even with another skeleton, return the vertices as first bound.
    if (m_bound || skeleton == nullptr)
        return m_vertices;
    for (SkinVertex& vertex : m_vertices) {
        for (SkinInfluence& influence : vertex.influences) {
            // Each skin bone is looked up once and its result reused, so a missing one is logged
            // once however many vertices use it. If skin bone 3 is found as skeleton bone 12,
            // every influence of 3 becomes 12.
            int16_t& resolved = m_skeletonBones[influence.bone];
            if (resolved == c_unresolvedBone) {
                uint16_t nameIndex = m_boneNames[influence.bone];
                int16_t found = nameIndex != c_noBoneName ? skeleton->findBone(nameIndex) : int16_t(-1);
                if (found >= 0) {
                    resolved = found;
                } else {
                    DebugMessage(DTWarning, c_skinSource, __LINE__)
                        << "bone not found: \"" << getBoneManager().getBoneName(nameIndex) << "\" in skinfile:"
                        << m_fileName << " skeletonfile:" << skeleton->getFileName();
                    resolved = c_missingBone;
                }
            }
            influence.bone = static_cast<uint16_t>(resolved);
        }
    }
    m_bound = true;
    // Assigning a new vector gives up the old storage; the names have served their purpose once
    // the indexes are resolved.
    m_boneNames = std::vector<uint16_t>();
    return m_vertices;
}

// Tells whether all influences can be looked up in this skeleton, which may have fewer bones than
// the one the skin was bound to. One unusable influence is enough to leave the vertex at its file
// position.
bool Skin::followsSkeleton(const SkinVertex& vertex, const Skeleton& skeleton) const
{
    if (vertex.influences.empty())
        return false;
    // A missing bone (-2) reads as 0xFFFE, past every skeleton.
    for (const SkinInfluence& influence : vertex.influences)
        if (influence.bone >= skeleton.getBoneCount())
            return false;
    return true;
}

// Fills positions in step with the list: positions[k] belongs to vertex (*vertices)[k]. On a false
// return positions is left as it was.
bool Skin::deform(const Skeleton* skeleton, std::vector<Vec3>& positions, const std::vector<int32_t>* vertices,
                  bool firstInfluenceOnly)
{
    bind(skeleton);
    if (!m_bound || skeleton == nullptr)
        return false;
    if (vertices == nullptr) {
        DebugMessage(DTError, c_skinSource, __LINE__) << "not supported";
        return false;
    }
    if (vertices->empty())
        return false;
    positions.resize(vertices->size());
    for (size_t k = 0; k < vertices->size(); ++k) {
        int32_t index = (*vertices)[k];
        if (index < 0 || static_cast<size_t>(index) >= m_vertices.size()) {
            // An index outside the skin still fills its place, so the later entries keep theirs.
            positions[k] = Vec3();
            continue;
        }
        const SkinVertex& vertex = m_vertices[static_cast<size_t>(index)];
        if (!followsSkeleton(vertex, *skeleton)) {
            positions[k] = vertex.position;
            continue;
        }
        const auto& influences = vertex.influences;
        if (firstInfluenceOnly || influences.size() == 1) {
            // The list is sorted, so the first influence is the heaviest. Its weight is left out,
            // as though it were 1.
            positions[k] = skeleton->getWorldMatrix(influences[0].bone).transformPoint(influences[0].offset);
            continue;
        }
        Vec3 sum;
        // Each offset is the vertex as seen from that bone. Weights 0.75 and 0.25 with transformed
        // x of 10 and 14 give 7.5 + 3.5 = 11.
        for (size_t i = influences.size(); i-- > 0;)
            sum += skeleton->getWorldMatrix(influences[i].bone).transformPoint(influences[i].offset) *
                   influences[i].weight;
        positions[k] = sum;
    }
    return true;
}

} // namespace tovi::kov2::geom
