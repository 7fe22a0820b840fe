// Paths and screen stacks: switching screens with timed transitions, the
// hide and show events in their order, the history, the path actions and
// what the transition words do to effects below.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "LumoTestSupport.h"
#include "TwLumo/BasicNodes.h"
#include "TwLumo/DrawEffects.h"
#include "TwLumo/EffectNode.h"
#include "TwLumo/PathNode.h"
#include "TwLumo/TransformNode.h"

namespace lumotest {

// Screens X, A and B (probes) under a path (a stack path) that is the
// System's start node and shows X.
class LumoPaths : public SystemFixture {
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        for (const char* name : {"X", "A", "B"}) {
            screens.push_back(new ProbeNode(name, &journal));
            ASSERT_NE(system.registerObject(screens.back(), nullptr), nullptr);
        }
        path = new StackPathNode();
        path->setName("Path");
        ASSERT_NE(system.registerObject(path, nullptr), nullptr);
        path->setLink(0, screens[0]);
        // Settled as a loaded path is: X shows without a transition.
        path->onPostHide(&system, system.getAreaRect(), system.getRootState());
        *system.getStartNode() = path;
    }
    // The hide and show events of the journal since the last call.
    std::vector<std::string> transitions()
    {
        std::vector<std::string> seen;
        for (const std::string& entry : journal)
            for (const char* type : {"PreWaitHide", "PreHide", "PostHide", "PreWaitShow", "PreShow", "PostShow"})
                if (entry.substr(entry.find(':') + 1) == type)
                    seen.push_back(entry);
        journal.clear();
        return seen;
    }
    ProbeNode* X() { return screens[0]; }
    ProbeNode* A() { return screens[1]; }
    ProbeNode* B() { return screens[2]; }

    std::vector<std::string> journal;
    std::vector<ProbeNode*> screens;
    StackPathNode* path = nullptr;
};

using Events = std::vector<std::string>;

TEST_F(LumoPaths, AllTimesZeroSwitchInOneUpdate)
{
    ASSERT_TRUE(path->setPath(A(), 0, 0, 0, 0, false));
    EXPECT_EQ(path->getShown(), X()) << "the switch starts on the next update";
    ASSERT_TRUE(system.update(0.1f));
    EXPECT_EQ(transitions(), (Events{"X:PreWaitHide", "X:PreHide", "X:PostHide", "A:PreWaitShow", "A:PreShow",
                                     "A:PostShow"}));
    EXPECT_EQ(path->getShown(), A());
    EXPECT_EQ(path->getOut(), nullptr) << "the out screen is gone after that update";
}

TEST_F(LumoPaths, SettingTheCurrentTargetChangesNothing)
{
    ASSERT_TRUE(path->setPath(A(), 1, 1, 0, 0, false));
    ASSERT_TRUE(path->setPath(A(), 0, 0, 0, 0, false)); // the times stay those of the first call
    ASSERT_TRUE(system.update(0.25f));
    EXPECT_EQ(path->getOut(), X()) << "a one second fade is still running";
    ASSERT_TRUE(path->setPath(A(), 0, 0, 0, 0, false));
    ASSERT_TRUE(system.update(0.25f));
    EXPECT_EQ(path->getOut(), X());
}

TEST_F(LumoPaths, WaitThenFadeOutAtFrameTimes)
{
    ASSERT_TRUE(path->setPath(A(), 0, 1.0f, 0, 0.5f, false));
    std::vector<std::string> seen;
    for (int update = 1; update <= 7; ++update) {
        ASSERT_TRUE(system.update(0.25f));
        for (const std::string& event : transitions())
            if (event[0] == 'X')
                seen.push_back(std::to_string(update) + event);
    }
    EXPECT_EQ(seen, (Events{"1X:PreWaitHide", "2X:PreHide", "6X:PostHide"}));
}

