// The behaviour registry: names by id, the 21 behaviour classes with their
// patterns, the bit positions of a mask, urgency curves by name and the
// failures of constructBehaviour.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AI/AISettings.h"
#include "AI/BotBehaviourManager.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using halvo::test::MessageCapture;

namespace {

// Registers behaviour names by id and then has the manager build behaviours under them, checking
// what comes back: class, inputs, pattern, mask bits and urgency curve. The fixture gives each
// test a fresh manager and settings that allow four behaviours. A name must be registered with
// setBehaviour before build is called, because construction looks up the name first. Rejected ids
// and unknown patterns or curves show up as warnings in a MessageCapture, while an unknown name or
// class comes back through the error string and a null result.
class BotBehaviourManagerTest : public ::testing::Test {
protected:
    // A count of 4 makes 0 to 3 the legal ids, so the tests can use 4 as the first id that is
    // refused.
    BotBehaviourManagerTest() { settings.setBehaviourCount(4); }

    // Builds under the name "Fire" with parameter 7, so the calling test has to register "Fire"
    // first. The raw result is taken into a unique_ptr at once, which makes the caller its owner.
    // The check on the error text is not fatal: a failed build still returns its null pointer, and
    // callers that dereference it need their own check.
    std::unique_ptr<BotBehaviour> build(const std::string& className, const std::string& pattern, int32_t mask = 0,
                                        const std::string& curve = "none")
    {
        std::string error;
        std::unique_ptr<BotBehaviour> b(
            manager.constructBehaviour("Fire", className, pattern, 7, mask, curve, weights, error));
        EXPECT_TRUE(error.empty()) << error;
        return b;
    }

