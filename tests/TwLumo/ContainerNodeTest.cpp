// The nodes that shape the walk of a chain: transforms, translations,
// windows, cull, clip, zoom, disable, split, scale, focus, sticky and list
// nodes.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "LumoTestSupport.h"
#include "TwLumo/BasicNodes.h"
#include "TwLumo/ClipNode.h"
#include "TwLumo/DrawEffects.h"
#include "TwLumo/EffectNode.h"
#include "TwLumo/FocusNode.h"
#include "TwLumo/NodeListNode.h"
#include "TwLumo/NumberData.h"
#include "TwLumo/TransformNode.h"

namespace lumotest {

// Gives the tests a draw walk whose result is a list of rectangles, and a journal for the probes.
// Many nodes here are locals linked by plain pointers, so the tests undo the links before these go
// out of scope.
class LumoContainers : public SystemFixture {
protected:
    // Draws the node's chain in the rectangle and answers the rectangles drawn.
    std::vector<Rect> drawn(Node& node, Rect area, NodeState* state = nullptr)
    {
        // Cleared first, so that the record holds this walk alone. It stays filled afterwards, and
        // tests read colours and unclipped rectangles from it.
        system.draws.clear();
        // A fresh link for each walk, so no effect of an earlier draw carries over.
        EffectLink root;
        node.drawChain(&system, state != nullptr ? state : system.getRootState(), &area, nullptr, &root);
        std::vector<Rect> rects;
        // A clipped draw counts with its clip rectangle, so the tests see the visible part; the
        // full rectangle remains in system.draws.
        for (const auto& d : system.draws)
            rects.push_back(d.clipped ? d.clip : d.rect);
        return rects;
    }
    // Probes add lines of the form "Name:Event", in order of arrival.
    std::vector<std::string> journal;
};

TEST_F(LumoContainers, TransformPlacesItsSubtree)
{
    // The position is relative to the parent: 50 + 10 = 60 and 50 + 5 = 55. The size is the
    // transform's own and replaces the 7 by 7 of the parent, while the depth 3 is passed down.
    TransformNode transform;
    transform.x = 10;
    transform.y = 5;
    transform.width = 100;
    transform.height = 40;
    PictureNode picture;
    transform.transformedNode = &picture;
    auto rects = drawn(transform, Rect(50, 50, 7, 7, 3));
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].x, 60);
    EXPECT_EQ(rects[0].y, 55);
    EXPECT_EQ(rects[0].w, 100) << "whatever the parent's size";
    EXPECT_EQ(rects[0].h, 40);
    EXPECT_EQ(rects[0].z, 3);

    // A pointer on the right or bottom edge counts as inside.
    Rect area(0, 0, 800, 600);
    // The right edge is at 10 + 100 = 110 and the bottom edge at 5 + 40 = 45, so the first
    // position lies on both edges and the second is one unit outside.
    for (float px : {110.0f, 111.0f}) {
        system.pointerMove(px, 45);
        // The state is refreshed by an update, so one has to follow each pointer move before the
        // state is asked.
        transform.updateChain(&system, system.getRootState(), &area, 0.1f);
        EXPECT_EQ(transform.ownState().isPointerInside(), px == 110.0f) << px;
    }
    // The picture was declared last and is destroyed first; without this the transform would be
    // left pointing at it.
    transform.transformedNode = nullptr;
}

TEST_F(LumoContainers, DragWindowFollowsThePointer)
{
    auto* window = made<DragWindowNode>(&system);
    window->x = 300;
    window->y = 200;
    // Window and pointer count from different origins: a window x of 300 is a pointer x of -100,
    // and a window y of 200 is a pointer y of -100. Drags depend on differences, so the offset
    // drops out there.
    window->width = window->height = 300; // (-100, -100) to (200, 200) on the screen
    *system.getStartNode() = window;
    // The pointer is placed inside the window, and an update follows, before the button goes down.
    // That way the Cancel press fails to drag because of the button and not because of the place.
    system.pointerMove(-50, -50);
    ASSERT_TRUE(system.update(0.1f));
    system.buttonPress(BTCancel, 1, 1);
    ASSERT_TRUE(system.update(0.1f));
    EXPECT_FALSE(window->isDragging()) << "only Select drags";
    system.pointerMove(100, 100);
    ASSERT_TRUE(system.update(0.1f));
    system.buttonPress(BTSelect, 1, 1);
    ASSERT_TRUE(system.update(0.1f));
    ASSERT_TRUE(window->isDragging());
    // From (100, 100) the pointer moves by +30 and -10, and the window by the same: 300 + 30 = 330
    // and 200 - 10 = 190.
    system.pointerMove(130, 90);
    ASSERT_TRUE(system.update(0.1f));
    EXPECT_EQ(window->x, 330);
    EXPECT_EQ(window->y, 190);
    // Out of it, a pointer move still drags.
    system.pointerMove(500, 500);
    // The event goes straight to the window, without an update in between. The pointer has moved
    // 500 - 130 = 370 further in x, and 330 + 370 = 700.
    window->handleEvent(&system, system.getAreaRect(), system.getRootState(), [] {
        // Static, because the pointer handed to handleEvent() must stay valid after the lambda has
        // returned.
        static EventRecord out;
        out.type = ETPointerMoveOut;
        return &out;
    }());
    EXPECT_EQ(window->x, 700);
    system.buttonRelease(BTSelect, 1);
    // No update follows the release, so the handler is called directly. It gets neither rectangle
    // nor state and must end the drag without them.
    window->onButtonRelease(&system, nullptr, nullptr, BTSelect, 1);
    EXPECT_FALSE(window->isDragging());
}

