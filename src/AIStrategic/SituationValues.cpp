/*
 * Fills the paired situation tables of a side and its opponent from the round's figures and one
 * pass over the strategic objects. The scalar inputs are written first and the area counters
 * cleared, then each area adds to both tables according to its status for the side. The tables
 * mirror each other: what is owned for one is hostile for the other, and front or safe for one is
 * a reachable or unreachable object for the other. Type counts are added through a constant lookup
 * table, and go only to the holder of the area.
 */
#include "AIStrategic/SituationValues.h"

#include <set>

#include "AIStrategic/IStrategicAreaView.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw::AI {

namespace {

using C = ai::Conditional;
using S = ai::StrategicObjectType;

float& at(SituationTable& table, C entry) { return table[size_t(entry)]; }

// Ties an object type flag to the entry it raises, the amount it adds and, where there is one, the
// entry for areas at the front.
struct TypeCount {
    S flag;
    C entry;
    float amount;
    C frontEntry; // Unknown: none
};

constexpr TypeCount c_typeCounts[] = {
    {S::Flank, C::Flank, 1.0f, C::FrontFlank},    {S::Base, C::Base, 1.0f, C::FrontBase},
    {S::Close, C::Close, 1.0f, C::FrontClose},    {S::Centre, C::Centre, 1.0f, C::FrontCentre},
    {S::Remote, C::Remote, 1.0f, C::FrontRemote}, {S::Route, C::Route, 2.0f, C::Unknown},
    {S::Bridge, C::Bridge, 2.0f, C::Unknown},     {S::North, C::North, 1.0f, C::Unknown},
    {S::West, C::West, 1.0f, C::Unknown},         {S::South, C::South, 1.0f, C::Unknown},
    {S::East, C::East, 1.0f, C::Unknown},
};

// An area may carry several flags and then raises several entries. A Route area at the front adds
// 2 to Route and nothing more, as it has no front entry.
void addTypeCounts(const IStrategicAreaView& view, int32_t index, bool front, SituationTable& table)
{
    for (const TypeCount& count : c_typeCounts) {
        if (!view.hasObjectTypeFlag(index, int32_t(count.flag)))
            continue;
        at(table, count.entry) += count.amount;
        if (front && count.frontEntry != C::Unknown)
            at(table, count.frontEntry) += 1.0f;
    }
}

} // namespace

void computeStrategicValues(const IStrategicAreaView* view, int32_t side, const SituationInputs& inputs,
                            SituationTable& friendly, SituationTable& enemy)
{
    at(friendly, C::Ticket) = inputs.ownTickets;
    at(enemy, C::Ticket) = inputs.otherTickets;
    at(friendly, C::ControlPoint) = inputs.ownControlPoints;
    at(enemy, C::ControlPoint) = inputs.otherControlPoints;
    at(friendly, C::Time) = at(enemy, C::Time) = inputs.time;
    at(friendly, C::StartTime) = inputs.strategyAge;
    at(enemy, C::StartTime) = 0.0f;
    at(friendly, C::Attacks) = float(inputs.attacks);
    at(friendly, C::Defences) = float(inputs.defences);
    // Just these eight entries are cleared. The type counts are added to whatever the tables hold
    // on entry, so a table that wasn't reset beforehand carries its old counts along.
    for (SituationTable* table : {&friendly, &enemy}) {
        for (C entry : {C::NumberOfFriendlyAreas, C::NumberOfNeutralAreas, C::NumberOfHostileAreas, C::FrontNeutral,
                        C::Front, C::Safe, C::EnemyObject, C::UnReachable})
            at(*table, entry) = 0.0f;
    }
    std::set<int32_t> attacking;
    std::set<int32_t> defending;
    // With a null view the loop doesn't run: the scalar inputs are still written and the area
    // counts stay 0.
    const int32_t count = view != nullptr ? view->getObjectCount() : 0;
    for (int32_t index = 0; index < count; ++index) {
        if (view->isArea(index)) {
            const ai::MapStatus status = view->getStatus(index, side);
            if (status == ai::MapStatus::Owned) {
                at(friendly, C::NumberOfFriendlyAreas) += 1.0f;
                at(enemy, C::NumberOfHostileAreas) += 1.0f;
                // One hostile neighbour is enough to make an owned area a front. It then counts as
                // Front for the side and as EnemyObject for the opponent; otherwise as Safe and
                // UnReachable.
                const bool front = view->hasNeighbourWithStatus(index, ai::MapStatus::Hostile, side);
                at(friendly, front ? C::Front : C::Safe) += 1.0f;
                at(enemy, front ? C::EnemyObject : C::UnReachable) += 1.0f;
                addTypeCounts(*view, index, front, friendly);
            } else if (status == ai::MapStatus::Hostile) {
                at(friendly, C::NumberOfHostileAreas) += 1.0f;
                at(enemy, C::NumberOfFriendlyAreas) += 1.0f;
                // The same test seen from the opponent: its front is where a hostile area touches
                // one owned by the side.
                const bool front = view->hasNeighbourWithStatus(index, ai::MapStatus::Owned, side);
                at(enemy, front ? C::Front : C::Safe) += 1.0f;
                at(friendly, front ? C::EnemyObject : C::UnReachable) += 1.0f;
                addTypeCounts(*view, index, front, enemy);
            } else if (status == ai::MapStatus::Neutral) {
                at(friendly, C::NumberOfNeutralAreas) += 1.0f;
                at(enemy, C::NumberOfNeutralAreas) += 1.0f;
                // The two tests are independent, so a neutral area lying between both sides counts
                // in both tables.
                if (view->hasNeighbourOfWithStatus(index, ai::MapStatus::Owned, side))
                    at(friendly, C::FrontNeutral) += 1.0f;
                if (view->hasNeighbourOfWithStatus(index, ai::MapStatus::Hostile, side))
                    at(enemy, C::FrontNeutral) += 1.0f;
            } else {
                kov2::DebugMessage(kov2::DTDebug, "AIStrategic\\SAI", __LINE__)
                    << "UNKNOWN " << index << " " << view->getName(index) << " " << side;
            }
        }
        // This stands outside the area test, so objects that aren't areas are counted too. Each
        // object goes into one of the two sets, by its mode.
        if (view->getNumberOfAssignedUnits(index, side) > 0)
            (view->isAttackMode(index, side) ? attacking : defending).insert(index);
    }
    at(enemy, C::Attacks) = float(attacking.size());
    at(enemy, C::Defences) = float(defending.size());
}

} // namespace tovi::tw::AI