    AISettings settings;
    BotBehaviourManager manager;
    // Behaviours hand back this very array from getModifiers, so it has to outlive the ones a test
    // builds.
    float weights[4] = {1, 1, 1, 1};
};

TEST_F(BotBehaviourManagerTest, NamesByIdWithinTheBehaviourCount)
{
    MessageCapture capture;
    manager.setBehaviour(3, "Fire");
    manager.setBehaviour(1, "Idle");
    manager.setBehaviour(4, "Roam");
    manager.setBehaviour(-1, "Roam");
    // Ids 4 and -1 are refused with one warning apiece, and "Roam" stays unregistered, which the
    // -1 from getBehaviourId confirms.
    EXPECT_EQ(capture.texts(DTWarning), (std::vector<std::string>{"Illegal behaviour id", "Illegal behaviour id"}));
    EXPECT_EQ(manager.getBehaviourId("Fire"), 3);
    EXPECT_EQ(manager.getBehaviourId("Roam"), -1);
    capture.clear();
    EXPECT_EQ(manager.getBehaviourName(1), "Idle");
    EXPECT_EQ(manager.getBehaviourName(2), "");
    // Id 2 is in range but has no name, which gives an empty string without a warning. Id 4 gives
    // the same empty string but warns, so the log alone tells the two cases apart.
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_EQ(manager.getBehaviourName(4), "");
    EXPECT_EQ(capture.texts(DTWarning), (std::vector<std::string>{"Illegal behaviour id"}));
    manager.clearAll();
    EXPECT_EQ(manager.getBehaviourId("Fire"), -1);
}

TEST_F(BotBehaviourManagerTest, MaskBitsBecomeBitPositions)
{
    manager.setBehaviour(0, "Fire");
    // 5 is binary 101, so bits 0 and 2 are set and the positions come back in ascending order.
    EXPECT_EQ(build("BBFire", "BBPFire2d", 5)->getBitPositions(), (std::vector<uint8_t>{0, 2}));
    EXPECT_EQ(build("BBFire", "BBPFire2d", 0)->getBitPositions().size(), 0u);
    std::vector<uint8_t> all;
    // A mask of -1 has all 32 bits set, the sign bit included, so the list has to run from 0 to
    // 31.
    for (uint8_t i = 0; i < 32; ++i)
        all.push_back(i);
    EXPECT_EQ(build("BBFire", "BBPFire2d", -1)->getBitPositions(), all);
}

TEST_F(BotBehaviourManagerTest, EveryClassChoosesItsPatternsByName)
{
    manager.setBehaviour(0, "Fire");
    struct Case {
        const char* className;
        const char* pattern;
        bool patterned; // a pattern object is made
        BehaviourInputs inputs;
    };
    // Being without a pattern is not an error for some pairs: BBMoveTo with BBPGotoWaypoints2d,
    // BBMoveToFixed with any text, and BBFireUnarmed. The inputs column decides what the loop
    // expects of the mask and the weights.
    const Case cases[] = {
        {"BBAvoid", "BBPAvoidCollisionInfantery", true, BIFull},
        {"BBMoveTo", "BBPGotoWaypoint2d", true, BIFull},
        {"BBMoveTo", "BBPGotoWaypoints2d", false, BIFull},
        {"BBMoveToFixed", "anything", false, BIIdOnly},
        {"BBMedicAssist", "BBPMedicAssist", true, BINoBits},
        {"BBIdle", "BBPIdle3d", true, BINoBits},
        {"BBScout", "BBPScoutInfantery", true, BIFull},
        {"BBFire", "BBPFireInfantery", true, BIFull},
        {"BBFire3d", "BBPFire3d", true, BIFull},
        {"BBFireInfantery", "BBPFireInfantery", true, BIFull},
        {"BBFireUnarmed", "BBPFire2d", false, BIIdOnly},
        {"BBFireLargeBore", "BBPFire2d", true, BIFull},
        {"BBFireGuided", "BBPFire2d", true, BIFull},
        {"BBFireDriver", "BBPFire2dDriver", true, BIFull},
        {"BBRoam", "BBPRoam3d", true, BIFull},
        {"BBTakeCover", "BBPTakeCover", true, BIFull},
        {"BBTakeCoverInfantry", "BBPTakeCoverInfantry", true, BIFull},
        {"BBTakeCover3d", "BBPTakeCover3d", true, BIFull},
        {"BBBailOut", "BBPBailOut", true, BINoBits},
        {"BBChange", "BBPChange", true, BINoBits},
        {"BBChangeLandingCraft", "BBPChangeLandingCraft", true, BINoBits},
        {"BBChangeTeleport", "BBPChangeTeleport", true, BINoBits},
    };
    for (const Case& c : cases) {
        std::unique_ptr<BotBehaviour> b = build(c.className, c.pattern, 3);
        // Fatal, because the lines below dereference the behaviour.
        ASSERT_NE(b, nullptr) << c.className;
        EXPECT_EQ(b->getClassName(), c.className);
        EXPECT_EQ(b->getInputs(), c.inputs) << c.className;
        EXPECT_EQ(b->getId(), 0);
        EXPECT_EQ(b->getParameter(), 7);
        EXPECT_EQ(b->getPattern() != nullptr, c.patterned) << c.className;
        if (c.patterned) {
            EXPECT_EQ(b->getPattern()->getClassName(), c.pattern);
            EXPECT_EQ(b->getPattern()->getBehaviourId(), 0);
        }
        // Mask 3 has bits 0 and 1 set, which gives two positions for a BIFull class. The other
        // input kinds drop the mask and report none.
        EXPECT_EQ(b->getBitPositions().size(), c.inputs == BIFull ? 2u : 0u) << c.className;
        // This compares addresses, not values: BIFull and BINoBits behaviours refer to the
        // caller's array, and BIIdOnly ones hold null.
        EXPECT_EQ(b->getModifiers(), c.inputs == BIIdOnly ? nullptr : weights) << c.className;
    }
}

// A behaviour left without its pattern is never asked for a plan.
TEST_F(BotBehaviourManagerTest, AnUnknownPatternIsLoggedAndTheBehaviourCannotPlan)
{
    manager.setBehaviour(0, "Fire");
    MessageCapture capture;
    // BBPFire2d is accepted by BBFire but not by BBFire3d. The behaviour is still built and the
    // error text stays empty, so the null pattern, canPlan and the warning are the signs of the
    // mismatch.
    std::unique_ptr<BotBehaviour> b = build("BBFire3d", "BBPFire2d");
    EXPECT_EQ(b->getPattern(), nullptr);
    EXPECT_FALSE(b->canPlan());
    EXPECT_TRUE(capture.contains(DTWarning, "BBPFire2d is not a valid Fire pattern."));
    EXPECT_TRUE(build("BBFireGuided", "BBPFire2d")->canPlan());
    // BBMoveToFixed takes no pattern, so an unknown pattern name does not stop it from planning.
    EXPECT_TRUE(build("BBMoveToFixed", "BBPNothing")->canPlan());
    capture.clear();
    build("BBTakeCover", "BBPTakeCover3d");
    EXPECT_TRUE(capture.contains(DTWarning, "BBPTakeCover3d is not a valid TakeCover pattern"));
}

TEST_F(BotBehaviourManagerTest, UnknownNamesFailWithTheirErrorText)
{
    MessageCapture capture;
    // Filled beforehand so that the next check proves the call replaces the text.
    std::string error = "kept";
    // Both the name and the class are unknown here. The name is reported, and the silent log shows
    // that the curve was not looked up either.
    EXPECT_EQ(manager.constructBehaviour("Nope", "BBNope", "", 0, 0, "none", nullptr, error), nullptr);
    EXPECT_EQ(error, "Error: Behaviour 'Nope' doesn't exist");
    EXPECT_TRUE(capture.messages().empty());
    manager.setBehaviour(0, "Fire");
    EXPECT_EQ(manager.constructBehaviour("Fire", "BBNope", "", 0, 0, "none", nullptr, error), nullptr);
    EXPECT_EQ(error, "AIConsole::constructBehaviour, internal error");
    // "none" is not a registered curve, so builds that use the default of build log this warning
    // too. That is why tests with a capture look for their own message with contains instead of
    // comparing the whole log.
    EXPECT_TRUE(capture.contains(DTWarning, "none is an unknown urgency curve."));
    EXPECT_TRUE(manager.hasFactory("BBChangeTeleport"));
    EXPECT_FALSE(manager.hasFactory("BBNope"));
}

TEST_F(BotBehaviourManagerTest, CurvesByNameAndReplacedOnesStayValid)
{
    manager.setBehaviour(0, "Fire");
    EXPECT_EQ(manager.createUCLinear("fade", -0.1f, 1.0f), "UCLinear created");
    // A behaviour is bound to its curve when it is built. Replacing "fade" later must leave this
    // one with the linear curve: -0.1 * 5 + 1 = 0.5, while the later behaviour gets the constant
    // 2.
    std::unique_ptr<BotBehaviour> early = build("BBFire", "BBPFire2d", 0, "fade");
    EXPECT_EQ(manager.createUCConstant("fade", 2.0f), "UCConstant created");
    EXPECT_EQ(manager.createUCXInverse("slow", 1, 1, 1, 0), "UCXInverse created");
    std::unique_ptr<BotBehaviour> late = build("BBFire", "BBPFire2d", 0, "fade");
    EXPECT_FLOAT_EQ(early->getUrgencyCurve()->evaluate(5.0f), 0.5f);
    EXPECT_FLOAT_EQ(late->getUrgencyCurve()->evaluate(5.0f), 2.0f);
    EXPECT_FLOAT_EQ(manager.getCurve("slow")->evaluate(1.0f), 0.5f);
}

} // namespace