TEST_F(LumoPaths, ASecondSwitchFinishesTheFirstAtOnce)
{
    ASSERT_TRUE(path->setPath(A(), 1, 1, 0, 1, false));
    ASSERT_TRUE(system.update(0.25f));
    EXPECT_EQ(transitions(), (Events{"X:PreWaitHide", "A:PreWaitShow", "A:PreShow"}));
    ASSERT_TRUE(path->setPath(B(), 0, 0, 0, 0, false));
    ASSERT_TRUE(system.update(0.25f));
    EXPECT_EQ(transitions(), (Events{"X:PreHide", "X:PostHide", "A:PostShow", "A:PreWaitHide", "A:PreHide",
                                     "A:PostHide", "B:PreWaitShow", "B:PreShow", "B:PostShow"}));
    EXPECT_EQ(system.loggedCount("onPreHide cleanup\r\n"), 1);
}

TEST_F(LumoPaths, TransitionTimes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float time;
        float rate;
    } cases[] = {{0, 0}, {0.5f, 2}, {-0.5f, 2}, {nan, 0}, {inf, 0}, {-4, 0.25f}};
    for (const Case& c : cases)
        EXPECT_EQ(transitionRate(c.time), c.rate) << c.time;
    // A NaN fade counts as none: the switch completes in one update.
    ASSERT_TRUE(path->setPath(A(), nan, nan, nan, nan, false));
    ASSERT_TRUE(system.update(0.25f));
    EXPECT_EQ(path->getOut(), nullptr);
    EXPECT_EQ(transitions().size(), 6u);
}

TEST_F(LumoPaths, PushAndPopWalkTheHistory)
{
    auto push = [&](Node* to) {
        path->pushPath(&system, to, 0, 0, 0, 0, false);
        ASSERT_TRUE(system.update(0.1f));
    };
    push(A());
    push(B());
    ASSERT_TRUE(path->popPath(0, 0, 0, 0, false, 1));
    EXPECT_EQ(path->getTarget(), A());
    ASSERT_TRUE(system.update(0.1f));
    EXPECT_EQ(path->getShown(), A());

    push(B());
    ASSERT_TRUE(path->popPath(0, 0, 0, 0, false, 5)) << "a count beyond the history pops all of it";
    EXPECT_EQ(path->getTarget(), X());
    EXPECT_EQ(path->historySize(), 0);
    EXPECT_FALSE(path->popPath(0, 0, 0, 0, false, 1)) << "an empty history";
    EXPECT_EQ(path->getTarget(), X());

    // Three pushes of A from X: the second pushes A itself, the third nothing.
    ASSERT_TRUE(system.update(0.1f));
    for (int i = 0; i < 3; ++i)
        push(A());
    ASSERT_EQ(path->historySize(), 2);
    EXPECT_EQ(path->historyAt(0), A());
    EXPECT_EQ(path->historyAt(1), X());
    path->popPath(0, 0, 0, 0, false, 1);
    EXPECT_EQ(path->getTarget(), A()) << "A stays shown";
    path->popPath(0, 0, 0, 0, false, 1);
    EXPECT_EQ(path->getTarget(), X());

    // setPath on a stack empties the history, also towards the current target.
    push(A());
    ASSERT_EQ(path->historySize(), 1);
    path->setPath(A(), 0, 0, 0, 0, false);
    EXPECT_EQ(path->historySize(), 0);
}

TEST_F(LumoPaths, TheActionsDriveThePaths)
{
    SetPathAction set;
    set.pathNode = path;
    set.destination = A();
    set.inTime = set.outTime = 0;
    EventRecord none;
    EXPECT_FALSE(set.execute(&system, system.getAreaRect(), system.getRootState(), &none));
    EXPECT_EQ(path->getTarget(), A());

    PushPathAction push;
    push.pathNode = path;
    push.destination = B();
    push.execute(&system, system.getAreaRect(), system.getRootState(), &none);
    EXPECT_EQ(path->getTarget(), B());
    EXPECT_EQ(path->historyAt(0), A());
    PopPathAction pop;
    pop.pathNode = path;
    pop.execute(&system, system.getAreaRect(), system.getRootState(), &none);
    EXPECT_EQ(path->getTarget(), A());

    // References of the wrong class act as none.
    PathNode plain;
    push.pathNode = &plain;
    push.execute(&system, system.getAreaRect(), system.getRootState(), &none);
    EXPECT_EQ(plain.getTarget(), nullptr) << "a push needs a stack path";
    Node notAScreen;
    set.destination = &notAScreen;
    set.execute(&system, system.getAreaRect(), system.getRootState(), &none);
    EXPECT_EQ(path->getTarget(), nullptr) << "a destination that is no NameNode is none";
    set.pathNode = A();
    set.destination = B();
    set.execute(&system, system.getAreaRect(), system.getRootState(), &none);
    EXPECT_EQ(path->getTarget(), nullptr) << "a path node that is no PathNode does nothing";
}

