// Nodes, node states and the delivery of input to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LumoTestSupport.h"
#include "TwLumo/EventPatterns.h"
#include "TwLumo/Pointer.h"
#include "TwLumo/Effect.h"

namespace lumotest {

// A chain A -> B -> C of probes as the System's start chain.
class LumoInput : public SystemFixture {
protected:
    // Leaves each test with the chain linked, the root state focused and an empty journal, so that
    // a test sees only the events it causes itself.
    void SetUp() override
    {
        SystemFixture::SetUp();
        for (const char* name : {"A", "B", "C"}) {
            nodes.push_back(new ProbeNode(name, &journal));
            ASSERT_NE(system.registerObject(nodes.back(), nullptr), nullptr);
        }
        nodes[0]->link(nodes[1]);
        nodes[1]->link(nodes[2]);
        *system.getStartNode() = nodes[0];
        // A zero time step is enough to bring the root state to target level 2 with focus. The
        // entries this update may write are dropped below.
        ASSERT_TRUE(system.update(0)); // the root state takes the focus
        journal.clear();
    }
    // Journal entries have the form "name:event". An entry "C:ButtonPress" yields "C", while
    // "C:ButtonRelease" does not contain the searched text and is skipped. The order of delivery
    // is kept.
    std::vector<std::string> presses() const
    {
        std::vector<std::string> seen;
        for (const std::string& entry : journal)
            if (entry.find(":ButtonPress") != std::string::npos)
                seen.push_back(entry.substr(0, entry.find(':')));
        return seen;
    }

