// Effect nodes (when their effect applies and at which weight) and the
// drawing effects: colours, fades, rotation, clips, blending, splits and
// hiding disabled nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LumoTestSupport.h"
#include "TwLumo/BasicNodes.h"
#include "TwLumo/DrawEffects.h"
#include "TwLumo/EffectNode.h"
#include "TwLumo/NumberData.h"

namespace lumotest {

// Writes the weight of the link it is drawn with, and a label, then passes on.
class ProbeEffect : public Effect {
public:
    // Without a journal the probe records weights only, so the label matters just for tests that
    // compare the order of several probes.
    explicit ProbeEffect(std::vector<std::string>* journal = nullptr, std::string label = "")
        : m_journal(journal), m_label(std::move(label))
    {
    }
    bool drawPicture(System* system, MenuTexture* picture, Quad* quad, EffectLink* link) override
    {
        // The weight is noted before the call goes on, so a journal lists effects in the order the
        // draw reaches them, from the drawn link towards the root.
        weights.push_back(link->weight);
        if (m_journal != nullptr)
            m_journal->push_back(m_label);
        return Effect::drawPicture(system, picture, quad, link);
    }
    // A test sets answer to false to act out an effect whose update fails.
    bool update(System*, float) override { return answer; }
    // Grows by one entry for each picture drawn through the probe and is not cleared here, so its
    // size also tells how often the effect was applied.
    std::vector<float> weights;
    bool answer = true;

private:
    // Not owned. Several probes may share one journal, which must outlive them all.
    std::vector<std::string>* m_journal;
    std::string m_label;
};

class LumoDrawEffects : public SystemFixture {
protected:
    // The picture's quad after passing the effect on a link of that weight.
    Quad through(Effect& effect, float weight = 1.0f, Rect* clip = nullptr)
    {
        // The root carries no effect and ends the chain; the derived link carries the effect under
        // test. The weight is set after deriving, so it is the caller's value whatever the link
        // started with.
        EffectLink root;
        EffectLink link = EffectLink::derived(&root, &effect);
        link.weight = weight;
        // The colour is neither 0 nor 1 and alpha differs from the rest, so a replaced colour and
        // a multiplied one give different results: times 0.5 the red becomes 0.25 and the alpha
        // 0.4.
        Quad quad(Rect(0, 0, 10, 10), clip, Color{0.5f, 0.5f, 0.5f, 0.8f});
        EXPECT_TRUE(drawThroughEffects(&link, &system, nullptr, &quad));
        return quad;
    }
};

// Each case builds a node, puts a probe on it and draws its chain once. The probe's weights then
// tell whether the node applied its effect and how strongly, while the recorded draw shows that
// the linked picture was reached.
TEST_F(LumoDrawEffects, EffectNodesApplyByStateAndTransition)
{
    FloatData level("Level", 0.3f);
    struct Case {
        const char* what;
        std::function<EffectNode*()> make;
        float current;      // the state's current level
        bool focus;
        float transition;   // the link's transition level
        float direction;    // and direction
        float weight;       // -1: the effect does not apply
    } cases[] = {
        {"always", [] { return new EffectNode(); }, 1, false, 1, 0, 1},
        {"variable", [&] { auto* n = new VariableEffectNode(); n->effectLevel = &level; return n; }, 1, false, 1, 0, 0.3f},
        {"variable without level", [] { return new VariableEffectNode(); }, 1, false, 1, 0, 1},
        {"transitional, hiding", [] { return new TransitionalEffectNode(); }, 1, false, 0.25f, -1, 0.25f},
        {"transitional, no transition", [] { return new TransitionalEffectNode(); }, 1, false, 1, 1, -1},
        {"old show node", [] { return new ShowEffectNode(); }, 1, false, 0.5f, 1, 0.5f},
        {"show-only while hiding", [] { return new TransitionalShowEffectNode(); }, 1, false, 0.5f, -1, -1},
        {"show-only while showing", [] { return new TransitionalShowEffectNode(); }, 1, false, 0.5f, 1, 0.5f},
        {"hide-only while hiding", [] { return new TransitionalHideEffectNode(); }, 1, false, 0.5f, -1, 0.5f},
        {"hide-only while showing", [] { return new TransitionalHideEffectNode(); }, 1, false, 0.5f, 1, -1},
        {"normal to focus at 1.5", [] { return new NormalToFocusEffectNode(); }, 1.5f, false, 1, 0, 0.5f},
        {"normal to focus at 2", [] { return new NormalToFocusEffectNode(); }, 2, false, 1, 0, -1},
        {"focus to pressed at 2", [] { return new FocusToPressedEffectNode(); }, 2, false, 1, 0, 0},
        {"focus to pressed at 1.5", [] { return new FocusToPressedEffectNode(); }, 1.5f, false, 1, 0, -1},
        {"extended focus to pressed", [] {
             // At 2.5 the level is half way from focus to pressed, so the weight is half way from
             // minValue 0.5 to 1: 0.5 + 0.5 * 0.5 = 0.75.
             auto* n = new ExtendedFocusToPressedEffectNode();
             n->minValue = 0.5f;
             return n;
         }, 2.5f, false, 1, 0, 0.75f},
        {"extended normal to focus falling", [] {
             // minValue may lie above maxValue, which makes the weight fall as the level rises: 1
             // + 0.5 * (0 - 1) = 0.5 at level 1.5.
             auto* n = new ExtendedNormalToFocusEffectNode();
             n->minValue = 1;
             n->maxValue = 0;
             return n;
         }, 1.5f, false, 1, 0, 0.5f},
        {"focus with focus", [] { return new FocusEffectNode(); }, 1, true, 1, 0, 1},
        {"focus without", [] { return new FocusEffectNode(); }, 1, false, 1, 0, -1},
        {"not focus without", [] { return new NotFocusEffectNode(); }, 1, false, 1, 0, 1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<EffectNode> node(c.make());
        ProbeEffect probe;
        node->effect = &probe;
        PictureNode picture;
        node->setLink(0, &picture);
        NodeState state;
        state.current = NodeState::encode(c.current, c.focus);
        EffectLink root;
        root.transitionLevel = c.transition;
        root.transitionDirection = c.direction;
        Rect area(0, 0, 10, 10);
        // All cases share the fixture's system, so earlier draws must go before the count of one
        // below can hold.
        system.draws.clear();
        node->drawChain(&system, &state, &area, nullptr, &root);
        EXPECT_EQ(system.draws.size(), 1u) << c.what << ": the chain is drawn either way";
        // 0 is a real weight, as in "focus to pressed at 2", where the effect does run. Only a
        // negative value stands for an effect that is passed by.
        if (c.weight < 0) {
            EXPECT_TRUE(probe.weights.empty()) << c.what;
        } else {
            ASSERT_EQ(probe.weights.size(), 1u) << c.what;
            EXPECT_FLOAT_EQ(probe.weights[0], c.weight) << c.what;
        }
        EXPECT_EQ(root.effect, nullptr) << c.what << ": the incoming link gets its effect back";
        // The picture is a local declared after the node, so it is destroyed first. Unlinking it
        // keeps the node from pointing at a dead object when its own turn comes.
        node->setLink(0, nullptr);
    }
}

// The first node must hand the probe's false on to its caller. The second has neither effect nor
// link, and that counts as success.
TEST_F(LumoDrawEffects, AnEffectThatFailsItsUpdateStopsTheChain)
{
    ProbeEffect probe;
    probe.answer = false;
    EffectNode node;
    node.effect = &probe;
    ProbeNode after("After", nullptr);
    node.setLink(0, &after);
    EXPECT_FALSE(node.updateChain(&system, system.getRootState(), system.getAreaRect(), 0.1f));
    EffectNode bare;
    EXPECT_TRUE(bare.updateChain(&system, system.getRootState(), system.getAreaRect(), 0.1f));
    node.setLink(0, nullptr);
}

TEST_F(LumoDrawEffects, ColoursFadesAndRotations)
{
    ColorEffect white;
    // The default colour effect replaces rather than multiplies: the quad went in with 0.5 and an
    // alpha of 0.8 and comes out with 1 in both.
    Quad painted = through(white);
    EXPECT_EQ(painted.corners[2].r, 1);
    EXPECT_EQ(painted.corners[2].a, 1);

    MultiplyColorEffect half(0.5f, 1, 1, 0.5f);
    Quad multiplied = through(half);
    EXPECT_FLOAT_EQ(multiplied.corners[0].r, 0.25f);
    EXPECT_FLOAT_EQ(multiplied.corners[0].a, 0.4f);

    AlphaFadeEffect fade;
    // The fade scales the alpha by the weight: 0.8 * 0.25 = 0.2.
    EXPECT_FLOAT_EQ(through(fade, 0.25f).corners[3].a, 0.2f);

    MultiplyVertexColorEffect corner;
    corner.corners[0][1] = corner.corners[0][2] = 0; // top left: red only
    Quad cornered = through(corner);
    EXPECT_FLOAT_EQ(cornered.corners[0].r, 0.5f);
    EXPECT_EQ(cornered.corners[0].g, 0);
    EXPECT_FLOAT_EQ(cornered.corners[1].g, 0.5f) << "the other corners keep their colour";

    FloatData quarter("Q", 1.5707963f);
    RotateEffect rotate;
    rotate.startAngle = &quarter;
    // The turn is about the quad's centre (5, 5). With y pointing down, a positive angle takes an
    // offset (dx, dy) to (dy, -dx) at a quarter turn, so (-5, -5) becomes (-5, 5), which is the
    // point (0, 10).
    Quad turned = through(rotate);
    EXPECT_NEAR(turned.corners[0].x, 0, 1e-4f) << "the top left corner goes where the bottom left was";
    EXPECT_NEAR(turned.corners[0].y, 10, 1e-4f);
    FloatData multiplier("M", 2);
    rotate.angleMultiplyer = &multiplier;
    // With the start angle gone, the angle comes from weight and multiplier alone: 1.5707963 * 2
    // is a half turn, which takes the top left corner to (10, 10).
    rotate.startAngle = nullptr;
    Quad halfTurn = through(rotate, 1.5707963f); // weight x multiplier: a half turn
    EXPECT_NEAR(halfTurn.corners[0].x, 10, 1e-4f);
    EXPECT_NEAR(halfTurn.corners[0].y, 10, 1e-4f);

    RotateAroundCoordinateEffect around;
    around.startAngle = &quarter;
    Quad aboutOrigin = through(around);
    EXPECT_NEAR(aboutOrigin.corners[2].x, 10, 1e-4f) << "(10, 10) about the origin";
    EXPECT_NEAR(aboutOrigin.corners[2].y, -10, 1e-4f);
}

TEST_F(LumoDrawEffects, ClipsBlendsAndSplits)
{
    ClipEffect outer, inner;
    outer.rect = Rect(0, 0, 100, 100);
    inner.rect = Rect(5, 5, 20, 20);
    EffectLink root;
    EffectLink outerLink = EffectLink::derived(&root, &outer);
    // Drawing starts at innerLink and goes through outerLink to the root, so the inner clip is met
    // first and the outer one must leave it in place.
    EffectLink innerLink = EffectLink::derived(&outerLink, &inner);
    Rect own(1, 2, 3, 4);
    Quad quad(Rect(0, 0, 10, 10), &own);
    ASSERT_TRUE(drawThroughEffects(&innerLink, &system, nullptr, &quad));
    ASSERT_TRUE(system.draws.back().clipped);
    EXPECT_EQ(system.draws.back().clip.x, 5) << "only the inner clip clips";
    EXPECT_EQ(quad.clip, &own) << "the quad's clip comes back";
    // Starting at outerLink leaves the inner clip out. The width of 100 shows that the effect's
    // rectangle replaces the quad's own clip, only 3 wide, instead of being cut to it.
    ASSERT_TRUE(drawThroughEffects(&outerLink, &system, nullptr, &quad));
    EXPECT_EQ(system.draws.back().clip.w, 100);

    MoveClipEffect sliding;
    sliding.rect = Rect(0, 0, 50, 50);
    sliding.moveLength = 100;
    // The returned quad is not used, because a clip effect gives the quad its old clip back. The
    // moved clip is seen only in the recorded draw: 0 - 100 * (1 - 0.25) = -75.
    through(sliding, 0.25f);
    EXPECT_FLOAT_EQ(system.draws.back().clip.x, -75) << "a weight of 0.25 leaves three quarters of the way";
    EXPECT_FLOAT_EQ(system.draws.back().clip.y, 0);

    BlendFuncEffect blend;
    blend.sourceBlend = 1;      // Zero
    blend.destinationBlend = 3; // Source color
    Quad blended = through(blend);
    EXPECT_EQ(blended.srcBlend, 1);
    EXPECT_EQ(blended.dstBlend, 3) << "the factors stay for what comes after";

    std::vector<std::string> journal;
    ProbeEffect one(&journal, "1"), two(&journal, "2"), outside(&journal, "outside");
    SplitEffect split;
    split.effect1 = &one;
    split.effect2 = &two;
    EffectLink outsideLink = EffectLink::derived(&root, &outside);
    EffectLink splitLink = EffectLink::derived(&outsideLink, &split);
    splitLink.weight = 0.5f;
    Quad plain(Rect(0, 0, 1, 1), nullptr);
    ASSERT_TRUE(drawThroughEffects(&splitLink, &system, nullptr, &plain));
    // effect2 runs before effect1, and only then does the draw go on to the link above the split.
    EXPECT_EQ(journal, (std::vector<std::string>{"2", "1", "outside"}));
    EXPECT_EQ(one.weights.back(), 0.5f) << "the split links keep the carrying link's words";
    journal.clear();
    split.effect1 = split.effect2 = nullptr;
    ASSERT_TRUE(drawThroughEffects(&splitLink, &system, nullptr, &plain));
    EXPECT_EQ(journal, (std::vector<std::string>{"outside"})) << "an empty split is transparent";
    // A split that holds itself ends.
    split.effect1 = &split;
    // The draw must report failure instead of recursing without end, and the update of the same
    // self-holding split must return as well.
    EXPECT_FALSE(drawThroughEffects(&splitLink, &system, nullptr, &plain));
    EXPECT_TRUE(split.update(&system, 0.1f));
}

TEST_F(LumoDrawEffects, HideDisableHidesOnlyAtLevelZero)
{
    HideDisableEffect hide;
    // 0.001 is there to show that the level is compared with exactly 0: a nearly disabled node is
    // still drawn.
    for (float level : {0.0f, 0.001f, 1.0f}) {
        EffectLink root;
        EffectLink link = EffectLink::derived(&root, &hide);
        link.level = level;
        system.draws.clear();
        Quad quad(Rect(0, 0, 10, 10), nullptr);
        // Hiding is no failure: the draw returns true even at level 0, where nothing reaches the
        // system.
        EXPECT_TRUE(drawThroughEffects(&link, &system, nullptr, &quad));
        EXPECT_EQ(system.draws.size(), level == 0.0f ? 0u : 1u) << level;
    }
}

TEST_F(LumoDrawEffects, TheOldShowNodeSaysSo)
{
    Object* node = nullptr;
    ASSERT_TRUE(createObject(&system, &node, ShowEffectNode::classDescriptor()));
    // The node is written to memory and read back into itself. The two warnings counted below are
    // the total over creating, writing and reading it.
    std::string bytes = written([&](OStream& out) { node->write(&system, &out); });
    MemoryIStream in(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(node->read(&system, &in));
    EXPECT_EQ(system.loggedCount("Lumo: Warning: ShowEffectNode is deprecated and will be removed, use "
                                 "TransitionalEffectNode instead!\r\n"),
              2);
    // The node came from createObject, so it goes back through the system and is not deleted
    // directly.
    release(&system, &node);
}

} // namespace lumotest
