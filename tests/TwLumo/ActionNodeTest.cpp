// Action nodes: events, conditions and timers into actions, and the calls
// between actions and functions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "LumoTestSupport.h"
#include "TwLumo/ActionNode.h"
#include "TwLumo/EventPatterns.h"
#include "TwLumo/NumberData.h"

namespace lumotest {

// Hands events and updates straight to a single node, without going through the system's input
// handling, so a test sees the effect of each call at once.
class LumoActionNodes : public SystemFixture {
protected:
    // A negative code means "use the button as the code". A code of 0 or more replaces it, which
    // lets a test send fractional codes such as 1.9.
    EventRecord press(int button = BTSelect, float code = -1) const
    {
        EventRecord record;
        record.type = ETButtonPress;
        record.code = code >= 0 ? code : static_cast<float>(button);
        record.repeat = 1;
        record.inputIndex = 1;
        return record;
    }
    // Returns the node's own answer, true when the event was consumed.
    bool deliver(Node& node, const EventRecord& record)
    {
        return node.handleEvent(&system, system.getAreaRect(), system.getRootState(), &record);
    }
    void update(Node& node, float dt) { node.update(&system, system.getRootState(), system.getAreaRect(), dt); }
};

// Frames of 0.25 s add up without rounding in a float, so 120 of them make exactly 30.0 and the
// expected update numbers are exact. With a timeout of 0.5 the node fires on updates 2, 4, 6 and
// 8, four times in eight updates.
TEST_F(LumoActionNodes, TimeoutsFireOnFrameTime)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float timeout;
        int updates;
        int firstFire; // 0: never
        int fires;
    } cases[] = {
        {30.0f, 120, 120, 1}, // frames of 0.25 s: the 120th reaches 30.0 exactly
        {30.0f, 119, 0, 0},
        {0.0f, 5, 1, 5},      // every update
        {-1.0f, 5, 1, 5},
        {nan, 5, 0, 0},
        {0.5f, 8, 2, 4},      // the time beyond the threshold is dropped
    };
    for (const Case& c : cases) {
        RecordingAction action;
        TimeoutActionNode node;
        node.action = &action;
        node.timeoutTime = c.timeout;
        int first = 0;
        for (int i = 1; i <= c.updates; ++i) {
            update(node, 0.25f);
            // Keeps only the first update that fired; later fires must not overwrite it.
            if (first == 0 && action.runs() > 0)
                first = i;
        }
        EXPECT_EQ(first, c.firstFire) << c.timeout;
        EXPECT_EQ(action.runs(), c.fires) << c.timeout;
        EXPECT_FALSE(deliver(node, press())) << "a timeout node ignores events";
        EXPECT_EQ(action.runs(), c.fires);
        // The cases that never fire leave the event list empty, and back() on an empty list is
        // undefined.
        if (action.runs() > 0) {
            EXPECT_EQ(action.events.back().type, ETNoEvent) << "it fires with the empty event";
        }
    }
    TimeoutActionNode node;
    node.timeoutTime = 30;
    for (int i = 0; i < 120; ++i)
        update(node, 0.25f);
    EXPECT_EQ(node.elapsed, 0.0f) << "the timer restarts at exactly 0";
}

TEST_F(LumoActionNodes, CullEventTimeoutWaitsForQuiet)
{
    RecordingAction action;
    ButtonEvent select;
    CullEventTimeoutActionNode node;
    node.action = &action;
    node.event = &select;
    node.timeoutTime = 30;
    // A press every 10 s for 100 s: never fires.
    for (int second = 1; second <= 100; ++second) {
        // The update comes before the press, so at second 10 the timer has reached 10 and then
        // starts again. It never gets past 10 of the 30 seconds.
        update(node, 1.0f);
        if (second % 10 == 0) {
            // The matching press restarts the timer but is not consumed.
            EXPECT_FALSE(deliver(node, press()));
        }
    }
    EXPECT_EQ(action.runs(), 0);
    // Then quiet: 30 s after the last press, and every 30 s.
    for (int second = 1; second <= 90; ++second) {
        update(node, 1.0f);
        // The last press came at second 100, so 29 quiet seconds are still one short. The fires
        // then fall on seconds 30, 60 and 90, which makes three.
        if (second == 29) {
            EXPECT_EQ(action.runs(), 0);
        }
    }
    EXPECT_EQ(action.runs(), 3);
}