TEST_F(LumoContainers, CullFadesItsChain)
{
    FloatData shown("Shown", 1);
    CullNode cull;
    cull.data = &shown;
    cull.outTime = 0.5f;
    // The chain is cull, probe, fade, picture: the probe shows which calls get past the cull node,
    // and the fade turns the transition level into an alpha that the draw record can show.
    auto* fade = made<TransitionalEffectNode>(&system);
    fade->effect = made<AlphaFadeEffect>(&system);
    auto* probe = new ProbeNode("Probe", &journal);
    system.registerObject(probe, nullptr);
    fade->setLink(0, made<PictureNode>(&system));
    probe->link(fade);
    cull.setLink(0, probe);
    Rect area(0, 0, 10, 10);
    EXPECT_TRUE(drawn(cull, area).empty()) << "nothing before the first update";
    // NaN fails every ordered comparison, and arithmetic on it gives NaN again, so a level
    // computed from it would never settle.
    cull.inTime = std::numeric_limits<float>::quiet_NaN();
    cull.updateChain(&system, system.getRootState(), &area, 0.01f);
    EXPECT_EQ(cull.visibility(), 1) << "an in time of NaN counts as 0: visible at once";

    shown.value = 0;
    // 0.25 s of an out time of 0.5 s takes away half: 1 - 0.25 / 0.5 = 0.5. While the level is
    // above 0 the chain is still drawn.
    cull.updateChain(&system, system.getRootState(), &area, 0.25f);
    EXPECT_EQ(cull.visibility(), 0.5f);
    drawn(cull, area);
    ASSERT_EQ(system.draws.size(), 1u);
    EXPECT_FLOAT_EQ(system.draws[0].color.a, 0.5f) << "what follows the transition level fades";
    cull.updateChain(&system, system.getRootState(), &area, 0.25f);
    EXPECT_EQ(cull.visibility(), 0) << "gone after 0.5 s";
    // Emptied once the level is 0, so that whatever the journal holds below came through the
    // culled node by a draw, an update or a broadcast.
    journal.clear();
    EXPECT_TRUE(drawn(cull, area).empty());
    // The update answers true although the chain is culled, so the walk that led here is not
    // stopped by it.
    EXPECT_TRUE(cull.updateChain(&system, system.getRootState(), &area, 0.25f));
    Broadcaster sender(EventRecord{ETPreShow, 0, 0, 0, 0});
    cull.sendToLinks(&system, system.getRootState(), &area, &sender);
    EXPECT_TRUE(journal.empty()) << "a culled chain receives nothing";
    // The probe's link is cut before the fade is released, so it does not keep a pointer to it.
    probe->link(nullptr);
    Object* owned = fade;
    release(&system, &owned);
}

TEST_F(LumoContainers, ClipZoomAndScaleChangeTheChainsRectangle)
{
    // The clip node limits what is visible but leaves the layout alone: the transform inside still
    // places its picture 300 wide, and the 100 travels beside it as the clip rectangle.
    ClipNode clip;
    TransformNode wide;
    wide.width = 300;
    PictureNode picture;
    wide.transformedNode = &picture;
    clip.setLink(0, &wide);
    auto rects = drawn(clip, Rect(0, 0, 100, 20));
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].w, 100) << "a 300 wide picture clipped to the clip node's 100";
    EXPECT_EQ(system.draws[0].rect.w, 300);

    FloatData five("Z", 5);
    // The value is added to the depth, 1 + 5 = 6; without one the depth stays 1.
    ZoomNode zoom;
    zoom.z = &five;
    zoom.setLink(0, &picture);
    EXPECT_EQ(drawn(zoom, Rect(0, 0, 10, 10, 1))[0].z, 6);
    zoom.z = nullptr;
    EXPECT_EQ(drawn(zoom, Rect(0, 0, 10, 10, 1))[0].z, 1);

    FloatData half("W", 0.5f);
    ScaleNode scale;
    // The height scale is left unset and counts as 1, so 100 becomes 50 while 40 remains.
    scale.widthScale = &half;
    scale.setLink(0, &picture);
    Rect scaled = drawn(scale, Rect(4, 4, 100, 40, 2))[0];
    EXPECT_EQ(scaled.w, 50);
    EXPECT_EQ(scaled.h, 40);
    EXPECT_EQ(scaled.z, 0) << "the depth is not passed on";
    // One picture serves all these chains, so each link to it is removed before it is destroyed.
    for (Node* n : {static_cast<Node*>(&clip), static_cast<Node*>(&zoom), static_cast<Node*>(&scale)})
        n->setLink(0, nullptr);
    wide.transformedNode = nullptr;
}

