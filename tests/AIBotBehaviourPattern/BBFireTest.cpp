// The fire behaviour's weapon scores and the infantry fire pattern's
// tactics: their chances, the order they are tried in and when they start over.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AI/AIManagers.h"
#include "AI/BotBehaviourManager.h"
#include "AI/IAISettings.h"
#include "AIBotBehaviourPattern/BBFire.h"
#include "AIBotBehaviourPattern/BBPFire.h"
#include "AIBotBehaviourPattern/FireTargets.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/Random.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using namespace halvo::test;

namespace {

using Tactics = BBPFireInfantery::Tactics;
using Situation = BBPFireInfantery::Situation;

// The expected values follow effectiveness / (10 / counted rounds + 1): ten rounds halve 4 to 2,
// and the unlimited marker -1, counted as 65536, comes out just under 4. Other negative counts
// behave like an empty weapon instead of a huge one.
TEST(BBFireTest, AmmunitionCountsAsTheScoreSaysAndNegativeCountsOtherThanUnlimitedScoreNothing)
{
    struct Case {
        int32_t rounds;
        int32_t counted;
        float score; // effectiveness 4, no sight counters
    } cases[] = {
        {-1, 65536, 4.0f / (10.0f / 65536.0f + 1.0f)},
        {0, 0, 0.0f},
        {-2, 0, 0.0f},
        {-65536, 0, 0.0f},
        {10, 10, 2.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AI::countedRounds(c.rounds), c.counted) << c.rounds;
        // The score takes the raw round count, so this also proves that it handles -1 and the
        // other negatives itself, without the caller converting them first.
        EXPECT_FLOAT_EQ(BBFire::weaponScore(4.0f, c.rounds, 0.0f, 0.0f), c.score) << c.rounds;
    }
    // A slot the bot's hits favour (a > b) scores less per round left.
    EXPECT_LT(BBFire::weaponScore(4.0f, 10, 1.0f, 0.0f), 2.0f);
}

TEST(BBFireTest, ThePreferenceCurveIsNearOneInTheMiddleAndRisesAtTheTop)
{
    // Null pointers and an empty third argument are enough here, because the test only reads the
    // preference curve.
    BBFire fire(0, 0, nullptr, {}, nullptr, nullptr);
    EXPECT_NEAR(fire.preference(0.0f), 0.656f, 0.01f);
    EXPECT_NEAR(fire.preference(0.475f), 1.0f, 0.01f);
    EXPECT_NEAR(fire.preference(1.0f), 3.82f, 0.03f);
    // Checked along with 0.475 to pin the flat stretch: both inputs give about 1, so a curve
    // rising steadily from 0.656 to 3.82 would fail.
    EXPECT_NEAR(fire.preference(0.3f), 1.0f, 0.02f);
}

TEST(BBFireTest, TheInfantryFormTakesOnlyTheInfantryPattern)
{
    // The registry is asked for only after the reset, and the behaviour count and the name in slot
    // 1 are set before anything is constructed under "Fire".
    AI::reset();
    IAISettingsModifier::getInstance()->setBehaviourCount(3);
    BotBehaviourManager* registry = BotBehaviourManager::getInstance();
    ASSERT_NE(registry, nullptr);
    registry->setBehaviour(1, "Fire");
    // Must exist before the first construction, since the warning checked below is raised during
    // that call.
    MessageCapture capture;
    std::string error;
    std::unique_ptr<BotBehaviour> refused(
        registry->constructBehaviour("Fire", "BBFireInfantery", "BBPFire2d", 0, 0, "", nullptr, error));
    // A refused pattern does not fail the construction: the behaviour still comes back, but with a
    // null pattern, so code using it has to cope with that.
    ASSERT_NE(dynamic_cast<BBFireInfantery*>(refused.get()), nullptr) << error;
    EXPECT_EQ(refused->getPattern(), nullptr);
    EXPECT_TRUE(capture.contains(DTWarning, "BBPFire2d is not a valid FireInfantery plan generator."));

    // The same pattern name is accepted by the plain form, which shows that the refusal above
    // depends on the infantry form and not on the pattern.
    std::unique_ptr<BotBehaviour> plain(
        registry->constructBehaviour("Fire", "BBFire", "BBPFire2d", 0, 0, "", nullptr, error));
    ASSERT_NE(dynamic_cast<BBFire*>(plain.get()), nullptr) << error;
    EXPECT_NE(plain->getPattern(), nullptr);

    std::unique_ptr<BotBehaviour> infantry(
        registry->constructBehaviour("Fire", "BBFireInfantery", "BBPFireInfantery", 0, 0, "", nullptr, error));
    auto* fire = dynamic_cast<BBFireInfantery*>(infantry.get());
    ASSERT_NE(fire, nullptr) << error;
    ASSERT_NE(fire->getInfanteryPattern(), nullptr);
    EXPECT_EQ(fire->getInfanteryPattern()->getFireKind(), 5);
    // The link must run both ways: the behaviour holds the pattern, and the pattern points back to
    // that same behaviour.
    EXPECT_EQ(fire->getInfanteryPattern()->getBehaviour(), fire);
    AI::kill();
}

TEST(BBPFireInfanteryTest, TacticChancesFollowTheHistory)
{
    // inView is left at its default, which the rows below rely on as "target unseen".
    Situation armed;
    armed.primary = true;
    armed.secondary = true;
    armed.mobile = true;
    armed.rememberedDistance = 5.0f;
    Tactics fiveTimes;
    for (int i = 0; i < 5; ++i)
        BBPFireInfantery::remember(fiveTimes, BBPFireInfantery::FireHere);
    // Keeps the five remembered entries and changes only the running kind, so the drop from 2.0 to
    // 0.4 for fire here comes from the running tactic and not from a different history.
    Tactics searching = fiveTimes;
    searching.kind = BBPFireInfantery::SearchLastPosition;
    Tactics firingSecondary;
    firingSecondary.kind = BBPFireInfantery::FireSecondary;
    firingSecondary.step = BBPFireInfantery::Firing;
    Situation building = armed;
    building.building = true;
    building.portals = 2;
    building.coverValue = 3.0f;
    Situation cooling = armed;
    cooling.coolDown = true;

    struct Case {
        const char* what;
        int32_t kind;
        const Situation& situation;
        // A reference member may hold the Tactics{} temporaries because brace initialisation of an
        // aggregate extends their life to that of the array. Building a Case through a constructor
        // or a helper would leave them dangling.
        const Tactics& tactics;
        // A chance of 0 differs from -1: the kind is allowed but has no weight, as for fire here
        // while the secondary fires. Values may also exceed 1, as the 2.0 row shows.
        float chance; // -1: not allowed
    } cases[] = {
        {"fire here, never before", 1, armed, Tactics{}, 1.0f},
        {"fire here after five", 1, armed, fiveTimes, 2.0f},
        {"fire here while searching", 1, armed, searching, 0.4f},
        {"fire here while the secondary fires", 1, armed, firingSecondary, 0.0f},
        {"secondary unseen and no clear path", 2, armed, Tactics{}, 0.05f},
        {"secondary on cool-down", 2, cooling, Tactics{}, -1.0f},
        {"portal of a building with two", 3, building, Tactics{}, 1.0f - 1.0f / 9.0f},
        {"portal without building", 3, armed, Tactics{}, -1.0f},
        {"close in, target unseen", 4, armed, Tactics{}, -1.0f},
        {"search the last position", 5, armed, Tactics{}, 0.3f},
        {"move to a portal", 6, building, Tactics{}, 0.4f},
        {"move from the building", 7, building, Tactics{}, 0.9f},
        {"move from the building while a tactic runs", 7, building, searching, -1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(BBPFireInfantery::tacticChance(c.kind, c.situation, c.tactics), c.chance) << c.what;
}

TEST(BBPFireInfanteryTest, KindsAreTriedInTheirOrderAndTheFirstAllowedIsTheDefault)
{
    EXPECT_EQ(std::vector<int32_t>(std::begin(BBPFireInfantery::c_tacticOrder),
                                   std::end(BBPFireInfantery::c_tacticOrder)),
              (std::vector<int32_t>{1, 2, 3, 4, 7, 6, 5}));
    // Moves only: 7 (nearly certain with a high cover value) is tried before 6 and 5.
    Situation unarmed;
    unarmed.mobile = true;
    unarmed.building = true;
    unarmed.coverValue = 1000.0f;
    unarmed.rememberedDistance = 5.0f;
    // The fixed seed makes the run repeatable. All later draws share this generator, so adding a
    // call in between shifts the results that follow.
    Random random(12345);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(BBPFireInfantery::chooseTactic(unarmed, Tactics{}, random), 7);
    // With no chance for 7 and the draws for 6 and 5 failing, 7 is still the default while none runs.
    unarmed.coverValue = 0.0f;
    // With a cover value of 0 the kind 7 cannot win its own draw, so seeing it even once in the 50
    // rounds proves the fallback to the first allowed kind.
    bool defaulted = false;
    for (int i = 0; i < 50; ++i) {
        const int32_t kind = BBPFireInfantery::chooseTactic(unarmed, Tactics{}, random);
        EXPECT_TRUE(kind == 7 || kind == 6 || kind == 5) << kind;
        defaulted = defaulted || kind == 7;
    }
    EXPECT_TRUE(defaulted);
    // A running tactic with nothing else allowed stays.
    Tactics running;
    running.kind = BBPFireInfantery::FireHere;
    Situation only;
    // Armed with the primary alone and outside a building, so fire here is the one kind left and
    // the running tactic must be returned whatever the draw.
    only.primary = true;
    only.inView = true;
    EXPECT_EQ(BBPFireInfantery::chooseTactic(only, running, random), 1);
    // Nothing allowed and nothing running gives 0, the same value a reset leaves in kind.
    EXPECT_EQ(BBPFireInfantery::chooseTactic(Situation{}, Tactics{}, random), 0);
}

TEST(BBPFireInfanteryTest, ATargetChangeOrFiveSecondsWithoutARequestStartTheTacticsOver)
{
    // The limit is exclusive: a gap of exactly 5 s (10 to 15) keeps the tactics and 5.5 s drops
    // them. In the last row only 1 s has passed, so the change from target 7 to 8 alone causes the
    // reset.
    struct Case {
        uint32_t previous, target;
        float last, now;
        bool reset;
    } cases[] = {
        {7, 7, 10.0f, 14.0f, false},
        {7, 7, 10.0f, 15.0f, false},
        {7, 7, 10.0f, 15.5f, true},
        {7, 8, 10.0f, 11.0f, true},
    };
    for (const Case& c : cases) {
        Tactics tactics;
        tactics.kind = BBPFireInfantery::FireHere;
        tactics.step = BBPFireInfantery::Firing;
        tactics.lastPlanTime = c.last;
        // Remembers 1, 2, 3, 1, 2, 3, 1, 2, 3, 1. With room for eight, the first two fall out and
        // the front becomes the entry from i = 2, which is 3.
        for (int i = 0; i < 10; ++i)
            BBPFireInfantery::remember(tactics, 1 + i % 3);
        EXPECT_EQ(tactics.history.size(), 8u); // the oldest dropped
        EXPECT_EQ(tactics.history.front(), 1 + 2 % 3);
        // Has to come after the size and front checks, because a reset empties the history.
        EXPECT_EQ(BBPFireInfantery::resetIfStale(tactics, c.previous, c.target, c.now), c.reset);
        EXPECT_EQ(tactics.history.empty(), c.reset);
        EXPECT_EQ(tactics.kind, c.reset ? 0 : 1);
    }
}

} // namespace
