/*
 * Computes the pair of situation tables from small hand-built area views and checks single
 * entries. The friendly table belongs to the side passed to the computation, the enemy table to
 * the other one. Area statuses, directed neighbour links and type flags feed the counts, while
 * tickets, control points, time and attacks come in through the inputs. A table pair is reset on
 * construction and then filled by one computation, so a changed view gets a new pair.
 */
#include <gtest/gtest.h>

#include "AIStrategic/SituationValues.h"
#include "AIStrategic/FakeAreaView.h"

namespace halvo::test {
namespace {

using namespace tovi::tw;
using C = ai::Conditional;
using T = ai::StrategicObjectType;

// The entry is a plain index into the table, so C::Unknown, whose value equals the table's size,
// must not be passed.
float at(const SituationTable& table, C entry) { return table[size_t(entry)]; }

// Both tables are reset before use, because the computation is meant to run on reset tables and
// the null-view case reads them afterwards.
struct Tables {
    Tables()
    {
        resetSituationTable(friendly);
        resetSituationTable(enemy);
    }
    void compute(const FakeAreaView& view, int side = 1, SituationInputs inputs = {})
    {
        AI::computeStrategicValues(&view, side, inputs, friendly, enemy);
    }
    SituationTable friendly;
    SituationTable enemy;
};

TEST(SituationValues, OwnedAndHostileNeighboursAreFrontAreasOfBothTables)
{
    FakeAreaView view;
    const int owned = view.add("O", MapStatus::Owned);
    const int hostile = view.add("H", MapStatus::Hostile);
    // The links are set in both directions, because each area's own list decides whether it
    // borders the other side.
    view.areas[size_t(owned)].neighbours = {hostile};
    view.areas[size_t(hostile)].neighbours = {owned};
    Tables t;
    t.compute(view);
    for (const SituationTable* table : {&t.friendly, &t.enemy}) {
        for (C entry : {C::NumberOfFriendlyAreas, C::NumberOfHostileAreas, C::Front, C::EnemyObject})
            EXPECT_EQ(at(*table, entry), 1.0f) << int(entry);
        EXPECT_EQ(at(*table, C::Safe), 0.0f);
        EXPECT_EQ(at(*table, C::UnReachable), 0.0f);
        EXPECT_EQ(at(*table, C::NumberOfNeutralAreas), 0.0f);
    }
    // Without neighbours both are safe, and unreachable for the other side.
    view.areas[size_t(owned)].neighbours.clear();
    view.areas[size_t(hostile)].neighbours.clear();
    Tables apart;
    apart.compute(view);
    EXPECT_EQ(at(apart.friendly, C::Safe), 1.0f);
    EXPECT_EQ(at(apart.friendly, C::UnReachable), 1.0f);
    EXPECT_EQ(at(apart.enemy, C::Safe), 1.0f);
    EXPECT_EQ(at(apart.enemy, C::Front), 0.0f);
}

TEST(SituationValues, TypeCountsOfFrontAndNeutralAreas)
{
    FakeAreaView view;
    const int owned = view.add("O", MapStatus::Owned);
    const int hostile = view.add("H", MapStatus::Hostile);
    const int neutral = view.add("N", MapStatus::Neutral);
    // Each type is a bit at the enum's position, and one area may carry several. This area is
    // counted under Route, Flank and North at once.
    view.areas[size_t(owned)].flags = (1u << int(T::Route)) | (1u << int(T::Flank)) | (1u << int(T::North));
    // The owned area lists the other two, but neither lists it back. That puts the owned area at
    // the front and leaves the hostile one off it.
    view.areas[size_t(owned)].neighbours = {hostile, neutral};
    view.areas[size_t(hostile)].flags = 1u << int(T::Base);
    view.areas[size_t(neutral)].flags = 1u << int(T::Flank);
    Tables t;
    t.compute(view);
    EXPECT_EQ(at(t.friendly, C::Route), 2.0f);
    // The neutral area carries Flank too, yet the count stays at 1: type flags of neutral areas do
    // not enter the friendly Flank entry.
    EXPECT_EQ(at(t.friendly, C::Flank), 1.0f);
    EXPECT_EQ(at(t.friendly, C::FrontFlank), 1.0f);
    EXPECT_EQ(at(t.friendly, C::North), 1.0f);
    // The hostile area names no Owned neighbour: not at the front.
    EXPECT_EQ(at(t.enemy, C::Base), 1.0f);
    EXPECT_EQ(at(t.enemy, C::FrontBase), 0.0f);
    EXPECT_EQ(at(t.friendly, C::NumberOfNeutralAreas), 1.0f);
    EXPECT_EQ(at(t.enemy, C::NumberOfNeutralAreas), 1.0f);
    // The neutral area is named by the owned one, so it is a front neutral for the friendly side;
    // the hostile area names no neighbour, so the enemy table reads 0.
    EXPECT_EQ(at(t.friendly, C::FrontNeutral), 1.0f);
    EXPECT_EQ(at(t.enemy, C::FrontNeutral), 0.0f);
}

TEST(SituationValues, InputsAndAssignedObjectsOfTheSide)
{
    FakeAreaView view;
    const int base = view.add("Base", MapStatus::Owned);
    const int other = view.add("Other", MapStatus::Neutral);
    // Two units on one area will add a single attack below: the entries count areas with assigned
    // units, not the units.
    view.areas[size_t(base)].assigned = 2;
    // This object is no strategic area but has a unit in defence mode and every flag bit set. Its
    // assignment still counts as a defence, while its flags and neutral status must not leak into
    // the area counts.
    view.areas[size_t(other)].area = false;
    view.areas[size_t(other)].assigned = 1;
    view.areas[size_t(other)].attack = false;
    view.areas[size_t(other)].flags = ~0u;
    Tables t;
    SituationInputs inputs;
    inputs.ownTickets = 100;
    inputs.otherTickets = 80;
    inputs.ownControlPoints = 2;
    inputs.otherControlPoints = 3;
    inputs.time = 50;
    inputs.strategyAge = 12;
    inputs.attacks = 4;
    // Computed for side 2, so the friendly table takes the own values and the enemy table those of
    // side 1.
    t.compute(view, 2, inputs);
    EXPECT_EQ(at(t.friendly, C::Ticket), 100.0f);
    EXPECT_EQ(at(t.enemy, C::Ticket), 80.0f);
    EXPECT_EQ(at(t.enemy, C::ControlPoint), 3.0f);
    EXPECT_EQ(at(t.enemy, C::Time), 50.0f);
    EXPECT_EQ(at(t.friendly, C::StartTime), 12.0f);
    EXPECT_EQ(at(t.enemy, C::StartTime), 0.0f);
    // The friendly figure is the 4 from the inputs; the enemy figure of 1 comes from the base, the
    // only assigned object in attack mode.
    EXPECT_EQ(at(t.friendly, C::Attacks), 4.0f);
    EXPECT_EQ(at(t.enemy, C::Attacks), 1.0f);
    EXPECT_EQ(at(t.enemy, C::Defences), 1.0f);
    // Side 2 sees the base as hostile; the non-area counts nowhere else.
    EXPECT_EQ(at(t.friendly, C::NumberOfHostileAreas), 1.0f);
    EXPECT_EQ(at(t.friendly, C::NumberOfNeutralAreas), 0.0f);
    EXPECT_EQ(at(t.enemy, C::Flank), 0.0f);
    EXPECT_EQ(at(t.friendly, C::Security), 1.0f);

    Tables none;
    // A null view is accepted, and the area counts stay at 0 instead of being read from nowhere.
    AI::computeStrategicValues(nullptr, 1, {}, none.friendly, none.enemy);
    EXPECT_EQ(at(none.friendly, C::NumberOfFriendlyAreas), 0.0f);
}

} // namespace
} // namespace halvo::test
