// The shares between attack and defence and the cuts of the candidate areas.
#include <gtest/gtest.h>

#include <vector>

#include "AIStrategic/SAIDistribution.h"

namespace saiDistributionTest {
namespace {

using namespace tovi::tw;

std::vector<float> values(const std::vector<AI::AreaValue>& list)
{
    std::vector<float> out;
    for (const AI::AreaValue& entry : list)
        out.push_back(entry.value);
    return out;
}

// The index is the position in the input, which lets a test recognise an entry after sorting even
// when values are equal.
std::vector<AI::AreaValue> candidates(const std::vector<float>& list)
{
    std::vector<AI::AreaValue> out;
    for (size_t i = 0; i < list.size(); ++i)
        out.push_back({int32_t(i), list[i]});
    return out;
}

TEST(SAIDistributionTest, SharesFollowTheSituation)
{
    // The first argument counts the owned areas. With none of them the aggression of 0.3 is
    // ignored and attack takes the whole share.
    const AI::SAIShares none = AI::distributionShares(0.0f, 2.0f, 1.0f, 0.3f);
    EXPECT_EQ(none.attack, 1.0f) << "no owned area: every free bot attacks";
    EXPECT_EQ(none.defence, 0.0f);
    // With owned areas and a nonzero third count the aggression is the attack share, 0.3, and
    // defence takes the rest, 0.7.
    const AI::SAIShares mixed = AI::distributionShares(1.0f, 0.0f, 1.0f, 0.3f);
    EXPECT_FLOAT_EQ(mixed.attack, 0.3f);
    EXPECT_FLOAT_EQ(mixed.defence, 0.7f);
    // Owned areas alone leave nothing to attack, so the aggression is ignored again and defence
    // gets 1.0.
    const AI::SAIShares all = AI::distributionShares(3.0f, 0.0f, 0.0f, 0.3f);
    EXPECT_EQ(all.attack, 0.0f);
    EXPECT_EQ(all.defence, 1.0f);
}

TEST(SAIDistributionTest, TheNextFreeBotGoesWhereTheAggressionAsks)
{
    struct Case {
        int32_t a, d;
        AI::SAIShares shares;
        bool attack;
    };
    // The choice compares the present split with the shares. At 30 to 70 with equal shares attack
    // lags and gets the bot; at 60 to 40 it does not. With nobody placed yet the larger share
    // wins, and equal shares go to attack. A share of 1.0 keeps attack chosen even at 90 to 10.
    for (const Case& c : {Case{30, 70, {0.5f, 0.5f}, true}, Case{60, 40, {0.5f, 0.5f}, false},
                          Case{0, 0, {0.5f, 0.5f}, true}, Case{0, 0, {0.4f, 0.6f}, false},
                          Case{90, 10, {1.0f, 0.0f}, true}, Case{0, 10, {0.0f, 1.0f}, false}})
        EXPECT_EQ(AI::chooseAttack(c.a, c.d, c.shares), c.attack) << c.a << " " << c.d << " " << c.shares.attack;
}

TEST(SAIDistributionTest, CandidateListsAreCutBehindTheirShare)
{
    // The cut expects descending values, hence the sort first. It shortens the list in place and
    // returns the removed tail: 7.0 goes, and 10.0, 9.0 and 8.5 stay.
    std::vector<AI::AreaValue> defence = candidates({8.5f, 10.0f, 7.0f, 9.0f});
    AI::sortCandidates(defence);
    EXPECT_EQ(values(AI::cutDefenceCandidates(defence, 1)), (std::vector<float>{7.0f}));
    EXPECT_EQ(values(defence), (std::vector<float>{10.0f, 9.0f, 8.5f}));

    std::vector<AI::AreaValue> attack = candidates({10.0f, 9.0f, 7.5f, 7.0f});
    // This input is already descending. For N = 1 at most 2N = 2 entries stay, and 9.0 is above
    // 0.8 x 10.0 = 8.0, so it is kept.
    EXPECT_EQ(values(AI::cutAttackCandidates(attack, 1)), (std::vector<float>{7.5f, 7.0f}));
    EXPECT_EQ(values(attack), (std::vector<float>{10.0f, 9.0f}));

    // Within 2N a value below 0.8 of the Nth is cut with all after it.
    std::vector<AI::AreaValue> steep = candidates({10.0f, 7.9f, 7.8f});
    // 7.9 is the second entry and so inside 2N, but it lies below 8.0; it falls and takes 7.8 with
    // it.
    AI::cutAttackCandidates(steep, 1);
    EXPECT_EQ(values(steep), (std::vector<float>{10.0f}));

    // Equal values keep their order.
    std::vector<AI::AreaValue> equal = candidates({1.0f, 2.0f, 1.0f});
    AI::sortCandidates(equal);
    // The 2.0 moves to the front, and the two values of 1.0 follow with index 0 before index 2, so
    // the sort has to be stable.
    EXPECT_EQ(equal[1].index, 0);
    EXPECT_EQ(equal[2].index, 2);
}

} // namespace
} // namespace saiDistributionTest