    std::vector<std::string> journal;
    // In chain order: index 0 is A and index 2 is C, the last node and therefore the first to be
    // offered a press.
    std::vector<ProbeNode*> nodes;
};

TEST_F(LumoInput, PressGoesToTheLastNodeFirstAndStopsWhereConsumed)
{
    // Each case names the node that consumes the press and the nodes that must have seen it. With
    // consumer 1, C sees the press and lets it pass, B consumes it, and A is never asked.
    struct Case {
        int consumer; // -1: none
        std::vector<std::string> seen;
    } cases[] = {
        {-1, {"C", "B", "A"}},
        {2, {"C"}},
        {1, {"C", "B"}},
        {0, {"C", "B", "A"}},
    };
    for (const Case& c : cases) {
        // The probes are shared by all cases, so the consumer of the previous case has to be
        // cleared or it would still stop the press.
        for (ProbeNode* node : nodes)
            node->consumes.clear();
        if (c.consumer >= 0)
            nodes[c.consumer]->consumes = {ETButtonPress};
        journal.clear();
        // The press is only queued here; the update below delivers it. A select press would also
        // raise the root state's level until its release, which would carry over into the next
        // case.
        system.buttonPress(BTCancel, 1, 1);
        ASSERT_TRUE(system.update(0));
        EXPECT_EQ(presses(), c.seen) << c.consumer;
    }
}

TEST_F(LumoInput, OnlyTheFirstSelectPressPresses)
{
    // Target level 2 is the focused state and level 3 the pressed one. The third argument of
    // buttonPress tells a first press (1) from an auto-repeat (2), and only a first press moves
    // the level from 2 to 3.
    NodeState* root = system.getRootState();
    ASSERT_EQ(root->targetLevel(), 2);
    ASSERT_TRUE(root->hasFocus());
    // An auto-repeat alone does not press.
    system.buttonPress(BTSelect, 1, 2);
    ASSERT_TRUE(system.update(0));
    EXPECT_EQ(root->targetLevel(), 2);
    system.buttonPress(BTSelect, 1, 1);
    system.buttonPress(BTSelect, 1, 2);
    ASSERT_TRUE(system.update(0));
    EXPECT_EQ(root->targetLevel(), 3);
    // The journal is not cleared between the two updates: three presses, the lone repeat included,
    // times three nodes make nine entries.
    EXPECT_EQ(presses().size(), 9u) << "every press still reaches the nodes";
    system.buttonRelease(BTSelect, 1);
    ASSERT_TRUE(system.update(0));
    // Releasing falls back to the focused level, not to 1, because the state has kept its focus.
    EXPECT_EQ(root->targetLevel(), 2);
}

TEST_F(LumoInput, ReleaseOutsideTheNodeArrivesAsReleaseOutside)
{
    // A release needs no press before it to be delivered, and it walks the chain from the last
    // node like a press.
    system.buttonRelease(BTCancel, 1);
    ASSERT_TRUE(system.update(0));
    EXPECT_EQ(journal, (std::vector<std::string>{"C:ButtonRelease", "B:ButtonRelease", "A:ButtonRelease"}));

    // The pointer outside: the root state's flag cleared (the System's own
    // update would set it again, so the queue is handled directly).
    system.getRootState()->setPointerInside(false);
    InputQueue queue(1);
    queue.queue(2, 1, BTCancel, 0, 0);
    queue.queue(5, 1, 'x', 0, 0);
    journal.clear();
    // Records are handled in the order they were queued, and each one walks the whole chain before
    // the next begins: first C, B, A for the button, then C, B, A for the character.
    ASSERT_TRUE(queue.process(&system));
    EXPECT_EQ(journal, (std::vector<std::string>{"C:ButtonReleaseOutside", "B:ButtonReleaseOutside",
                                                 "A:ButtonReleaseOutside", "C:UnicodeReleaseOutside",
                                                 "B:UnicodeReleaseOutside", "A:UnicodeReleaseOutside"}));
}

TEST_F(LumoInput, TypesWithoutAHandlerGoToOnEvent)
{
    // Records what reaches onEvent and consumes it, so handleEvent must hand back the true
    // returned here.
    struct OnEventNode : Node {
        bool onEvent(System*, const EventRecord* record) override
        {
            last = record->type;
            return true;
        }
        // Starts at a value that is not among the tested types. As the four types differ from each
        // other, a value left over from the round before would fail as well.
        int last = -1;
    } node;
    for (int type : {19, 22, 0, 40}) {
        EventRecord record;
        record.type = type;
        EXPECT_TRUE(node.handleEvent(&system, system.getAreaRect(), system.getRootState(), &record));
        EXPECT_EQ(node.last, type);
        // The same record given to a node without an override: the inherited onEvent does not
        // consume it.
        Node plain;
        EXPECT_FALSE(plain.handleEvent(&system, system.getAreaRect(), system.getRootState(), &record));
    }
}

TEST_F(LumoInput, LockedSystemMovesLevelsButNotTheFocus)
{
    // A state apart from the System's root state, driven directly through its update arguments, so
    // that System::update does not interfere.
    NodeState state;
    state.setTarget(1, false);
    state.current = 1;
    // The arguments take the address of a link, not the node itself, so this variable must live as
    // long as args is used. The events go to the whole chain that starts at the link.
    Node* link = nodes[0];
    NodeState::UpdateArgs args;
    args.system = &system;
    args.node = &link;
    args.rect = system.getAreaRect();
    args.dt = 0;
    args.pointerInside = true;
    system.lock();
    system.pointerMove(5, 5);
    state.update(args);
    EXPECT_TRUE(state.isPointerInside());
    EXPECT_EQ(state.targetLevel(), 2);
    EXPECT_FALSE(state.hasFocus());
    // Pointer events run from the first node to the last, the reverse of button input. The exact
    // comparison also shows that no GainFocus was sent while locked.
    EXPECT_EQ(journal, (std::vector<std::string>{"A:PointerIn", "B:PointerIn", "C:PointerIn"}));
    system.unlock();
    journal.clear();
    // The arguments are unchanged; only the lock is gone. The focus withheld before is now taken
    // on the next update, without a new pointer move.
    state.update(args);
    EXPECT_TRUE(state.hasFocus());
    EXPECT_EQ(journal.front(), "A:GainFocus");
}

TEST(LumoNodeState, CurrentLevelFollowsAtThreeLevelsASecond)
{
    NodeState state;
    state.setTarget(2, false);
    state.current = 1;
    NodeState::UpdateArgs args;
    // At three levels a second, a sixth of a second moves the level by 0.5: from 1 to 1.5, then to
    // 2, where it stops.
    args.dt = 1.0f / 6;
    state.update(args);
    EXPECT_NEAR(state.currentLevel(), 1.5f, 1e-5f);
    state.update(args);
    EXPECT_EQ(state.currentLevel(), 2.0f);
    state.update(args);
    EXPECT_EQ(state.currentLevel(), 2.0f) << "no overshoot";

    NodeState once;
    once.setTarget(2, false);
    once.current = 1;
    // A third of a second covers exactly one level, so a single step takes the level from 1 to its
    // target.
    args.dt = 1.0f / 3;
    once.update(args);
    EXPECT_EQ(once.currentLevel(), 2.0f);
    // Downwards, and a disabled parent takes the target to 0.
    args.parentEnabled = false;
    args.dt = 0.1f;
    once.update(args);
    EXPECT_EQ(once.targetLevel(), 0);
    // The update that lowers the target does not yet move the level: it remains 2.0, where an
    // immediate descent of 0.1 seconds would give 1.7.
    EXPECT_NEAR(once.currentLevel(), 2.0f, 1e-5f);
    // One second would allow three levels, more than the two that are left, so the level has to
    // stop at 0 and not go below it.
    args.dt = 1;
    once.update(args);
    EXPECT_EQ(once.currentLevel(), 0);
}

TEST(LumoNodeState, SignedLevelsCarryTheirFlags)
{
    NodeState state;
    // With the pointer inside, the target is stored as -(level + 1): level 0 becomes -1 and level
    // 2 becomes -3. The added one lets level 0 carry the flag too, since zero has no sign.
    state.setTarget(0, true);
    EXPECT_EQ(state.target, -1);
    state.setTarget(2, true);
    EXPECT_EQ(state.target, -3);
    EXPECT_EQ(state.targetLevel(), 2);
    // Changing only the level keeps the pointer flag that the earlier setTarget call stored.
    state.setTargetLevel(3);
    EXPECT_TRUE(state.isPointerInside());
    EXPECT_EQ(state.direction(), 3.0f);
    EXPECT_STREQ(eventTypeName(22), "Update");
    // A number past the named types gives a null pointer, so a caller has to check before using
    // the name as text.
    EXPECT_EQ(eventTypeName(23), nullptr);
    EXPECT_STREQ(buttonTypeName(19), "Scroll up");
    EXPECT_EQ(buttonTypeName(21), nullptr);
}

TEST(LumoEventPatterns, MatchTypeButtonRepeatAndInput)
{
    auto record = [](int type, int input, float code, float repeat) {
        EventRecord r;
        r.type = type;
        r.inputIndex = input;
        r.code = code;
        r.repeat = repeat;
        return r;
    };
    // Left at its defaults, this pattern accepts a select press from any of the tested devices:
    // inputs 1 and 3 both match below.
    ButtonEvent select;
    ButtonEvent selectOfTwo;
    selectOfTwo.inputIndex = 2;
    ExtendedButtonEvent firstPress;
    // A repeat count of 1 accepts the first press and refuses the auto-repeat with count 2.
    firstPress.repeatCount = 1;
    // Matches by kind of event and ignores the key: one pattern covers the button and the
    // character variant, by default for presses and below for releases outside.
    AnyKeyEvent pressed;
    AnyKeyEvent releasedOutside;
    releasedOutside.eventType = 3;
    TypeEvent update;
    update.eventType = ETUpdate;
    struct Case {
        const Event* pattern;
        EventRecord record;
        bool matches;
    } cases[] = {
        {&select, record(ETButtonPress, 1, BTSelect, 1), true},
        {&select, record(ETButtonPress, 3, BTSelect, 1), true},
        {&select, record(ETButtonPress, 1, BTCancel, 1), false},
        {&select, record(ETButtonRelease, 1, BTSelect, 0), false},
        {&selectOfTwo, record(ETButtonPress, 1, BTSelect, 1), false},
        {&selectOfTwo, record(ETButtonPress, 2, BTSelect, 1), true},
        {&firstPress, record(ETButtonPress, 1, BTSelect, 1), true},
        {&firstPress, record(ETButtonPress, 1, BTSelect, 2), false},
        {&pressed, record(ETButtonPress, 1, BTSelect, 1), true},
        {&pressed, record(ETUnicodePress, 1, 'a', 1), true},
        {&pressed, record(ETUnicodeRelease, 1, 'a', 0), false},
        {&releasedOutside, record(ETButtonReleaseOutside, 1, BTSelect, 0), true},
        {&releasedOutside, record(ETUnicodeReleaseOutside, 1, 'a', 0), true},
        {&update, record(ETUpdate, 0, 0, 0), true},
        {&update, record(ETButtonPress, 0, 0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eventMatches(nullptr, c.pattern, &c.record), c.matches)
            << c.pattern->getClassDescriptor()->getShortName() << " type " << c.record.type;
    // Without a pattern nothing matches, even for a record that matched in the table.
    EXPECT_FALSE(eventMatches(nullptr, nullptr, &cases[0].record));
    // The extended event's descriptor names TypeEvent as its base.
    EXPECT_EQ(ExtendedButtonEvent::classDescriptor()->getBaseClass(), TypeEvent::classDescriptor());
}

TEST(LumoEventPatterns, ButtonEventStreamsItsOwnTypeInTypeEventsPlace)
{
    ExtendedButtonEvent pattern;
    pattern.inputIndex = 3;
    pattern.eventType = ETButtonRelease;
    pattern.buttonType = BTBack;
    pattern.repeatCount = 4;
    std::string bytes = written([&](OStream& out) { EXPECT_TRUE(pattern.write(nullptr, &out)); });
    // One byte and three 32-bit values, with the subclass's repeat count of 4 last. The order is
    // the stream format, so moving a field in write changes these bytes.
    EXPECT_EQ(bytes, Bytes().u8(3).u32(2).u32(3).u32(4).data);
}

class LumoPointers : public SystemFixture {};

TEST_F(LumoPointers, DynamicIndexPointerNumbersDevicesInPressOrder)
{
    Object* made = nullptr;
    ASSERT_TRUE(createObject(&system, &made, DynamicIndexPointer::classDescriptor()));
    // The old pointer is released through a local copy. The System's slot still holds the released
    // address until the assignment below replaces it, so nothing may use the slot in between.
    Object* old = *system.getPointer();
    release(&system, &old);
    auto* pointer = static_cast<DynamicIndexPointer*>(made);
    *system.getPointer() = pointer;
    PlayerInputIndexData players;

    LockPointerAction lock;
    EXPECT_FALSE(lock.execute(&system, nullptr, nullptr, nullptr)) << "an action list goes on";
    // While locked, devices are numbered by their first press: device 3 becomes number 1 and
    // device 1 number 2. The second press of device 3 changes nothing. indexOrder is indexed by
    // device minus one.
    system.buttonPress(BTSelect, 3, 1);
    system.buttonPress(BTSelect, 1, 1);
    system.buttonPress(BTSelect, 3, 1);
    EXPECT_EQ(pointer->indexOrder[2], 1);
    EXPECT_EQ(pointer->indexOrder[0], 2);
    EXPECT_EQ(pointer->assignedCount, 2);
    EXPECT_EQ(players.getCount(&system), 4);
    // The data object gives the inverse of indexOrder: entry 0 holds the zero-based slot of number
    // 1, entry 1 that of number 2.
    EXPECT_EQ(players.getFloatAt(&system, 0), 2.0f) << "slot of device 3";
    EXPECT_EQ(players.getFloatAt(&system, 1), 0.0f);

    // The argument is a zero-based slot, so 2 means device 3. The numbers close up behind it:
    // device 1 moves from 2 to 1.
    pointer->releaseDevice(2);
    EXPECT_EQ(pointer->indexOrder[0], 1);
    EXPECT_EQ(pointer->assignedCount, 1);

    // Unlocked: the pressing device is number 1, the others none; index 0
    // is queued as 1.
    UnlockPointerAction unlock;
    EXPECT_FALSE(unlock.execute(&system, nullptr, nullptr, nullptr));
    system.buttonPress(BTSelect, 2, 1);
    EXPECT_EQ(pointer->indexOrder[1], 1);
    EXPECT_EQ(pointer->indexOrder[0], DynamicIndexPointer::c_noOrder);
    std::vector<std::string> journal;
    struct IndexNode : ProbeNode {
        using ProbeNode::ProbeNode;
        bool onButtonPress(System*, Rect*, NodeState*, int, int inputIndex, int) override
        {
            inputs.push_back(inputIndex);
            return false;
        }
        std::vector<int> inputs;
    };
    auto* indexes = new IndexNode("Indexes", &journal);
    ASSERT_NE(system.registerObject(indexes, nullptr), nullptr);
    *system.getStartNode() = indexes;
    ASSERT_TRUE(system.update(0));
    // The presses made earlier in the test were still queued and reached this node in the update
    // above. They are dropped so that only the next two presses count.
    indexes->inputs.clear();
    system.buttonPress(BTSelect, 0, 1);
    system.buttonPress(BTSelect, 4, 1);
    ASSERT_TRUE(system.update(0));
    EXPECT_EQ(indexes->inputs, (std::vector<int>{1, 1}));
}

TEST_F(LumoPointers, CursorIsDrawnAtThePointer)
{
    // Draws one picture into the area it is given, so the recorded rectangle shows where the
    // System placed the cursor.
    struct PictureNode : Node {
        bool draw(System* s, NodeState*, Rect* area, Rect* clip, EffectLink* link) override
        {
            Quad quad(*area, clip);
            return drawThroughEffects(link, s, s->getPicture("Cursor"), &quad);
        }
    };
    Node* cursor = new PictureNode();
    // Plain construction does not count an instance, but releasing an object lowers its class's
    // count. A node made with new is therefore counted by hand.
    cursor->getClassDescriptor()->instanceCreated();
    (*system.getPointer())->setCursor(&system, cursor);
    system.pointerMove(30, -20);
    ASSERT_TRUE(system.update(0));
    ASSERT_TRUE(system.draw());
    ASSERT_EQ(system.draws.size(), 1u);
    EXPECT_EQ(system.draws[0].picture, "Cursor");
    EXPECT_EQ(system.draws[0].rect.x, 30);
    EXPECT_EQ(system.draws[0].rect.y, -20);
    EXPECT_EQ(system.draws[0].rect.w, 20);
    // After the update the stored previous position is already the current one, so a later move is
    // measured from here.
    EXPECT_EQ(system.getPreviousPointerPosition()[0], 30);
}

} // namespace lumotest
