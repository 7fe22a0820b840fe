// What the animation state machine tests share: a fresh machine over memory
// files for each case, clip files of one bone, and the captured messages.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnimationFiles.h"
#include "Engine/BoneAnimation/AnimationStateMachine.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

namespace halvo::test {

// One bone named "asm bone" turned about y from 0 to degrees over the frames.
inline std::string turningClip(int frames, float degrees)
{
    std::vector<tovi::kov2::Quat> rotations;
    std::vector<tovi::kov2::Vec3> positions;
    for (int f = 0; f < frames; ++f) {
        float half = 0.5f * degrees * 3.14159265f / 180.0f * static_cast<float>(f) /
                     static_cast<float>(frames > 1 ? frames - 1 : 1);
        rotations.emplace_back(0.0f, std::sin(half), 0.0f, std::cos(half));
        positions.emplace_back(0.0f, 0.0f, 0.0f);
    }
    return clipFile({sampledBone("asm bone", rotations, positions, 15)}, frames, 15);
}

class AnimationMachineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tovi::kov2::geom::resetAnimationCacheRead();
        tovi::kov2::geom::AnimationStateMachine::recreate();
        files.put("Animations/a.baf", turningClip(4, 0.0f));
        files.put("Animations/b.baf", turningClip(4, 0.0f));
    }
    void TearDown() override
    {
        tovi::kov2::geom::AnimationStateMachine::destroy();
        tovi::kov2::geom::resetAnimationCacheRead();
    }

    tovi::kov2::geom::AnimationStateMachine& machine() { return *tovi::kov2::geom::getAnimationStateMachine(); }
    tovi::kov2::geom::AnimationState& state(const std::string& name)
    {
        return *machine().getState(machine().findState(name, false));
    }
    // Creates a state with the clips (file, speed, looping), active afterwards.
    tovi::kov2::geom::AnimationState& addState(const std::string& name,
                                               const std::vector<std::tuple<std::string, float, bool>>& clips = {})
    {
        machine().createState(name);
        tovi::kov2::geom::AnimationState& s = *machine().getActiveState();
        for (const auto& [file, speed, looping] : clips)
            EXPECT_TRUE(s.addAnimation(file, speed, looping)) << file;
        return s;
    }
    std::vector<std::string> warnings() const { return capture.texts(tovi::kov2::DTWarning); }
    std::vector<std::string> errors() const { return capture.texts(tovi::kov2::DTError); }

    MemoryFiles files;
    MessageCapture capture;
};

} // namespace halvo::test