TEST_F(LumoPaths, OnlyNamedScreensOrTheFirstAreShown)
{
    // An unnamed screen belongs to whatever holds it: a path showing it
    // would outlive it (or release it twice).
    NameNode unnamed;
    ASSERT_TRUE(path->setPath(&unnamed, 0, 0, 0, 0, false));
    EXPECT_EQ(path->getTarget(), nullptr);
    ASSERT_TRUE(path->setPath(A(), 0, 0, 0, 0, false));
    ASSERT_TRUE(system.update(0.1f));
    path->setPath(X(), 0, 0, 0, 0, false);
    EXPECT_EQ(path->getTarget(), X());
}

TEST_F(LumoPaths, AHiddenScreenComesBackNormal)
{
    // X holds a transform under the pointer: its own state is focused.
    auto* inner = made<TransformNode>(&system);
    inner->transformedNode = made<Node>(&system); // the walks reach a transform's own state through its child
    inner->width = inner->height = 1000;
    inner->x = inner->y = -500;
    X()->link(inner);
    ASSERT_TRUE(system.update(0.5f));
    ASSERT_EQ(inner->ownState().targetLevel(), 2);
    ASSERT_TRUE(inner->ownState().isPointerInside());
    path->setPath(A(), 0, 0, 0, 0, false);
    ASSERT_TRUE(system.update(0.1f));
    EXPECT_EQ(inner->ownState().targetLevel(), 1);
    EXPECT_FALSE(inner->ownState().isPointerInside());
    EXPECT_EQ(inner->ownState().currentLevel(), 1);
    X()->link(nullptr);
    Object* owned = inner;
    release(&system, &owned);
}

TEST_F(LumoPaths, TransitionWordsReachTheEffectsBelow)
{
    // Each screen: a transitional node fading a picture; X's only when showing.
    auto* fadeIn = made<TransitionalEffectNode>(&system);
    fadeIn->effect = made<AlphaFadeEffect>(&system);
    fadeIn->setLink(0, made<PictureNode>(&system));
    A()->link(fadeIn);
    auto* showOnly = made<TransitionalShowEffectNode>(&system);
    showOnly->effect = made<AlphaFadeEffect>(&system);
    showOnly->setLink(0, made<PictureNode>(&system));
    X()->link(showOnly);

    path->setPath(A(), 1.0f, 1.0f, 0, 0, true);
    ASSERT_TRUE(system.update(0.25f)); // both at 0.25 of their fades
    system.draws.clear();
    system.draw();
    ASSERT_EQ(system.draws.size(), 2u);
    EXPECT_FLOAT_EQ(system.draws[0].color.a, 1.0f) << "X fades out: a show-only node does not apply";
    EXPECT_FLOAT_EQ(system.draws[1].color.a, 0.25f) << "A fades in at a quarter";

    // Hidden itself, the path completes at once: A without a fade (X keeps
    // its place as the out screen until the next switch).
    path->onPostHide(&system, system.getAreaRect(), system.getRootState());
    EXPECT_EQ(path->getShown(), A());
    system.draws.clear();
    system.draw();
    ASSERT_EQ(system.draws.size(), 2u);
    EXPECT_FLOAT_EQ(system.draws[1].color.a, 1.0f);

    for (Node* screen : {static_cast<Node*>(X()), static_cast<Node*>(A())}) {
        Object* chain = screen->getNext();
        static_cast<ProbeNode*>(screen)->link(nullptr);
        release(&system, &chain);
    }
}

} // namespace lumotest
