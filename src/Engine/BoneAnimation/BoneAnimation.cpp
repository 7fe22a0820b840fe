/*
 * Loads clip files into compressed tracks and poses skeletons from them. load reads the file into
 * a buffer, parses it through ClipReader into temporary ClipBone entries and moves them into
 * m_frames after the last check, so a refused file leaves the clip empty. The first sample binds
 * bone names to skeleton bones, and that binding serves until the next load. A sample turns its
 * time into two frames and a fraction, then hands the skeleton the blended pose, or the first
 * frame alone in snap mode.
 */
#include "Engine/BoneAnimation/BoneAnimation.h"

#include <cmath>
#include <cstring>

#include "Engine/BoneAnimation/BoneManager.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/ByteOrder.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Core/ResourceStats.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Math/Quat.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_boneAnimationSource = "Engine\\BoneAnimation\\BoneAnimation";
constexpr size_t c_maxNameLength = 64;
// The largest clip the format can describe: a header, 255 names of 64
// bytes and 255 bones of 65535 values with their seven track counts.
constexpr uint64_t c_maxFileBytes = 11 + 255 * (2 + c_maxNameLength) + 255 * (2 + 7 * 2 + 65535 * 2);

// One bone of a clip file, kept until the whole file has been checked.
struct ClipBone {
    std::string name;
    BoneTracks tracks;
};

// Reads a clip file's bytes front to back; every read checks what is left.
class ClipReader {
public:
    // Both references are kept, not copied, so the buffer and the file name must outlive the
    // reader.
    ClipReader(const std::vector<uint8_t>& bytes, const std::string& fileName) : m_bytes(bytes), m_fileName(fileName)
    {
    }

    bool read16(uint16_t& value)
    {
        if (left() < 2)
            return false;
        value = readLE16(&m_bytes[m_at]);
        m_at += 2;
        return true;
    }
    bool read32(int32_t& value)
    {
        if (left() < 4)
            return false;
        value = static_cast<int32_t>(readLE32(&m_bytes[m_at]));
        m_at += 4;
        return true;
    }
    bool read8(uint8_t& value)
    {
        if (left() < 1)
            return false;
        value = m_bytes[m_at++];
        return true;
    }
    bool readName(std::string& name)
    {
        uint16_t length = 0;
        if (!read16(length) || length > c_maxNameLength || left() < length)
            return false;
        name = boneNameFromFile(reinterpret_cast<const char*>(&m_bytes[m_at]), length);
        m_at += length;
        return true;
    }
    bool readValues(std::vector<int16_t>& values, uint16_t count)
    {
        if (left() < 2u * count)
            return false;
        size_t first = values.size();
        values.resize(first + count);
        for (uint16_t i = 0; i < count; ++i)
            values[first + i] = static_cast<int16_t>(readLE16(&m_bytes[m_at + 2u * i]));
        m_at += 2u * count;
        return true;
    }

    bool refuse(const std::string& why)
    {
        DebugMessage(DTWarning, c_boneAnimationSource, __LINE__) << "BoneAnimation file " << m_fileName << " refused: " << why;
        return false;
    }

private:
    size_t left() const { return m_bytes.size() - m_at; }

    const std::vector<uint8_t>& m_bytes;
    const std::string& m_fileName;
    size_t m_at = 0;
};

// Every frame below frameCount must lie in a run whose header and values
// are inside the track, and each run that is left for the next one must
// point past its own values; decode then never leaves the track.
bool runsCoverFrames(const int16_t* track, uint32_t count, int32_t frameCount)
{
    // With 8 frames and 6 values, a header 0x0285 is a constant run of 5 frames with the next
    // header 2 values on. At index 2, 0x0003 is a run of 3 frames with 3 values, ending at 2 + 1 +
    // 3 = 6, which just fits. covered goes to 5, then 8, and the track passes. A frame count of 0
    // passes even with an empty track.
    uint32_t header = 0;
    int32_t covered = 0;
    while (covered < frameCount) {
        if (header >= count)
            return false;
        uint16_t run = static_cast<uint16_t>(track[header]);
        int32_t length = run & 0x7F;
        uint32_t values = (run & 0x80) != 0 ? 1u : static_cast<uint32_t>(length);
        if (length < 1 || header + 1 + values > count)
            return false;
        covered += length;
        // The final run's distance is left unchecked, because the decoder finds each valid frame
        // in this run or an earlier one and does not follow it.
        if (covered >= frameCount)
            break;
        uint32_t distance = run >> 8;
        // A distance of 0 would keep the walk on the same header, and one that is too short would
        // read a value as a header.
        if (distance < 1 + values)
            return false;
        header += distance;
    }
    return true;
}