TEST_F(LumoContainers, DisableNodeDisablesItsChainOnce)
{
    FloatData enabled("E", 1);
    DisableNode disable;
    disable.disableData = &enabled;
    ProbeNode after("After", &journal);
    disable.setLink(0, &after);
    Rect area(0, 0, 10, 10);
    // Counts the lines of one event from the probe, ignoring other entries such as those of
    // updates.
    auto count = [&](const std::string& event) {
        int n = 0;
        for (const std::string& e : journal)
            n += e == "After:" + event ? 1 : 0;
        return n;
    };
    disable.updateChain(&system, system.getRootState(), &area, 0.1f);
    enabled.value = 0;
    // Three updates with the value at 0 must yield one event: it marks the change from enabled to
    // disabled and not the state itself.
    for (int i = 0; i < 3; ++i)
        disable.updateChain(&system, system.getRootState(), &area, 0.1f);
    EXPECT_EQ(count("Disable"), 1);
    EXPECT_FALSE(disable.getChildState()->isEnabled());
    // A value of 2 enables just as 1 does, so the node does not ask for exactly 1.
    enabled.value = 2;
    disable.updateChain(&system, system.getRootState(), &area, 0.1f);
    EXPECT_EQ(count("Enable"), 1);
    disable.setLink(0, nullptr);
}

TEST_F(LumoContainers, SplitNodeDrawsBothButStopsUpdatesWhereTheSplitStops)
{
    // An update that answers false ends the walk at this node. Drawing is not overridden, so a
    // draw passes through to the picture behind it.
    struct Stopper : Node {
        bool update(System*, NodeState*, Rect*, float) override { return false; }
    } stopper;
    PictureNode one, two;
    stopper.setLink(0, &one);
    SplitNode split;
    split.splitNode = &stopper;
    ProbeNode after("After", &journal);
    after.link(&two);
    split.setLink(0, &after);
    // One picture is reached over the split link and the stopper, the other over the ordinary link
    // and the probe.
    EXPECT_EQ(drawn(split, Rect(0, 0, 10, 10)).size(), 2u);
    // The false of the split branch becomes the answer of the split node, which tells the caller
    // to stop as well.
    EXPECT_FALSE(split.updateChain(&system, system.getRootState(), system.getAreaRect(), 0.1f));
    stopper.setLink(0, nullptr);
    after.link(nullptr);
    split.splitNode = nullptr;
    split.setLink(0, nullptr);
}

TEST_F(LumoContainers, NodeListLaysOutRowsAndMovesItsSelection)
{
    NodeListNode list;
    FloatData index("Index", -1);
    list.index = &index;
    list.itemHeight = 20;
    std::vector<ProbeNode*> items;
    for (const char* name : {"One", "Two", "Three"}) {
        items.push_back(new ProbeNode(name, &journal));
        system.registerObject(items.back(), nullptr);
        auto* picture = made<PictureNode>(&system);
        items.back()->link(picture);
        list.list.append(&system, items.back());
    }
    // Presses move the selection from the current entry, so one has to be set before the first
    // press.
    list.list.setCurrent(list.list.firstElement());
    // Rows have the item height, not the parent's 5, and follow each other downwards: y is 100,
    // 120 and 140. The parent's depth 7 does not reach them.
    auto rects = drawn(list, Rect(10, 100, 50, 5, 7));
    ASSERT_EQ(rects.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rects[i].x, 10);
        EXPECT_EQ(rects[i].y, 100 + 20 * i);
        EXPECT_EQ(rects[i].h, 20);
        EXPECT_EQ(rects[i].z, 0);
    }
    Rect area(0, 0, 50, 60);
    // Two presses lead from the first entry to the third, and the last one has nowhere to go.
    for (int i = 0; i < 3; ++i)
        list.onButtonPress(&system, &area, system.getRootState(), BTDownwards, 1, 1);
    EXPECT_EQ(index.value, 2) << "Down on the last entry stays but writes its position";
    EXPECT_EQ(list.list.current(), list.list.lastElement());
    // The Select press goes to the current entry, and the list passes on that entry's answer.
    items[2]->consumes = {ETButtonPress};
    EXPECT_TRUE(list.onButtonPress(&system, &area, system.getRootState(), BTSelect, 1, 1));
    EXPECT_EQ(journal.back(), "Three:ButtonPress");
    // The picture is fetched before the link is cut, since the link is the one way to it from
    // here. The entries leave the list after that.
    for (ProbeNode* item : items) {
        Object* picture = item->getNext();
        item->link(nullptr);
        release(&system, &picture);
    }
    while (list.list.firstElement() != nullptr)
        list.list.remove(&system, list.list.firstElement());
}

