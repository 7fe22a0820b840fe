// A bot's input record: the channels it carries, the groups its resets
// release, and what a bot not stepped lets go of before the hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "AI/BotMain.h"
#include "Engine/Io/Input.h"

using namespace tovi::kov2::io;
using namespace tovi::tw;

namespace {

// Every carried channel pressed.
void pressAll(PlayerInput& input)
{
    for (int index = 0; index < int(PlayerInput::c_channelCount); ++index)
        input.setInput(index, 1.0f);
}

TEST(BotControls, ResetsReleaseTheirGroupsOnly)
{
    // The reset tests run on a bot that has no player or soldier behind it.
    BotMain bot(-1, 1, "", "Alpha");
    PlayerInput& input = *bot.getPlayerInput();
    // testButton tells here whether the record carries a channel, not whether it is pressed.
    // PICameraX is not carried, and the loop below uses the same call to skip such channels.
    EXPECT_FALSE(input.testButton(PICameraX));
    EXPECT_TRUE(input.testButton(PIMenuSelect9));
    struct Case {
        bool axes, look, buttons;
        std::vector<int> released;
    };
    // Without equipment the bot is no soldier in an aircraft: throttle, crouch and lie go too.
    const Case cases[] = {
        {true, false, false, {PIYaw, PIPitch, PIRoll, PIThrottle}},
        {false, true, false, {PIMouseLookX, PIMouseLookY}},
        {false, false, true,
         {PIFire, PIAltFire, PIMenuSelect1, PIMenuSelect2, PIMenuSelect3, PIMenuSelect4, PIMenuSelect5, PIMenuSelect6,
          PICrouch, PILie, PIUse, PIReload}},
    };
    for (const Case& c : cases) {
        // Pressed again for each case, or a channel released by the case before would pass for one
        // released by this case.
        pressAll(input);
        bot.resetControls(c.axes, c.look, c.buttons);
        for (int index = 0; index < int(PlayerInput::c_channelCount); ++index) {
            if (!input.testButton(uint32_t(index)))
                continue;
            const bool released = std::find(c.released.begin(), c.released.end(), index) != c.released.end();
            // Checks both directions: a listed channel must be 0 and an unlisted one must still be
            // 1. PIMenuSelect9 is carried but in no list, so it has to survive all three resets.
            EXPECT_FLOAT_EQ(input.getInput(index), released ? 0.0f : 1.0f) << "channel " << index;
        }
    }
}

TEST(BotControls, ABotNotSteppedLetsGoOfLieFireAndReload)
{
    BotMain bot(-1, 1, "", "Alpha");
    PlayerInput& input = *bot.getPlayerInput();
    pressAll(input);
    // With false the record is left as it was, so lie is still pressed. With true only a part is
    // let go: crouch, yaw, throttle and use keep their values.
    bot.outputControls(false);
    EXPECT_FLOAT_EQ(input.getInput(PILie), 1.0f);
    bot.outputControls(true);
    for (int index : {PILie, PIFire, PIAltFire, PIReload})
        EXPECT_FLOAT_EQ(input.getInput(index), 0.0f) << index;
    for (int index : {PICrouch, PIYaw, PIThrottle, PIUse})
        EXPECT_FLOAT_EQ(input.getInput(index), 1.0f) << index;
}

TEST(BotControls, PoseTurnsIntoCrouchAndLiePresses)
{
    // Poses are numbered 1 standing, 2 crouching and 3 lying. The press column is whether a change
    // is still pending after the update, which holds exactly when stance and wanted pose differ.
    struct Case {
        int stance, wanted;
        float crouch, lie;
        bool press;
    };
    // Crouch is held, lie pressed only to change: standing up from lying presses lie again.
    const Case cases[] = {
        {1, 1, 0, 0, false}, {1, 2, 1, 0, true}, {1, 3, 0, 1, true},
        {2, 1, 0, 0, true},  {2, 2, 1, 0, false}, {2, 3, 0, 1, true},
        {3, 1, 0, 1, true},  {3, 2, 1, 0, true},  {3, 3, 0, 0, false},
    };
    for (const Case& c : cases) {
        // A new bot for each row, because a pending change from one row would make the bot ignore
        // the pose wanted by the next.
        BotMain bot(-1, 1, "", "Alpha");
        PlayerInput& input = *bot.getPlayerInput();
        bot.setWantedPose(c.wanted);
        bot.updatePose(c.stance);
        EXPECT_FLOAT_EQ(input.getInput(PICrouch), c.crouch) << c.stance << " -> " << c.wanted;
        EXPECT_FLOAT_EQ(input.getInput(PILie), c.lie) << c.stance << " -> " << c.wanted;
        EXPECT_EQ(bot.isPoseChangePending(), c.press) << c.stance << " -> " << c.wanted;
    }
}

TEST(BotControls, APendingPoseHoldsUntilReachedAndNoSoldierStands)
{
    BotMain bot(-1, 1, "", "Alpha");
    bot.setWantedPose(3);
    bot.updatePose(1);
    // The change from 1 to 3 is still pending, so this request is dropped, not stored for later.
    // Once updatePose(3) reports the pose reached, a new wish is accepted again.
    bot.setWantedPose(1);
    EXPECT_EQ(bot.getWantedPose(), 3) << "a change under way is not turned back";
    bot.updatePose(3);
    EXPECT_FALSE(bot.isPoseChangePending());
    bot.setWantedPose(2);
    EXPECT_EQ(bot.getWantedPose(), 2);
    // Stance 0 stands for no soldier: the wanted pose falls back from 2 to 1 and nothing stays
    // pending.
    bot.updatePose(0);
    EXPECT_EQ(bot.getWantedPose(), 1);
    EXPECT_FALSE(bot.isPoseChangePending());
}

} // namespace
