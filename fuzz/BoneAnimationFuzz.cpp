// A mod's bone animation file from arbitrary bytes: it loads or is refused,
// and a loaded clip samples every frame of a skeleton made of its own bone
// names (and a smaller one) at any time, weight and depth, looping or not,
// without reading outside its tracks.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "Engine/BoneAnimation/BoneAnimation.h"
#include "Engine/BoneAnimation/BoneManager.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/MemStream.h"
#include "FuzzSupport.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"
#include "FuzzTarget.h"

namespace {

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

void put16(std::string& out, uint32_t v)
{
    // Low byte first; bits above the sixteenth are dropped.
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// A chain skeleton (version 2, identity poses) of the clip's bone names.
void loadSkeletonOf(const std::vector<uint16_t>& names, size_t count, Skeleton& skeleton)
{
    // The caller must not ask for more bones than there are names, since names[i] is not checked.
    count = std::min<size_t>(count, Skeleton::c_maxBones);
    std::string file;
    put16(file, 2);
    put16(file, 0);
    put16(file, static_cast<uint32_t>(count));
    put16(file, 0);
    const float pose[7] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.1f, 0.0f};
    for (size_t i = 0; i < count; ++i) {
        // The name is cut before its length is written, so the length prefix matches the bytes
        // that follow.
        std::string name = getBoneManager().getBoneName(names[i]).substr(0, 64);
        put16(file, static_cast<uint32_t>(name.size()));
        file += name;
        // The first bone has no parent, marked 0xFFFF, and each later one hangs on the bone before
        // it: three bones get 0xFFFF, 0, 1.
        put16(file, i == 0 ? 0xFFFF : static_cast<uint32_t>(i - 1));
        file.append(reinterpret_cast<const char*>(pose), sizeof pose);
    }
    RefPtr<IMemStream> stream(new MemStream());
    stream->write(file.data(), static_cast<uint32_t>(file.size()));
    // Writing leaves the stream at its end, so it is rewound before the skeleton reads it.
    stream->seek(SOBegin, 0);
    bool ok = false;
    skeleton.load("fuzz.ske", ok, stream.get());
}

} // namespace

HALVO_FUZZ_TARGET(bone_animation)(const uint8_t* data, size_t size)
{
    halvo::fuzz::registerStreamClasses();
    RefPtr<halvo::test::MemoryFileSystem> disk(new halvo::test::MemoryFileSystem());
    disk->putBytes("fuzz.baf", data, size);
    RefPtr<FileManager> files(new FileManager());
    files->setBaseSystem(disk.get());
    io::fileManager = files.get();

    BoneAnimation clip;
    bool ok = false;
    clip.load("fuzz.baf", ok);
    // The global is a plain pointer to a manager owned by this function, so it is cleared before
    // either return can release it.
    io::fileManager = nullptr;
    if (!ok)
        return 0;

    std::vector<uint16_t> names = clip.getBoneNames();
    Skeleton skeleton;
    loadSkeletonOf(names, names.size(), skeleton);
    Skeleton smaller;
    // Half the names, rounded down, leaves the clip with tracks for bones this skeleton lacks: 5
    // names give 2 bones, and a single name gives none.
    loadSkeletonOf(names, names.size() / 2, smaller);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Besides ordinary times these include the exact end, values outside 0..1, NaN, and one far
    // too large to convert to a frame number.
    const float times[] = {0.0f, 0.37f, 0.999f, 1.0f, 2.5f, -0.25f, nan, 1e30f};
    // The depths cover a negative one, ordinary ones, the snap mode value itself and one above it.
    const int32_t depths[] = {-1, 0, 3, BoneAnimation::c_snapMode + 4, BoneAnimation::c_snapMode};
    for (bool looping : {false, true}) {
        clip.setLooping(looping);
        for (float time : times)
            for (int32_t depth : depths) {
                clip.sample(skeleton, time, 0.5f, depth);
                clip.sample(smaller, time, 1.0f, depth);
            }
    }
    skeleton.updateBones(nullptr, -1);
    const CompressedAnimation& frames = clip.getFrames();
    float out[4];
    // The loops trust the clip's own counts, so any bone or frame it reports must be readable. The
    // values are discarded; only the memory accesses matter.
    for (int32_t bone = 0; bone < frames.getBoneCount(); ++bone)
        for (int32_t frame = 0; frame < frames.getFrameCount(); ++frame) {
            frames.getRotation(bone, frame, out);
            frames.getPosition(bone, frame, out);
        }
    return 0;
}
