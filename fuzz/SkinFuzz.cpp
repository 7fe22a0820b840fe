// A mod's skin file from arbitrary bytes: it loads or is refused, and a
// loaded skin is bound to the demo soldier's bone names and deformed, every
// vertex and the first influences only, without reading outside its lists.
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/BoneAnimation/Skin.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/MemStream.h"
#include "FuzzTarget.h"

namespace {

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

// Three bones named as the seeds' skins name theirs (a chain up from the root).
const Skeleton& fuzzSkeleton()
{
    static Skeleton skeleton = [] {
        const char* names[] = {"Bip01", "Bip01 Pelvis", "Bip01 Spine"};
        RefPtr<IMemStream> file(new MemStream());
        auto put = [&file](const void* data, uint32_t size) { file->write(data, size); };
        int32_t version = 2;
        int32_t count = 3;
        put(&version, 4);
        put(&count, 4);
        for (uint16_t i = 0; i < 3; ++i) {
            auto length = static_cast<uint16_t>(std::char_traits<char>::length(names[i]));
            uint16_t parent = i == 0 ? 0xFFFF : static_cast<uint16_t>(i - 1);
            float pose[7] = {0, 0, 0, 1, 0, 0.5f, 0};
            put(&length, 2);
            put(names[i], length);
            put(&parent, 2);
            put(pose, sizeof(pose));
        }
        file->seek(SOBegin, 0);
        Skeleton loaded;
        bool ok = false;
        loaded.load("fuzz.ske", ok, file.get());
        return loaded;
    }();
    return skeleton;
}

} // namespace

HALVO_FUZZ_TARGET(skin)(const uint8_t* data, size_t size)
{
    const Skeleton& skeleton = fuzzSkeleton();
    RefPtr<IMemStream> stream(new MemStream());
    stream->write(data, static_cast<uint32_t>(size));
    stream->seek(SOBegin, 0);
    Skin skin;
    bool ok = false;
    skin.load("fuzz.skn", ok, stream.get());
    if (!ok)
        return 0;
    std::vector<int32_t> all(skin.getVertices().size());
    std::iota(all.begin(), all.end(), 0);
    std::vector<Vec3> positions;
    skin.deform(&skeleton, positions, &all, false);
    skin.deform(&skeleton, positions, &all, true);
    skin.bind(nullptr);
    return 0;
}
