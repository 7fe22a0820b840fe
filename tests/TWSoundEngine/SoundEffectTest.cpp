/*
 * Covers effect blocks from script text to the factor they apply to a sound. The first tests parse
 * scripts and compare the template blocks, grouped by destination, and the exact reports the
 * parser raises for misplaced commands. The later ones skip the parser: they fill an EffectBlock
 * by hand, turn it into a node and evaluate that against a ControlValues object. Nodes read this
 * object at the time of evaluation, so changing a value changes the result without rebuilding
 * anything.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TWSoundEngine/SoundEffect.h"
#include "TWSoundEngine/SoundScriptFiles.h"

using namespace tovi::tw::sound;
using halvo::test::assertReports;
using halvo::test::MessageCapture;
using halvo::test::ScriptFiles;

namespace {

// A record without an effect fails the expectation but still yields an empty template, so the
// calling test goes on to its other checks instead of dereferencing null. The reference points
// into the container, which has to outlive it.
const SoundScriptTemplateEffect& effectOf(const SoundPatchContainer& container, int index = 0)
{
    const SoundPatchTemplateData& data = halvo::test::record(container, 0, index);
    EXPECT_NE(data.effect, nullptr);
    static const SoundScriptTemplateEffect none;
    return data.effect != nullptr ? *data.effect : none;
}

// params is pasted in directly before endEffect, so each param line in it must end with a newline;
// an empty string gives a block without parameters.
std::string block(const char* destination, const char* source, const char* envelope, const std::string& params)
{
    return std::string("beginEffect\ncontrolSource ") + source + "\ncontrolDestination " + destination +
           "\nenvelope " + envelope + "\n" + params + "endEffect\n";
}

TEST(SoundScriptTemplateEffect, BlocksSortedByDestinationWithTheirValues)
{
    ScriptFiles files;
    MessageCapture capture;
    auto container = files.parseText("newPatch\nload a.wav\n" +
                                     block("Pitch", "Extern 2", "Linear", "param 1\nparam 0.5\n") +
                                     block("Volume", "Speed", "Ramp", "param 0\nparam 20\nparam 0\nparam 1\n") +
                                     block("Volume", "Extern", "Ramp", "") +
                                     // Controller leaves the block's destination as it was.
                                     "beginEffect\ncontrolDestination TVF\ncontrolDestination Controller\n"
                                     "controlSource Time\nenvelope Linear\nendEffect\n");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(assertReports(capture), std::vector<std::string>{});
    const SoundScriptTemplateEffect& effect = effectOf(*container);
    // Blocks with the same destination keep their script order, Speed before Extern, although the
    // Pitch block was written ahead of both.
    ASSERT_EQ(effect.getBlocks(CDVolume).size(), 2u);
    const EffectBlock& speed = *effect.getBlocks(CDVolume)[0];
    EXPECT_EQ(speed.source, CSSpeed);
    EXPECT_EQ(speed.envelope, ETRamp);
    EXPECT_EQ(speed.params, (std::vector<float>{0, 20, 0, 1}));
    // Extern without a number means index 0, while "Extern 2" above gives index 2.
    EXPECT_EQ(effect.getBlocks(CDVolume)[1]->externIndex, 0);
    ASSERT_EQ(effect.getBlocks(CDPitch).size(), 1u);
    EXPECT_EQ(effect.getBlocks(CDPitch)[0]->source, CSExtern);
    EXPECT_EQ(effect.getBlocks(CDPitch)[0]->externIndex, 2);
    EXPECT_EQ(effect.getBlocks(CDTVF).size(), 1u);
    EXPECT_EQ(effect.getBlocks(CDController).size(), 0u);

    // One run-time effect per destination with blocks.
    ControlValues values;
    int built = 0;
    // Runs two past the last destination on purpose: numbers out of range must give null just like
    // destinations without blocks. That leaves Volume, Pitch and TVF, hence 3.
    for (int d = 0; d < CDCount + 2; ++d)
        built += effect.createSoundEffect(d, values) != nullptr;
    EXPECT_EQ(built, 3);
    // Each block becomes a node of its own, so the two Volume blocks are both in the one effect.
    EXPECT_EQ(effect.createSoundEffect(CDVolume, values)->getNodes().size(), 2u);
}

// A trigger set before any block marks the Volume blocks that follow, while one set after blocks
// marks just the latest Volume block. Misuse is reported but still takes effect: after a Pitch
// block the earlier Volume block is marked all the same.
TEST(SoundScriptTemplateEffect, VolumeTriggerLinks)
{
    struct Case {
        const char* name;
        std::string lines;
        std::vector<bool> triggered; // of the Volume blocks, in order
        // Expected reports in order, each written as the failed condition, a bar and the message.
        std::vector<std::string> reports;
    };
    const std::string volume = block("Volume", "Time", "Ramp", "param 0\nparam 1\nparam 0\nparam 1\n");
    const std::string pitch = block("Pitch", "Time", "Linear", "");
    const std::string twice = "Trigger set twice. Only one trigger per sound is allowed.";
    const std::vector<Case> cases = {
        {"before the blocks", "trigger Volume\n" + volume + volume, {true, true}, {}},
        {"after the block", volume + volume + "trigger Volume\n", {false, true}, {}},
        {"after a Pitch block",
         volume + pitch + "trigger Volume\n",
         {true},
         {"m_lastCtrlDest == CtrlDestParam::Volume|Triggers can only be connected to effects that controls the "
          "Volume."}},
        {"inside a block",
         "beginEffect\ntrigger Volume\nendEffect\n" + volume,
         {true},
         {"m_activeData == 0|Trigger must be set outside a begin/end effect block.",
          "false|Effect block without control destination, control source or envelope dropped."}},
        {"twice",
         volume + "trigger Volume\ntrigger Release\n",
         {true},
         {"m_triggerIsSet == false|" + twice}},
    };
    ScriptFiles files;
    for (const Case& c : cases) {
        // A fresh capture for each case, so reports of one case cannot turn up in the next.
        MessageCapture capture;
        auto container = files.parseText("newPatch\nload a.wav\n" + c.lines);
        ASSERT_NE(container, nullptr);
        std::vector<bool> triggered;
        for (const auto& b : effectOf(*container).getBlocks(CDVolume))
            triggered.push_back(b->triggered);
        EXPECT_EQ(triggered, c.triggered) << c.name;
        EXPECT_EQ(assertReports(capture), c.reports) << c.name;
    }
    // A new "load" starts a record of its own: its trigger is no repetition.
    MessageCapture capture;
    auto container = files.parseText("newPatch\nload a\ntrigger Release\nload b\ntrigger Release\ntrigger Default\n");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(halvo::test::record(*container, 0, 0).trigger, TTRelease);
    // The repeated trigger is reported and yet wins: Release came first, and the record ends up
    // with Default.
    EXPECT_EQ(halvo::test::record(*container, 0, 1).trigger, TTDefault);
    EXPECT_EQ(assertReports(capture), std::vector<std::string>{"m_triggerIsSet == false|" + twice});
}

TEST(SoundScriptTemplateEffect, StructuralReports)
{
    ScriptFiles files;
    MessageCapture capture;
    // The wrong commands meet three parser states in turn. Before load there is no record, after
    // it the record has no effect yet, and from the first valid beginEffect on there is an effect
    // but not always an open block. The condition in front of each message, m_activeData, effect
    // or false, tells these apart, so moving a line changes its report.
    auto container = files.parseText("newPatch\n"
                                     "beginEffect\nparam 1\n"
                                     "load a.wav\n"
                                     "endEffect\ncontrolDestination Volume\nparamController 1\naddGroup Volume X\n"
                                     "beginEffect\nparamController 0\nbeginEffect\nparamController 7\n"
                                     "controlSource Speed\ncontrolDestination Volume\nenvelope Linear\nendEffect\n"
                                     "beginEffect\nparamController 7\ncontrolSource Speed\n"
                                     "controlDestination Pitch\nenvelope Linear\nendEffect\n"
                                     "endEffect\nenvelope Ramp\nparam 2\n");
    ASSERT_NE(container, nullptr);
    // The whole list is compared, so the valid commands in between must report nothing, and the
    // second beginEffect must be reported before the clash over controller 7.
    EXPECT_EQ(assertReports(capture),
              (std::vector<std::string>{
                  "m_activeData|beginEffect called. No sound loaded.",
                  "m_activeData|param called. No sound loaded.",
                  "effect|endEffect called with no prior call to beginEffect.",
                  "effect|controlDestination called with no prior call to beginEffect.",
                  "effect|paramController called with no prior call to beginEffect.",
                  "false|paramController 0 not valid.",
                  "false|no endEffect call to previous beginEffect.",
                  "false|paramController 7 already in use.",
                  "false|endEffect call with no previous beginEffect.",
                  "false|envelope call outside a begin/end effect block.",
                  "false|param call outside a begin/end effect block.",
              }));
    const SoundScriptTemplateEffect& effect = effectOf(*container);
    // The controller moved to the Pitch block; the dropped block's entry 0 is gone.
    ASSERT_NE(effect.getParamController(7), nullptr);
    // Claiming a number already in use is reported, but the later block gets it: 7 was first set
    // in the Volume block and now leads to the Pitch block.
    EXPECT_EQ(effect.getParamController(7), effect.getBlocks(CDPitch)[0].get());
    EXPECT_EQ(effect.getParamController(0), nullptr);
    // addGroup is no effect command and works between the misplaced ones.
    EXPECT_EQ(halvo::test::record(*container, 0, 0).group, "X");
}

// A ramp returns base + amount * curve(x), with x running from 0 at the start param to 1 at the
// end param and held there outside. At 5 of 0 to 10 x is 0.5: straight gives 0.5, curve 2 gives
// 0.5 * 0.5 = 0.25, curve 1 gives 1 - 0.25 = 0.75. Linear is first param plus second param times
// input, so 0.5 + 0.01 * 100 = 1.5.
TEST(SoundEffectNodes, EnvelopesAtTheirSamplePoints)
{
    struct Case {
        const char* name;
        int envelope;
        std::vector<float> params;
        // s is the control value, fed in as the distance.
        float s, expected;
    };
    // With the end below the start, as in 10 and 0, the end is raised to 10 and the ramp becomes a
    // step: base alone under 10, base plus amount from 10 on. That is why 5 gives 0.5, but 10 and
    // 20 both give 1.5.
    const std::vector<Case> cases = {
        {"straight inside", ETRamp, {0, 20, 0, 1}, 10, 0.5f},
        {"straight above", ETRamp, {0, 20, 0, 1}, 30, 1.0f},
        {"straight below", ETRamp, {0, 20, 0, 1}, -5, 0.0f},
        {"at the start", ETRamp, {0, 20, 0.25f, 1}, 0, 0.25f},
        {"slow start", ETRamp, {0, 10, 0, 1, 2, 2}, 5, 0.25f},
        {"fast start", ETRamp, {0, 10, 0, 1, 1, 2}, 5, 0.75f},
        {"curve truncated", ETRamp, {0, 10, 0, 1, 2.9f, 2}, 5, 0.25f},
        {"unknown curve ramps straight", ETRamp, {0, 10, 0.5f, 1, 7}, 5, 1.0f},
        {"reversed below", ETRamp, {10, 0, 0.5f, 1}, 5, 0.5f},
        {"reversed at the start", ETRamp, {10, 0, 0.5f, 1}, 10, 1.5f},
        {"reversed above", ETRamp, {10, 0, 0.5f, 1}, 20, 1.5f},
        {"linear", ETLinear, {0.5f, 0.01f}, 100, 1.5f},
        {"linear without params", ETLinear, {}, 100, 0.0f},
    };
    for (const Case& c : cases) {
        ControlValues values;
        values.distance = c.s;
        EffectBlock b;
        b.destination = CDVolume;
        b.source = CSDistance;
        b.envelope = c.envelope;
        b.params = c.params;
        auto node = buildEffectNode(b, values);
        ASSERT_NE(node, nullptr);
        EXPECT_FLOAT_EQ(node->evaluate(), c.expected) << c.name;
    }
    ControlValues values;
    EffectBlock reversed{CDVolume, CSTime, 0, ETRamp, 0, false, {10, 0, 0, 1}};
    auto node = buildEffectNode(reversed, values);
    // Called for its side effect: after it the node's own end param reads 10 instead of the 0 it
    // was built with.
    node->evaluate();
    EXPECT_EQ(node->getParam(1), 10.0f); // the raised end is kept
    // An envelope number without a node type gives null, which callers have to expect.
    EXPECT_EQ(createEffectNode(2, values), nullptr);
}

TEST(SoundEffectNodes, ControlValuesTooManyParamsAndActivity)
{
    ControlValues values;
    values.speed = 1;
    values.acceleration = 2;
    values.distance = 3;
    values.time = 4;
    // Setting an index past the end grows the list and fills the gap with zeros, so index 0 exists
    // afterwards too.
    values.setExtern(1, 5);
    EXPECT_EQ(values.externs, (std::vector<float>{0, 5}));
    // TimeRelease starts at -1, which sets "not released" apart from "released just now" at 0. The
    // unknown source 8 reads as 0 instead of failing.
    const std::vector<std::pair<int, float>> reads = {{CSDefault, 0}, {CSExtern, 5},     {CSSpeed, 1},
                                                      {CSAcceleration, 2}, {CSDistance, 3}, {CSAltitude, 0},
                                                      {CSTime, 4},  {CSTimeRelease, -1}, {8, 0}};
    for (auto [source, expected] : reads)
        EXPECT_EQ(values.getControlValue(source, 1), expected) << source;
    // Reading past the end gives 0 and leaves the list as it is; only setExtern makes it longer.
    EXPECT_EQ(values.getControlValue(CSExtern, 3), 0.0f);
    values.setExtern(3, 0.7f);
    EXPECT_EQ(values.externs, (std::vector<float>{0, 5, 0, 0.7f}));
    // A negative index is ignored, and the list keeps its four entries.
    values.setExtern(-1, 1.0f);
    EXPECT_EQ(values.externs.size(), 4u);

    MessageCapture capture;
    // A ramp has room for six params. The seventh is reported and left out, and the sixth is still
    // in its place.
    EffectBlock seven{CDVolume, CSExtern, 3, ETRamp, 0, true, {1, 2, 3, 4, 5, 6, 7}};
    auto node = buildEffectNode(seven, values);
    EXPECT_EQ(assertReports(capture), std::vector<std::string>{"false|To many parameters for envelope: 1"});
    EXPECT_EQ(node->getParam(5), 6.0f);

    // A triggered node at 0 holds the effect inactive; an untriggered one never does.
    EffectBlock gate{CDVolume, CSExtern, 0, ETLinear, 0, true, {0, 1}};
    EffectBlock always{CDVolume, CSExtern, 0, ETLinear, 0, false, {0, 1}};
    SoundEffect effect;
    effect.addNode(buildEffectNode(always, values));
    EXPECT_TRUE(effect.allActive());
    effect.addNode(buildEffectNode(gate, values));
    EXPECT_FALSE(effect.allActive());
    // Nodes already in the effect see the new value, because they refer to values and hold no copy
    // of it. It therefore has to live as long as they do.
    values.setExtern(0, 0.5f);
    EXPECT_TRUE(effect.allActive());
    float volume = 2.0f;
    // Both nodes are worth 0.5 now and multiply into the volume: 2 * 0.5 * 0.5 = 0.5. The return
    // value of 2 matches the number of nodes.
    EXPECT_EQ(effect.apply(volume), 2);
    EXPECT_FLOAT_EQ(volume, 0.5f);
    EXPECT_TRUE(effect.usesSource(CSExtern));
    EXPECT_FALSE(effect.usesSource(CSTimeRelease));
}

} // namespace