TEST_F(LumoContainers, LoopsAndSharedLinksEnd)
{
    // A damaged file: a transform that holds itself, walked by draws,
    // updates and events; then split nodes whose two links share the next
    // level, 40 levels deep (2^40 paths).
    TransformNode loop;
    loop.width = loop.height = 1000;
    loop.transformedNode = &loop;
    Rect area(0, 0, 800, 600);
    drawn(loop, area);
    loop.updateChain(&system, system.getRootState(), &area, 0.1f);
    Broadcaster sender(EventRecord{ETPreShow, 0, 0, 0, 0});
    // A broadcast starts from the address of a node pointer, here the one that closes the loop. It
    // is the third kind of walk to hit the depth limit, yet the warning is not repeated.
    sender.deliver(&system, &loop.transformedNode, &area, system.getRootState());
    EXPECT_EQ(system.loggedCount("Node chain deeper than 256"), 1) << "one warning";
    loop.transformedNode = nullptr;

    // Created at full size, so the nodes do not move in memory and the pointers between them stay
    // valid.
    std::vector<SplitNode> levels(40);
    PictureNode leaf;
    // Both links of a level lead to the same next node, so the number of paths doubles each time.
    // Forty levels stay below the depth limit of 256; what ends this walk is a bound on its total
    // steps.
    for (size_t i = 0; i < levels.size(); ++i) {
        Node* below = i + 1 < levels.size() ? static_cast<Node*>(&levels[i + 1]) : &leaf;
        levels[i].splitNode = below;
        levels[i].setLink(0, below);
    }
    drawn(levels[0], area);
    EXPECT_LE(system.draws.size(), static_cast<size_t>(c_maxChainSteps));
    // There is no result to compare: the check is that the call returns.
    levels[0].updateChain(&system, system.getRootState(), &area, 0.1f);
    for (SplitNode& level : levels) {
        level.splitNode = nullptr;
        level.setLink(0, nullptr);
    }
}

TEST_F(LumoContainers, FocusAndStickyBendTheFocusRule)
{
    // A focus node with only "Focus X" moves x for its chain and keeps y.
    struct Where : Node {
        bool update(System* s, NodeState*, Rect*, float) override
        {
            seen[0] = s->getPointerPosition()[0];
            seen[1] = s->getPointerPosition()[1];
            return true;
        }
        float seen[2] = {0, 0};
    } where;
    FloatData focusX("FX", 77);
    FocusNode focus;
    focus.focusX = &focusX;
    focus.setLink(0, &where);
    system.pointerMove(5, 6);
    focus.updateChain(&system, system.getRootState(), system.getAreaRect(), 0);
    EXPECT_EQ(where.seen[0], 77);
    EXPECT_EQ(where.seen[1], 6);
    EXPECT_EQ(system.getPointerPosition()[0], 5) << "and puts it back";
    focus.setLink(0, nullptr);

    // Variable and value are equal, which is what makes the node sticky. Its level is then
    // c_stickyLevel even below a parent state that was never given a target.
    FloatData variable("V", 2), value("D", 2);
    StickyNode sticky;
    sticky.variable = &variable;
    sticky.value = &value;
    ProbeNode after("After", &journal);
    sticky.setLink(0, &after);
    NodeState outside;
    sticky.updateChain(&system, &outside, system.getAreaRect(), 0.1f);
    EXPECT_EQ(sticky.ownState().targetLevel(), StickyNode::c_stickyLevel);
    NodeState inside;
    // The parent state now has target level 2. The chain learns of the pointer from it, but an
    // equal pair keeps the sticky level.
    inside.setTarget(2, true);
    sticky.updateChain(&system, &inside, system.getAreaRect(), 0.1f);
    EXPECT_EQ(journal.back(), "After:PointerIn") << "pointer events still arrive";
    EXPECT_EQ(sticky.ownState().targetLevel(), StickyNode::c_stickyLevel) << "but change no level";
    // 2 against 3 is no longer equal, so the node takes over level 2 from the parent state.
    value.value = 3;
    sticky.updateChain(&system, &inside, system.getAreaRect(), 0.1f);
    EXPECT_EQ(sticky.ownState().targetLevel(), 2) << "differing: an ordinary state";
    sticky.setLink(0, nullptr);
}

} // namespace lumotest
