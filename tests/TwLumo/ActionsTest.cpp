// The variable, compound, input and sound actions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "LumoTestSupport.h"
#include "TwLumo/Actions.h"
#include "TwLumo/NumberData.h"
#include "TwLumo/TextData.h"

namespace lumotest {

// Runs one action at a time against the fixture's system. The event record is built by hand, so no
// node tree or button input is needed to reach an action.
class LumoActions : public SystemFixture {
protected:
    // Answers what execute() answers, which is whether the action consumed the event. The code of
    // an update event is the elapsed time in seconds: the gliding actions below move 10 units for
    // a code of 0.1.
    bool run(Action& action, int type = ETButtonPress, float code = 1, int inputIndex = 0)
    {
        EventRecord record;
        record.type = type;
        record.code = code;
        record.inputIndex = inputIndex;
        return action.execute(&system, system.getAreaRect(), system.getRootState(), &record);
    }
};

TEST_F(LumoActions, ToggleAndModify)
{
    // Zero turns into 1 and the other values here turn into 0, fractions and negatives included.
    // Toggling twice therefore does not bring back -3: it goes to 0 and then to 1.
    struct Toggle {
        float from;
        float to;
    } toggles[] = {{0, 1}, {0.5f, 0}, {-3, 0}, {1, 0}};
    for (const Toggle& t : toggles) {
        FloatData v("V", t.from);
        ToggleVariableAction toggle;
        toggle.variable = &v;
        EXPECT_FALSE(run(toggle));
        EXPECT_EQ(v.value, t.to) << t.from;
    }
    // The sign of the step decides which side the limit is on. 10 + 5 = 15 is cut to 12, and a
    // start of 20 is pulled back to 12; with -5 the limit is a floor, so 3 - 5 = -2 becomes 0. A
    // step of 0 leaves 20 alone although the limit is 12.
    struct Modify {
        float modify;
        float limit;
        float from;
        float to;
    } modifies[] = {{5, 12, 10, 12}, {5, 12, 20, 12}, {0, 12, 20, 20}, {-5, 0, 3, 0}, {5, 100, 1, 6}};
    for (const Modify& m : modifies) {
        FloatData v("V", m.from);
        ModifyVariableAction modify;
        modify.variable = &v;
        modify.modifyValue = m.modify;
        modify.limitValue = m.limit;
        EXPECT_FALSE(run(modify));
        EXPECT_EQ(v.value, m.to) << m.modify << " " << m.limit << " " << m.from;
    }
}

TEST_F(LumoActions, SoftAndSineGlideOnUpdates)
{
    // No speed is set, so the steps show the initial one of 100 units per second: 0.1 s gives 10.
    // The third step would reach 30 and is cut at the target 25, where the value then rests.
    FloatData v("V", 0), target("T", 25);
    SetVariableSoftAction soft;
    soft.variable = &v;
    soft.data = &target;
    std::vector<float> steps;
    for (int i = 0; i < 4; ++i) {
        run(soft, ETUpdate, 0.1f);
        steps.push_back(v.value);
    }
    EXPECT_EQ(steps, (std::vector<float>{10, 20, 25, 25}));
    // Only update events move it.
    v.value = 0;
    run(soft, ETButtonPress, 0.1f);
    EXPECT_EQ(v.value, 0);

    SetVariableSineAction sine;
    sine.variable = &v;
    sine.data = &target;
    // Within this distance the speed is scaled by a cosine of the remaining share. Here 5 of 10 is
    // 0.5, so the factor is cos(0.785), about 0.707, and the value goes from 20 to about 20.707.
    sine.brakingDistance = 10;
    v.value = 20; // 5 from the target
    run(sine, ETUpdate, 0.01f);
    EXPECT_NEAR(v.value, 20 + 100 * 0.01f * std::cos(1.57075f - 0.5f * 1.57075f), 1e-4f);
    v.value = 0; // beyond the braking distance: full speed
    run(sine, ETUpdate, 0.01f);
    EXPECT_FLOAT_EQ(v.value, 1.0f);
    // The value is 1 from the step before, so the target is 26 away, outside the braking distance,
    // and one full step of 1 leads down to 0.
    target.value = -25; // downwards too
    run(sine, ETUpdate, 0.01f);
    EXPECT_FLOAT_EQ(v.value, 0.0f);
}

TEST_F(LumoActions, SetCopiesValuesTextsAndElements)
{
    FloatData from("F", 2.5f), into("I", 0);
    SetVariableAction set;
    set.variable = &into;
    set.data = &from;
    run(set);
    EXPECT_EQ(into.value, 2.5f);
    // The variable gets a new value first, so that an action still copying the old 2.5 would show.
    set.data = nullptr;
    into.value = 7;
    run(set);
    EXPECT_EQ(into.value, 7) << "a missing reference does nothing";

    std::string longText(2000, 'y');
    StringData text("T", longText.c_str()), copy("C", "");
    SetStringAction setString;
    setString.variable = &copy;
    setString.data = &text;
    run(setString);
    EXPECT_EQ(std::string(copy.text()), std::string(1023, 'y')) << "cut at 1,023 characters";

    // The list's elements start at 0, so the one that the array action writes can be told from its
    // neighbour.
    auto* list = made<DataListData>(&system);
    for (int i = 0; i < 3; ++i)
        list->list.append(&system, made<FloatData>(&system));
    FloatData index("I", 2.9f);
    SetVariableArrayAction array;
    array.variable = list;
    array.data = &from;
    array.index = &index;
    run(array);
    EXPECT_EQ(list->getFloatAt(&system, 2), 2.5f) << "the index is truncated";
    EXPECT_EQ(list->getFloatAt(&system, 1), 0);
    FloatData plain("P", 0);
    array.variable = &plain;
    run(array);
    EXPECT_EQ(plain.value, 2.5f) << "a plain data has one value, whatever the index";
    // release() takes the address of an Object pointer, hence the copy of the pointer. By now the
    // array action refers to plain and no longer to the list.
    Object* owned = list;
    release(&system, &owned);
}

TEST_F(LumoActions, CompoundActions)
{
    std::vector<std::string> journal;
    // The argument true makes an action consume its event; the other two let it pass.
    RecordingAction first, second(true), third;
    for (auto [action, label] : {std::pair{&first, "1"}, {&second, "2"}, {&third, "3"}}) {
        action->journal = &journal;
        action->label = label;
    }
    ActionListAction list;
    for (Action* action : {static_cast<Action*>(&first), static_cast<Action*>(&second), static_cast<Action*>(&third)})
        list.list.append(&system, action);
    EXPECT_TRUE(run(list));
    EXPECT_EQ(journal, (std::vector<std::string>{"1", "2"})) << "the list ends at the first that consumes";
    ActionListAction empty;
    EXPECT_FALSE(run(empty));

    journal.clear();
    // A split answers with the result of its first action: the second one does not consume, yet
    // the split does. Without a first action the answer is false.
    SplitAction split;
    split.action1 = &second;
    split.action2 = &first;
    EXPECT_TRUE(run(split));
    EXPECT_EQ(journal, (std::vector<std::string>{"2", "1"})) << "Action 2 runs after a consuming Action 1";
    split.action1 = nullptr;
    EXPECT_FALSE(run(split));

    // An action list that holds itself ends.
    ActionListAction loop;
    // Each run of the list would run the list again. The limit on nesting ends this, and the
    // outermost call then answers false like a list in which nothing consumed.
    loop.list.append(&system, &loop);
    EXPECT_FALSE(run(loop));
    EXPECT_TRUE(system.logged("Node chain deeper than 256"));
    // The elements are local objects, and one list is its own element, so both lists are emptied
    // before the locals are destroyed. Taking off the first element until none is left also works
    // for the list that holds itself.
    for (ActionListAction* l : {&list, &loop})
        while (l->list.firstElement() != nullptr)
            l->list.remove(&system, l->list.firstElement());
}

TEST_F(LumoActions, InputStateActions)
{
    // Input indices count from 1 and the variable from 0, so input 3 is stored as 2. The start
    // value -1 lies outside both, which shows whether anything was written.
    FloatData index("I", -1);
    LastInputIndexAction last;
    last.lastInputIndex = &index;
    run(last, ETButtonPress, 1, 3);
    EXPECT_EQ(index.value, 2);
    index.value = -1;
    run(last, ETButtonPress, 1, 0);
    EXPECT_EQ(index.value, -1) << "input index 0 is none";

    system.pointerMove(10, 20);
    // With no x given, that coordinate keeps the 10 of the last pointer move while y goes from 20
    // to 50.
    FloatData y("Y", 50);
    SetFocusAction focus;
    focus.y = &y;
    EXPECT_FALSE(run(focus));
    EXPECT_EQ(system.getPointerPosition()[0], 10);
    EXPECT_EQ(system.getPointerPosition()[1], 50);
}

// Plays what it is given, at the volume given.
class SoundSystem : public halvo::test::RecordingLumoSystem {
public:
    using RecordingLumoSystem::RecordingLumoSystem;
    // Records the call in place of making a sound. The volume is stored as received, so the test
    // can see whether a caller changed it on the way.
    bool playSound(Sound* sound, float volume) override
    {
        played.emplace_back(getSoundName(sound), volume);
        return true;
    }
    // Name and volume of each sound, in the order played.
    std::vector<std::pair<std::string, float>> played;
};

TEST_F(LumoActions, SoundActionsPlayThroughTheSystemAndNeverConsume)
{
    Folder here;
    // The folder is declared before this system and so outlives it.
    SoundSystem sounds(here.path());
    sounds.init();
    VolumedSoundAction loud;
    loud.sound = sounds.getSound("Click.wav");
    loud.volumeValue = 1.5f;
    // This action has no volume of its own and plays at 1.0. It shares the sound of the first, so
    // the two entries in the record differ in volume alone.
    SoundAction plain;
    plain.sound = loud.sound;
    RecordingAction after;
    ActionListAction list;
    list.list.append(&sounds, &loud);
    list.list.append(&sounds, &plain);
    list.list.append(&sounds, &after);
    EventRecord press;
    // Rectangle and state are null: neither the list nor its sound actions may depend on them.
    EXPECT_FALSE(list.execute(&sounds, nullptr, nullptr, &press));
    EXPECT_EQ(after.runs(), 1) << "a sound action never stops a list";
    ASSERT_EQ(sounds.played.size(), 2u);
    EXPECT_EQ(sounds.played[0].second, 1.5f) << "the volume passes unclamped";
    EXPECT_EQ(sounds.played[1].second, 1.0f);
    while (list.list.firstElement() != nullptr)
        list.list.remove(&sounds, list.list.firstElement());
    sounds.shutdown();

    // The framework's System resolves no sound: read from a file, the action
    // holds none and stays silent.
    System silent(800, 600);
    silent.init();
    // The action is written with the system that knows the sound and read with one that does not.
    // Reading must still succeed and go on to the volume behind the sound, as the 1.5 shows.
    std::string bytes = written([&](OStream& out) { loud.write(&sounds, &out); });
    VolumedSoundAction read;
    MemoryIStream in(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(read.read(&silent, &in));
    EXPECT_EQ(read.sound, nullptr);
    EXPECT_EQ(read.volumeValue, 1.5f);
    EXPECT_FALSE(read.execute(&silent, nullptr, nullptr, &press));
    silent.shutdown();
}

TEST_F(LumoActions, TheOldSinusActionSaysSo)
{
    Object* sinus = nullptr;
    ASSERT_TRUE(createObject(&system, &sinus, SetVariableSinusAction::classDescriptor()));
    // The notice comes once on creation and again on reading. The log is not cleared in between,
    // so the later count is 2.
    EXPECT_EQ(system.loggedCount("DEPRECATED, SetVariableSinusAction should be replaced with SetVariableSineAction"), 1);
    std::string bytes = written([&](OStream& out) { sinus->write(&system, &out); });
    MemoryIStream in(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(sinus->read(&system, &in));
    EXPECT_EQ(system.loggedCount("DEPRECATED, SetVariableSinusAction"), 2);
    release(&system, &sinus);
}

} // namespace lumotest