std::string trackText(int32_t bone, int32_t track)
{
    return "bone " + std::to_string(bone) + " track " + std::to_string(track);
}

bool readBoneTracks(ClipReader& reader, int32_t bone, int32_t frameCount, BoneTracks& tracks)
{
    // The bone's total comes first, then seven tracks, each with its own count before its values.
    // The counts must add up to the total exactly.
    uint16_t valueCount = 0;
    if (!reader.read16(valueCount))
        return reader.refuse("file ends in bone " + std::to_string(bone));
    tracks.data.reserve(valueCount);
    uint32_t total = 0;
    for (int32_t k = 0; k < CompressedAnimation::c_trackCount; ++k) {
        uint16_t count = 0;
        // An index rather than a pointer, because readValues may reallocate the vector.
        size_t begin = tracks.data.size();
        if (!reader.read16(count) || !reader.readValues(tracks.data, count))
            return reader.refuse("file ends in " + trackText(bone, k));
        total += count;
        // Tested before the cast below, so that total is at most 65535 and fits trackEnds without
        // loss.
        if (total > valueCount)
            return reader.refuse(trackText(bone, k) + " runs past the bone's " + std::to_string(valueCount) +
                                 " values");
        // Six ends are enough for seven tracks, as the last one ends at data.size().
        if (k < CompressedAnimation::c_trackCount - 1)
            tracks.trackEnds[k] = static_cast<uint16_t>(total);
        if (!runsCoverFrames(tracks.data.data() + begin, count, frameCount))
            return reader.refuse(trackText(bone, k) + " has runs that do not cover its " +
                                 std::to_string(frameCount) + " frames");
    }
    if (total != valueCount)
        return reader.refuse("bone " + std::to_string(bone) + " declares " + std::to_string(valueCount) +
                             " values but its tracks hold " + std::to_string(total));
    return true;
}

bool readWholeFile(const std::string& fileName, std::vector<uint8_t>& bytes)
{
    if (io::fileManager == nullptr)
        return false;
    RefPtr<INonlinearStream> stream(io::fileManager->open(fileName, OMOpenExisting, OARead, 0));
    if (stream.get() == nullptr)
        return false;
    uint32_t size = stream->getSize();
    // The bound comes to 33443771 bytes and is tested before the resize, so an oversized file is
    // refused without allocating a buffer for it.
    if (size > c_maxFileBytes) {
        DebugMessage(DTWarning, c_boneAnimationSource, __LINE__)
            << "BoneAnimation file " << fileName << " refused: " << size << " bytes, more than any clip holds";
        return false;
    }
    bytes.resize(size);
    bytes.resize(size != 0 ? stream->read(bytes.data(), size) : 0);
    return true;
}

// The shared one-entry memory of the last sampled time and its fraction.
bool s_hasLastTime = false;
float s_lastTime = 0.0f;
float s_lastFraction = 0.0f;

// Maps a time to its fraction above the integer below it: 1.25 gives 0.25 and -0.25 gives 0.75. A
// tiny negative time can round up to exactly 1.0, which chooseAnimationFrames absorbs with its
// modulo. Consecutive calls with the same time reuse the stored fraction.
float timeFraction(float time)
{
    if (!s_hasLastTime || time != s_lastTime) {
        float u = time - std::trunc(time);
        if (u < 0.0f)
            u += 1.0f;
        s_lastTime = time;
        s_lastFraction = u;
        s_hasLastTime = true;
    }
    return s_lastFraction;
}

} // namespace

