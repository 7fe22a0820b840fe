// A mod's skeleton file from arbitrary bytes: it loads or is refused, and a
// loaded skeleton is copied, posed, given limb overrides, targets, a root
// bone and collision bones, and updated with and without a depth limit
// without reading outside its bones.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "Engine/BoneAnimation/BoneManager.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/MemStream.h"
#include "FuzzTarget.h"

HALVO_FUZZ_TARGET(skeleton)(const uint8_t* data, size_t size)
{
    using namespace tovi::kov2;
    using namespace tovi::kov2::geom;
    RefPtr<IMemStream> stream(new MemStream());
    stream->write(data, static_cast<uint32_t>(size));
    stream->seek(SOBegin, 0);
    Skeleton skeleton;
    bool ok = false;
    skeleton.load("fuzz.ske", ok, stream.get());
    if (!ok)
        return 0;

    int32_t count = skeleton.getBoneCount();
    Mat4 turn;
    turn.setIdentity();
    turn.setRotationY(40.0f);
    turn.setRow(3, Vec3(1.0f, 2.0f, 3.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int32_t i = 0; i < count; ++i) {
        if (i % 3 == 0)
            skeleton.setBoneTarget(i, turn);
        if (i % 4 == 1)
            skeleton.blendBonePose(i, Quat(0.1f, 0.2f, 0.3f, 0.9f), nullptr, 0.5f);
        skeleton.setOverride(i, i % 5 == 2 ? Vec3(nan, 0.0f, 0.0f) : Vec3(0.5f, 1.0f, -0.5f), turn);
    }
    skeleton.updateBones(&turn, -1);
    skeleton.updateBones(nullptr, 1);
    if (count > 0) {
        uint16_t name = skeleton.getBone(count / 2).nameIndex;
        skeleton.addCollisionBone(name, 0.2f, 0.1f, 3);
        skeleton.setRootBone(name);
    }
    Skeleton copy;
    copy = skeleton;
    copy.updateBones(&turn, 0);
    skeleton.clearOverrides();
    skeleton.clearBoneTargets();
    skeleton.clearRootBone();
    skeleton.updateBones(nullptr, -1);
    return 0;
}