// Only a variable equal to 0 selects the else action. Negative values and NaN count as set, and so
// does a missing variable.
TEST_F(LumoActionNodes, IfElseChoosesByTheVariable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        bool hasVariable;
        int action;
        int elseAction;
    } cases[] = {{0.0f, true, 0, 1}, {0.5f, true, 1, 0}, {-1.0f, true, 1, 0}, {nan, true, 1, 0}, {0.0f, false, 1, 0}};
    for (const Case& c : cases) {
        // The first action answers true and the other one false, so the node's return value shows
        // which of them was asked.
        RecordingAction action(true), elseAction;
        FloatData variable("V", c.value);
        ButtonEvent select;
        IfElseEventActionNode node;
        node.action = &action;
        node.elseAction = &elseAction;
        node.event = &select;
        node.variable = c.hasVariable ? &variable : nullptr;
        bool consumed = deliver(node, press());
        EXPECT_EQ(action.runs(), c.action) << c.value;
        EXPECT_EQ(elseAction.runs(), c.elseAction) << c.value;
        EXPECT_EQ(consumed, c.action == 1) << "the chosen action's answer";
        // The total stays at the 1 from the select press before it.
        deliver(node, press(BTCancel));
        EXPECT_EQ(action.runs() + elseAction.runs(), 1) << "an event that does not match runs nothing";
        node.event = nullptr;
        EXPECT_FALSE(deliver(node, press())) << "without an Event nothing matches";
    }
}

// One action serves all the nodes here, so each expected count is a running total and depends on
// the steps before it.
TEST_F(LumoActionNodes, CullingConditions)
{
    RecordingAction action;
    CullActionNode old;
    old.action = &action;
    EXPECT_TRUE(old.eventType == 1 && old.eventData == 1);
    deliver(old, press(0, 1.9f));
    EXPECT_EQ(action.runs(), 1) << "the code is truncated: 1.9 is 1";
    // 0.9 truncates to 0, which is not the wanted 1, so the count stays.
    deliver(old, press(0, 0.9f));
    EXPECT_EQ(action.runs(), 1);

    FloatData variable("V", 0.0f);
    ButtonEvent select;
    CullVariableActionNode byVariable;
    byVariable.action = &action;
    deliver(byVariable, press());
    EXPECT_EQ(action.runs(), 2) << "no variable is no condition";
    // The variable still holds 0, which now blocks the press that ran without it.
    byVariable.variable = &variable;
    deliver(byVariable, press());
    EXPECT_EQ(action.runs(), 2);

    CullVariableAndEventActionNode both;
    both.action = &action;
    both.variable = &variable;
    both.event = &select;
    // With the variable set, the event alone decides: the cancel press is refused and the select
    // press brings the total to 3.
    variable.value = 1;
    deliver(both, press(BTCancel));
    deliver(both, press());
    EXPECT_EQ(action.runs(), 3);
    both.event = nullptr;
    deliver(both, press());
    EXPECT_EQ(action.runs(), 3) << "no event: no match";

    // The culling nodes see their own update event: a TypeEvent of Update lets it through.
    TypeEvent updates;
    updates.eventType = ETUpdate;
    CullEventActionNode onUpdate;
    onUpdate.action = &action;
    onUpdate.event = &updates;
    update(onUpdate, 0.5f);
    ASSERT_EQ(action.runs(), 4);
    EXPECT_EQ(action.events.back().type, ETUpdate);
    EXPECT_EQ(action.events.back().code, 0.5f) << "the update event carries the frame time";
}