// m_fileName and m_looping are left alone, so a looping setting made before load survives it.
// Clearing m_bonesResolved makes the next sample bind again.
void BoneAnimation::makeEmpty()
{
    m_removeX = m_removeY = m_removeZ = 0;
    m_bonesResolved = false;
    m_skeletonBones.clear();
    m_boneNames.clear();
    m_frames = CompressedAnimation();
}

void BoneAnimation::load(const std::string& fileName, bool& ok, IStream* stream)
{
    makeEmpty();
    m_fileName = fileName;
    ok = false;
    if (stream != nullptr) {
        ok = true;
        return;
    }
    std::vector<uint8_t> bytes;
    if (!readWholeFile(fileName, bytes))
        return;

    ClipReader reader(bytes, fileName);
    int32_t version = 0;
    if (!reader.read32(version)) {
        reader.refuse("file ends in the header");
        return;
    }
    if (version != c_fileVersion) {
        DebugMessage(DTError, c_boneAnimationSource, __LINE__)
            << "BoneAnimation file " << fileName << " wrong file version " << version << "\n";
        return;
    }
    uint16_t boneCount = 0;
    if (!reader.read16(boneCount)) {
        reader.refuse("file ends in the header");
        return;
    }
    if (boneCount > c_maxBones) {
        reader.refuse(std::to_string(boneCount) + " bones, more than 255");
        return;
    }
    std::vector<ClipBone> bones(boneCount);
    for (ClipBone& bone : bones)
        if (!reader.readName(bone.name)) {
            reader.refuse("bone names longer than 64 bytes or cut off");
            return;
        }
    int32_t frameCount = 0;
    uint8_t precision = 0;
    if (!reader.read32(frameCount) || !reader.read8(precision)) {
        reader.refuse("file ends before the bone data");
        return;
    }
    // The count is 32 bits wide in the file but is stored in a uint16_t, so its range is tested
    // before the cast.
    if (frameCount < 0 || frameCount > c_maxFrames) {
        reader.refuse(std::to_string(frameCount) + " frames, outside 0 to 65535");
        return;
    }
    // Decoding divides by 2^precision - 1. A precision of 0 would make that divisor zero, while 15
    // gives 32767, the largest int16_t.
    if (precision < 1 || precision > 15) {
        reader.refuse("precision " + std::to_string(precision) + " outside 1 to 15");
        return;
    }
    for (int32_t i = 0; i < boneCount; ++i)
        if (!readBoneTracks(reader, i, frameCount, bones[static_cast<size_t>(i)].tracks))
            return;

    m_frames.m_frameCount = static_cast<uint16_t>(frameCount);
    m_frames.m_boneCount = static_cast<uint8_t>(boneCount);
    m_frames.m_precision = precision;
    m_frames.m_tracks.reserve(boneCount);
    addResourceStat("Animation", "BoneAnimation", fileName, int64_t(boneCount) * 16 + 4);
    for (ClipBone& bone : bones) {
        // m_skeletonBones, m_boneNames and m_tracks grow in step, because bind and sample use one
        // bone index across them.
        m_skeletonBones.push_back(c_unbound);
        m_boneNames.push_back(getBoneManager().addBoneName(bone.name));
        // The size must be taken before the move below empties the data.
        addResourceStat("Animation", "BoneAnimation", fileName, int64_t(bone.tracks.data.size()) * 2 + 4);
        m_frames.m_tracks.push_back(std::move(bone.tracks));
    }
    ok = true;
}

// Does its work once per load: the names are released at the end, so the clip keeps the bone order
// of this skeleton.
void BoneAnimation::bind(const Skeleton& skeleton)
{
    for (size_t i = 0; i < m_skeletonBones.size(); ++i) {
        if (m_skeletonBones[i] != c_unbound)
            continue;
        int16_t bone = skeleton.findBone(m_boneNames[i]);
        // An int16_t index is at most 32767, so a real bone cannot collide with the two marker
        // values.
        m_skeletonBones[i] = bone >= 0 ? static_cast<uint16_t>(bone) : c_missingBone;
    }
    m_boneNames.clear();
    m_boneNames.shrink_to_fit();
    m_bonesResolved = true;
}

