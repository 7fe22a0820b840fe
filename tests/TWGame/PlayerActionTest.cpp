// Quantising and decoding player actions, their bit layout, and the action buffer's numbering.
#include <gtest/gtest.h>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/BitStream.h"
#include "TWGame/PlayerAction.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using halvo::test::MessageCapture;
using tovi::tw::ActionBuffer;
using tovi::tw::ActionEntry;
using tovi::tw::PlayerAction;

namespace {

io::PlayerInput axisInput(int index, float value)
{
    io::PlayerInput input;
    input.setInputBit(uint32_t(index), true);
    input.values[index] = value;
    return input;
}

TEST(PlayerAction, QuantiserAndDecoding)
{
    struct Case {
        float value;
        uint32_t quantised;
        float decoded;
    } cases[] = {{0.0f, 2047, 0.0f}, {16.0f, 4095, 16.0f}, {40.0f, 4095, 16.0f}, {-16.0f, 0, -16.0f},
                 {-99.0f, 0, -16.0f}, {8.0f, 3071, 8.0f}};
    // Twelve bits spread -16..16 over 0..4095 and the fraction is dropped: 8.0 gives (8 + 16) / 32
    // * 4095 = 3071.25, so 3071, and 0.0 gives 2047.5, so 2047. Values beyond 16 either way take
    // the end codes.
    for (const Case& c : cases) {
        PlayerAction action = PlayerAction::fromInput(axisInput(io::PIPitch, c.value));
        EXPECT_EQ(action.axes[io::PIPitch], c.quantised) << c.value;
        EXPECT_EQ(action.axes[io::PIYaw], 2047u);
        EXPECT_FLOAT_EQ(tovi::tw::actionToInput(action).getInput(io::PIPitch), c.decoded) << c.value;
    }
    MessageCapture capture;
    tovi::tw::quantiseFloat(12, 17.0f, 16.0f);
    EXPECT_TRUE(capture.contains(DTDebug, "float value out of range, value clipped(- 16, 16) 17"));
    // At full width the top of the range must come out as 32 set bits; a float cannot hold
    // 4294967295 and rounds it to 4294967296, one past what uint32_t takes.
    EXPECT_EQ(tovi::tw::quantiseFloat(32, 1.0f, 1.0f), 0xFFFFFFFFu);
}

// A slow mouse moves the look by less than the wire's step each sample: the
// remainder carried from sample to sample adds up to the whole turn, either
// way, while a look axis the input does not use carries nothing.
TEST(LookRemainder, SlowLookAddsUpToTheWholeTurn)
{
    // One wire step is 32 / 4095, about 0.0078, so each of these samples quantised alone would
    // decode to 0 and the sum would stay 0. With the carry, 100 samples of 0.003 come to 0.3, give
    // or take about two and a half steps.
    for (int axis : {io::PIMouseLookX, io::PIMouseLookY})
        for (float step : {0.003f, -0.003f, 0.0047f}) {
            tovi::tw::LookRemainder carry;
            float turned = 0.0f;
            for (int sample = 0; sample < 100; ++sample)
                turned += tovi::tw::actionToInput(carry.take(axisInput(axis, step))).getInput(axis);
            EXPECT_NEAR(turned, 100 * step, 0.02f) << axis << " " << step;
        }
    tovi::tw::LookRemainder carry;
    // 0.006 alone is below a step and decodes to 0. Had it survived the empty sample, the next
    // 0.006 would make 0.012, more than a step, and the value read below would not be 0.
    carry.take(axisInput(io::PIMouseLookX, 0.006f));
    // The look axis off for a sample: what was carried is dropped.
    carry.take(io::PlayerInput());
    EXPECT_FLOAT_EQ(tovi::tw::actionToInput(carry.take(axisInput(io::PIMouseLookX, 0.006f))).getInput(io::PIMouseLookX),
                    0.0f);
    // A value clipped at the wire's range leaves no remainder to carry.
    carry.take(axisInput(io::PIMouseLookY, 40.0f));
    // The axis is in use with value 0, so anything that shows up here could come only from the
    // carry: the 24 cut off from 40 must not reach it.
    EXPECT_FLOAT_EQ(tovi::tw::actionToInput(carry.take(axisInput(io::PIMouseLookY, 0.0f))).getInput(io::PIMouseLookY),
                    0.0f);
}

TEST(PlayerAction, ButtonsMapToBitsAndCommunicationStaysLocal)
{
    io::PlayerInput input;
    for (int n : {int(io::PIFire), int(io::PICameraMode4), int(io::PICameraX), int(io::PIRadio1),
                  int(io::PICommunication)}) {
        input.setInputBit(uint32_t(n), true);
        input.values[n] = 1.0f;
    }
    MessageCapture capture;
    PlayerAction action = PlayerAction::fromInput(input);
    // Bits 0, 25 and 40 are set. Bit 40 lands in the high word as 40 - 32 = 8 and raises the error
    // below, while PICameraX and PIRadio1 set no button bit.
    EXPECT_EQ(action.buttons, 1u | 1u << 25);
    EXPECT_EQ(action.buttonsHigh, 1u << 8);
    EXPECT_TRUE(capture.contains(
        DTError, "playeraction, input out of range, only supports 32:buttons at the momemnt. bit:40"));
    io::PlayerInput decoded = tovi::tw::actionToInput(action);
    EXPECT_TRUE(decoded.isActive(io::PIFire));
    EXPECT_TRUE(decoded.isActive(io::PICameraMode4));
    EXPECT_FALSE(decoded.isActive(io::PIUse));
    EXPECT_TRUE(decoded.isActive(io::PICommunication));

    // 104 bits on the wire; buttonsHigh is not among them.
    BitStream stream(64);
    ASSERT_TRUE(action.write(stream));
    EXPECT_EQ(stream.getSizeInBits(), 104u);
    stream.setMode(BitStream::c_modeRead);
    stream.seek(0);
    PlayerAction back;
    ASSERT_TRUE(back.read(stream));
    action.buttonsHigh = 0;
    EXPECT_EQ(back, action);
}

TEST(PlayerAction, ShortStreamsFailWithAWarning)
{
    PlayerAction action;
    MessageCapture capture;
    // The action takes 104 bits, which is 13 bytes, and this stream has room for 8.
    BitStream small(8);
    EXPECT_FALSE(action.write(small));
    EXPECT_FALSE(small.isError());
    EXPECT_TRUE(capture.contains(DTWarning, "Error writing action to stream"));

    // Here the room is ample but only 12 bits were written, so the read runs out of data.
    BitStream truncated(64);
    truncated.writeUInt(5, 12);
    truncated.setMode(BitStream::c_modeRead);
    truncated.seek(0);
    EXPECT_FALSE(action.read(truncated));
    EXPECT_FALSE(truncated.isError());
    EXPECT_TRUE(capture.contains(DTWarning, "Error reading action from stream"));
}

TEST(ActionBuffer, NumberingTakingAndDropping)
{
    ActionBuffer buffer;
    EXPECT_EQ(buffer.getNextSequence(), 0);
    EXPECT_EQ(buffer.getLastTaken().sequence, -1);
    EXPECT_EQ(buffer.getLastTaken().action, PlayerAction());

    // An entry pushed with its own number also sets the counter to it: the next push is numbered
    // 10 again, and only then does the counter move to 11.
    buffer.pushWithSequence(ActionEntry{PlayerAction(), 10});
    EXPECT_EQ(buffer.push(PlayerAction()).sequence, 10);
    EXPECT_EQ(buffer.getNextSequence(), 11);
    buffer.push(PlayerAction());
    buffer.popFront();
    EXPECT_EQ(buffer.getLastTakenSequence(), 10);
    EXPECT_EQ(buffer.size(), 2u);

    buffer.dropUntil(3); // below the front: nothing
    EXPECT_EQ(buffer.size(), 2u);
    buffer.dropUntil(11);
    EXPECT_EQ(buffer.size(), 1u);
    EXPECT_EQ(buffer.front().sequence, 11);
    buffer.dropUntil(50); // nobody carries it: all go
    EXPECT_TRUE(buffer.empty());
    buffer.dropUntil(50);
    buffer.popFront(); // empty: nothing
    // Dropping is not taking: 10 and 11 were dropped since, yet the last taken is still the 10
    // that popFront removed.
    EXPECT_EQ(buffer.getLastTakenSequence(), 10);

    MessageCapture capture;
    buffer.push(PlayerAction());
    buffer.clear(7);
    EXPECT_TRUE(capture.contains(DTDebug, "actionbuffer clear 7"));
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.getNextSequence(), 7);
    EXPECT_EQ(buffer.getLastTakenSequence(), 7);
    EXPECT_EQ(buffer.getLastTaken().sequence, 7);
}

} // namespace

TEST(PlayerAction, RawWireValuesDecodeToTheServersInput)
{
    PlayerAction action;
    // The middle of 0..4095 is 2047.5, so both codes beside it must decode to exactly 0, or an
    // axis at rest would give a small input.
    for (auto [q, expected] : {std::pair<uint16_t, float>{0, -16.0f}, {4095, 16.0f}, {2047, 0.0f}, {2048, 0.0f}}) {
        action.axes[io::PIThrottle] = q;
        EXPECT_EQ(tovi::tw::actionToInput(action).getInput(io::PIThrottle), expected) << q;
    }
    action.buttons = 1u;
    action.buttonsHigh = 0;
    io::PlayerInput decoded = tovi::tw::actionToInput(action);
    for (int n = io::PIFire; n <= io::PICameraMode4; ++n)
        EXPECT_EQ(decoded.getInput(n), n == io::PIFire ? 1.0f : 0.0f) << n;
    EXPECT_EQ(decoded.getInput(io::PICommunication), 0.0f);
    action.buttons = 0;
    action.buttonsHigh = 1u << 8;
    EXPECT_EQ(tovi::tw::actionToInput(action).getInput(io::PICommunication), 1.0f);
}