TEST_F(LumoActionNodes, APlainActionNodeRunsOnEveryUpdateAndEvent)
{
    RecordingAction action;
    // The node is a local while the system belongs to the fixture, so the start node has to be set
    // back to null before the test ends.
    ActionNode node;
    node.action = &action;
    *system.getStartNode() = &node;
    ASSERT_TRUE(system.update(0.1f));
    ASSERT_EQ(action.runs(), 1);
    // The press reaches the node during the next system update, not here. The first update gave
    // one "Update"; the second gives "Update ButtonPress Update".
    system.buttonPress(BTCancel, 1, 1);
    ASSERT_TRUE(system.update(0.1f));
    *system.getStartNode() = nullptr;
    std::string types;
    for (const EventRecord& e : action.events)
        types += std::string(eventTypeName(e.type)) + " ";
    // The press is followed by the update after each input (dt 0).
    EXPECT_EQ(types, "Update Update ButtonPress Update ");
}

// A function that answers `answer` and counts its calls.
class AnsweringFunction : public Function {
public:
    explicit AnsweringFunction(bool a) : Function("F"), answer(a) {}
    bool call(System*) override
    {
        ++calls;
        return answer;
    }
    bool answer;
    int calls = 0;
};

TEST_F(LumoActionNodes, CallsBetweenActionsAndFunctions)
{
    EventRecord none;
    for (bool answer : {true, false}) {
        AnsweringFunction function(answer);
        // Starts at 0.5, which is neither possible result, so both answers show that the value was
        // really written.
        FloatData result("R", 0.5f);
        CallFunctionVariableAction call;
        call.function = &function;
        call.resultData = &result;
        // The function's answer goes into the result data only; the action returns false even when
        // the function said true.
        EXPECT_FALSE(call.execute(&system, nullptr, nullptr, &none)) << "never consumes";
        EXPECT_EQ(function.calls, 1);
        EXPECT_EQ(result.value, answer ? 1.0f : 0.0f);
        CallFunctionAction plain;
        plain.function = &function;
        EXPECT_FALSE(plain.execute(&system, nullptr, nullptr, &none));
        EXPECT_EQ(function.calls, 2);
    }
    // With neither function nor result data set, executing does nothing and still returns false.
    CallFunctionVariableAction empty;
    EXPECT_FALSE(empty.execute(&system, nullptr, nullptr, &none));

    ActionFunction bare;
    EXPECT_TRUE(bare.call(&system)) << "without an action: true, nothing done";
    RecordingAction action(false);
    ActionFunction body;
    body.action = &action;
    EXPECT_TRUE(body.call(&system)) << "true whatever the action answers";
    ASSERT_EQ(action.runs(), 1);
    // call takes no event, so the action function makes one up for its action: a single select
    // press from input 0.
    EXPECT_EQ(action.events[0].type, ETButtonPress);
    EXPECT_EQ(action.events[0].code, BTSelect);
    EXPECT_EQ(action.events[0].repeat, 1);
    EXPECT_EQ(action.events[0].inputIndex, 0);

    // An action function that calls itself through an action stops.
    ActionFunction loop;
    // The loop runs from the function to its action and back to the same function. The call has to
    // come back, and the outermost one still answers true.
    loop.setName("Loop");
    CallFunctionAction back;
    back.function = &loop;
    loop.action = &back;
    EXPECT_TRUE(loop.call(&system));
}

TEST_F(LumoActionNodes, TheOldCullActionNodeSaysSoWhenRead)
{
    CullActionNode original;
    // Both values differ from the defaults of 1, so the copy can only have got them from the
    // stream.
    original.eventType = 2;
    original.eventData = 7;
    std::string bytes = written([&](OStream& out) { original.write(&system, &out); });
    CullActionNode copy;
    MemoryIStream in(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(copy.read(&system, &in));
    EXPECT_EQ(copy.eventType, 2);
    EXPECT_EQ(copy.eventData, 7);
    // Exactly one message for a write and a read together: writing the node stays silent.
    EXPECT_EQ(system.loggedCount("Lumo: DEPRECATED: CullActionNode\r\n"), 1);
}

} // namespace lumotest