void chooseAnimationFrames(int32_t frameCount, bool looping, float time, int32_t& a, int32_t& b, float& f)
{
    a = b = 0;
    f = 0.0f;
    // Infinity and NaN are replaced because converting them to a frame index further down would be
    // undefined.
    if (!std::isfinite(time))
        time = 0.0f;
    float u = 0.0f;
    // A looping clip has frameCount intervals, the last leading back to frame 0; any other clip
    // has frameCount - 1. With 10 frames at time 0.95, looping gives position 9.5, so a = 9, b = 0
    // and f = 0.5; not looping gives 8.55, so a = 8, b = 9 and f = 0.55.
    int32_t span = frameCount;
    if (looping) {
        u = timeFraction(time);
    } else {
        if (frameCount <= 1)
            return;
        if (time >= 1.0f) {
            a = frameCount - 2;
            b = frameCount - 1;
            f = 1.0f;
            return;
        }
        if (time < 0.0f) {
            b = 1;
            return;
        }
        u = time;
        span = frameCount - 1;
    }
    float position = u * static_cast<float>(span);
    float whole = std::floor(position);
    // The modulo matters when the looping fraction has rounded to 1.0: the position then equals
    // frameCount and wraps to frame 0.
    a = static_cast<int32_t>(whole) % frameCount;
    b = (a + 1) % frameCount;
    f = position - whole;
}

void BoneAnimation::sample(Skeleton& skeleton, float time, float weight, int32_t depth)
{
    if (!m_bonesResolved)
        bind(skeleton);
    int32_t frameCount = m_frames.getFrameCount();
    if (frameCount == 0)
        return;
    int32_t a = 0;
    int32_t b = 0;
    float f = 0.0f;
    chooseAnimationFrames(frameCount, m_looping, time, a, b, f);

    // The sign is tested first because -1 has the mode bit set too. 0x10003 means snap mode with a
    // depth limit of 3.
    bool snap = depth > 0 && (depth & c_snapMode) != 0;
    if (snap)
        depth &= ~c_snapMode;
    for (size_t i = 0; i < m_skeletonBones.size(); ++i) {
        int32_t bone = static_cast<int32_t>(i);
        uint16_t target = m_skeletonBones[i];
        // A skeleton with fewer bones than the one the clip was bound to is
        // posed only where it has them.
        if (target == c_missingBone || target >= skeleton.getBoneCount())
            continue;
        // A negative depth switches the limit off. With a limit of 2, this call leaves bones at
        // depth 3 and deeper untouched.
        if (depth >= 0 && skeleton.getBone(target).depth > depth)
            continue;
        float rotationA[4];
        float positionA[3];
        m_frames.getRotation(bone, a, rotationA);
        m_frames.getPosition(bone, a, positionA);
        Quat qa(rotationA[0], rotationA[1], rotationA[2], rotationA[3]);
        Vec3 pa(positionA[0], positionA[1], positionA[2]);
        // Snap mode ignores both f and weight and saves the decoding of frame b.
        if (snap) {
            skeleton.setBonePose(target, qa, pa);
            continue;
        }
        float rotationB[4];
        float positionB[3];
        m_frames.getRotation(bone, b, rotationB);
        m_frames.getPosition(bone, b, positionB);
        Quat rotation;
        rotation.slerp(qa, Quat(rotationB[0], rotationB[1], rotationB[2], rotationB[3]), f);
        Vec3 pb(positionB[0], positionB[1], positionB[2]);
        Vec3 position = pa;
        if (!(pa == pb))
            position.lerpTo(pb, f);
        skeleton.blendBonePose(target, rotation, &position, weight);
    }
}

} // namespace tovi::kov2::geom
