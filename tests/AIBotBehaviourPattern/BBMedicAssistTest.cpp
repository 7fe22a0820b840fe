/*
 * Checks which friends a medic bot may treat and which one it picks, on plain candidate values
 * without a bot or a world. isMedicCandidate is the filter; chooseMedicTarget scores those that
 * pass by 1 / (curve of health x distance) and returns the best handle, its weapon and the sum of
 * the scores. That sum is what the lookup curve later turns into an urgency.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AIBotBehaviourPattern/BBMedicAssist.h"
#include "AIUtils/Curves.h"

namespace bbMedicAssistTest {
namespace {

using namespace tovi::tw;

// Fields not set here keep defaults that pass the filter, so a test changes just the one field it
// is about.
MedicCandidate hurtFriend(uint32_t handle, float health, float distance)
{
    MedicCandidate c;
    c.handle = handle;
    c.health = health;
    c.distance = distance;
    c.weapon = 2;
    return c;
}

TEST(MedicCandidateTest, OnlyHurtLivingUprightReachableFriendsWithAWeaponCount)
{
    struct Case {
        const char* what;
        MedicCandidate candidate;
        bool expected;
    };
    MedicCandidate tipped = hurtFriend(1, 0.5f, 10.0f);
    tipped.upDotGround = 0.7f;  // more than 45 degrees off the ground's normal
    MedicCandidate leaning = hurtFriend(1, 0.5f, 10.0f);
    // The cosine of 45 degrees is 0.7071, so 0.71 (44.8 degrees) still counts while 0.7 (45.6
    // degrees) does not.
    leaning.upDotGround = 0.71f;
    MedicCandidate unreachable = hurtFriend(1, 0.5f, 10.0f);
    unreachable.reachable = false;
    MedicCandidate noWeapon = hurtFriend(1, 0.5f, 10.0f);
    noWeapon.weapon = -1;
    MedicCandidate alwaysSoldier = hurtFriend(1, 0.5f, 10.0f);
    alwaysSoldier.alwaysTargetSoldier = true;
    const Case cases[] = {
        {"hurt", hurtFriend(1, 0.5f, 10.0f), true},
        {"almost healed", hurtFriend(1, 0.949f, 10.0f), true},
        {"healed enough", hurtFriend(1, 0.95f, 10.0f), false},
        {"dead", hurtFriend(1, 0.0f, 10.0f), false},
        {"tipped over", tipped, false},
        {"leaning", leaning, true},
        {"out of reach", unreachable, false},
        {"no healing weapon for its kind", noWeapon, false},
        {"always targets the soldier", alwaysSoldier, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AI::isMedicCandidate(c.candidate), c.expected) << c.what;
}

TEST(MedicChoiceTest, NearerAndWorseHurtWinsAndTheOwnEquipmentBeatsEveryone)
{
    // Handles 5 and 8 are the nearest but fail the filter, by health 0.95 and 0. They must neither
    // win nor add to the sum, which holds two terms.
    const std::vector<MedicCandidate> friends = {hurtFriend(5, 0.95f, 1.0f), hurtFriend(6, 0.8f, 20.0f),
                                                 hurtFriend(7, 0.3f, 10.0f), hurtFriend(8, 0.0f, 2.0f)};
    MedicChoice choice = AI::chooseMedicTarget(friends, 0.0f, 0.0f);
    EXPECT_EQ(choice.handle, 7u);
    EXPECT_EQ(choice.weapon, 2);
    const float expected =
        1.0f / (AI::curveSmoothStep(0.8f) * 20.0f) + 1.0f / (AI::curveSmoothStep(0.3f) * 10.0f);
    EXPECT_FLOAT_EQ(choice.sum, expected);

    std::vector<MedicCandidate> withSelf = friends;
    // The medic himself is at distance 0, so his score divides by zero and becomes infinite,
    // beating any finite one.
    withSelf.push_back(hurtFriend(9, 0.5f, 0.0f));
    choice = AI::chooseMedicTarget(withSelf, 0.0f, 0.0f);
    EXPECT_EQ(choice.handle, 9u);
    EXPECT_TRUE(std::isinf(choice.sum));
    EXPECT_EQ(AI::curveLookup(choice.sum), 1.0f);  // urgency weight x 4
}

TEST(MedicChoiceTest, TheMedicCallSteersTheChoiceButNotTheSum)
{
    MedicCandidate vehicle = hurtFriend(3, 0.5f, 10.0f);
    vehicle.soldier = false;
    MedicCandidate soldier = hurtFriend(4, 0.5f, 15.0f);  // scores 2/3 of the vehicle without calls
    const std::vector<MedicCandidate> both = {vehicle, soldier};
    const MedicChoice quiet = AI::chooseMedicTarget(both, 0.0f, 0.0f);
    EXPECT_EQ(quiet.handle, 3u);
    // The first level favours soldiers, the second vehicles. The sum ignores both, so a call
    // changes who is healed but not how urgent healing is.
    const MedicChoice called = AI::chooseMedicTarget(both, 1.0f, 0.0f);
    EXPECT_EQ(called.handle, 4u);
    EXPECT_FLOAT_EQ(called.sum, quiet.sum);
    EXPECT_EQ(AI::chooseMedicTarget(both, 1.0f, 1.0f).handle, 3u);  // equal calls: the plain scores decide
}

TEST(MedicChoiceTest, NobodyToHealChoosesHandleZero)
{
    // Full health fails the filter, so the result keeps its empty state; a handle of 0 means
    // nobody.
    const MedicChoice choice = AI::chooseMedicTarget({hurtFriend(5, 1.0f, 3.0f)}, 0.0f, 0.0f);
    EXPECT_EQ(choice.handle, 0u);
    EXPECT_EQ(choice.weapon, -1);
    EXPECT_EQ(choice.sum, 0.0f);
}

} // namespace
} // namespace bbMedicAssistTest
