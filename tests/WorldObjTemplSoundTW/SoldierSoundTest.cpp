/*
 * Tests how a soldier's state number and ground material become a decision to sound, without a
 * sound device. Material names are classified into types and stored by id in one table for the
 * process; a SoldierSoundState looks its ground up there and keeps its own timing and its
 * in-the-air flag. Rows of updates feed it elapsed seconds and states one after another, so each
 * result depends on the rows before it. The intervals come from a timings object that all states
 * share.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "WorldObjTemplSoundTW/SoldierSound.h"
#include "WorldObjTemplTW/SoldierSoundHandler.h"

using namespace tovi::tw::sound;

namespace {

TEST(SoldierSoundMaterials, NamesAreClassifiedByTheFirstKeywordWithItsCase)
{
    // A keyword may stand anywhere in the name but must match in case, so "OldWoodFloor" is wood
    // and "wood_floor" is not. The last name is built with its length, as a plain literal would
    // end at the zero byte; the zero splits the keyword, so it finds none.
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"Sand", MSTSand},
        {"MetalWood", MSTMetal}, // both: the keyword list's order decides, not the name's
        {"WoodMetal", MSTMetal},
        {"OldWoodFloor", MSTWood},
        {"Concrete", MSTConcrete},
        {"TallGrass", MSTGrass},
        {"GravelRoad", MSTGravel},
        {"FrozenLake", MSTFrozen},
        {"Mud", MSTMud},
        {"ShallowWater", MSTWater},
        {"shallowwater", MSTOther},
        {"wood_floor", MSTOther},
        {"", MSTOther},
        {std::string("Gra\0vel", 7), MSTOther},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(classifyMaterialName(name), type) << name;
}

TEST(SoldierSoundMaterials, TheTableKeepsTheLastTypeOfAnIdAndUnknownIdsKeepTheSoldiersType)
{
    // The table belongs to the process and nothing here removes entries, so ids used in one test
    // are still there in the next.
    addMaterialToSound(5, "wood_floor");
    EXPECT_EQ(getMaterialSoundTable().at(5), MSTOther);
    // Adding an id again replaces its type, here from MSTOther to MSTGravel. UINT32_MAX is an id
    // like the others, not a mark for none.
    addMaterialToSound(5, "GravelRoad");
    addMaterialToSound(UINT32_MAX, "DeepWater");
    EXPECT_EQ(getMaterialSoundTable().at(5), MSTGravel);
    EXPECT_EQ(getMaterialSoundTable().at(UINT32_MAX), MSTWater);

    SoldierSoundState state;
    EXPECT_EQ(state.getMaterialSoundType(), MSTSand);
    // An unknown id leaves the type alone: first the starting MSTSand, later the water of the last
    // known ground.
    state.setGroundMaterial(4000000); // never added
    EXPECT_EQ(state.getMaterialSoundType(), MSTSand);
    state.setGroundMaterial(UINT32_MAX);
    EXPECT_EQ(state.getMaterialSoundType(), MSTWater);
    state.setGroundMaterial(4000000);
    EXPECT_EQ(state.getMaterialSoundType(), MSTWater);
}

// One update: the time since the last, the state, whether the ground was
// touched before it, and what should come of it.
struct Update {
    float seconds;
    int32_t state;
    bool plays;
    // The -1 means the reported state equals the given one. That works for the row with state -3
    // too, as it is the given state that is then expected.
    int32_t played = -1; // the state that plays, when it differs
    bool contact = false;
};

struct Case {
    const char* name;
    std::vector<Update> updates;
};

TEST(SoldierSoundStates, EachStateSoundsAtItsOwnPace)
{
    // The default timings; the random ranges keep walk in 0.66..0.70 s and run in 0.37..0.395 s.
    soldierSoundTimings() = SoldierSoundTimings();
    // The times are chosen around the limits. Walk: 0.5 + 0.15 = 0.65 s is below the shortest
    // interval and silent, 0.06 more makes 0.71, above the longest, and plays. Run: 0.36 is silent
    // and 0.36 + 0.04 = 0.40 plays. So the results hold whatever the random part turns out to be.
    // A silent landing still reports state 5, since the state is changed before the pace is
    // checked.
    const std::vector<Case> cases = {
        {"stand: once on stopping, at most every 1.5 s",
         {{2.0f, 1, true}, {2.0f, 1, false}, {0.1f, 0, false}, {0.1f, 1, true}, {0.1f, 0, false}, {0.1f, 1, false},
          {2.0f, 0, false}, {0.0f, 1, true}}},
        {"walk: the first step at once, then 0.66..0.70 s apart",
         {{0.1f, 2, true}, {0.5f, 2, false}, {0.15f, 2, false}, {0.06f, 2, true}, {0.65f, 2, false}}},
        {"run: 0.37..0.395 s apart",
         {{0.1f, 3, true}, {0.36f, 3, false}, {0.04f, 3, true}, {0.3f, 3, false}, {0.1f, 3, true}}},
        {"crouch, crawl, swim and ladder",
         {{0.1f, 8, true}, {0.5f, 8, false}, {0.2f, 8, true}, {0.1f, 11, true}, {0.1f, 13, true}, {0.1f, 23, true},
          {0.5f, 23, false}}},
        {"jump, landing and the second landing within a second",
         {{0.1f, 4, true},
          {0.1f, 4, false},
          {0.5f, 2, false},                       // no steps in the air
          {0.1f, 8, true},                        // crouch sounds in the air too
          {0.5f, 2, true, 5, true},               // the ground: the landing
          {0.1f, 4, true},                        // jumps again
          {0.2f, 3, false, 5, true}}},            // lands 0.3 s after the last landing sound
        {"state 26 every 3 s, state 24 always",
         {{0.1f, 26, false}, {3.0f, 26, true}, {0.1f, 26, false}, {0.0f, 24, true}, {0.0f, 24, true}}},
        {"other states on entering only",
         {{0.1f, 6, true}, {0.1f, 6, false}, {0.1f, 7, true}, {0.1f, 6, true}, {0.1f, 21, true}, {0.1f, 21, false}}},
        {"hit damage with intervals 0: whenever time passed",
         {{0.0f, 19, false}, {0.01f, 0, false}, {0.0f, 19, true}, {0.0f, 19, false}, {0.01f, 0, false},
          {0.0f, 19, true}}},
        {"states outside the list",
         {{0.1f, -3, true}, {0.1f, INT_MIN, true}, {0.1f, INT_MAX, true}, {0.1f, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each case, so that timers and the in-the-air flag do not carry over.
        SoldierSoundState state;
        for (size_t i = 0; i < c.updates.size(); ++i) {
            const Update& u = c.updates[i];
            // The contact comes before the step, as it is what turns the next step of a soldier in
            // the air into a landing. The id matters little here, as only the touch is tested.
            if (u.contact)
                state.setGroundMaterial(1);
            const SoldierSoundStep step = state.step(u.seconds, u.state);
            EXPECT_EQ(step.plays, u.plays) << "update " << i;
            // The state is compared for silent updates too.
            EXPECT_EQ(step.state, u.played >= 0 ? u.played : u.state) << "update " << i;
        }
    }
}

TEST(SoldierSoundStates, ScriptsSetTheIntervals)
{
    SoldierSoundTimings& timings = soldierSoundTimings();
    timings = SoldierSoundTimings();
    // With no random part the limit is exact: after 0.2 s the step is silent, after 0.21 s it
    // plays, so the elapsed time has to exceed the interval.
    timings.walkInterval = 0.2f;
    timings.walkRandom = 0.0f;
    timings.hitDamageInterval = 0.5f;
    SoldierSoundState state;
    EXPECT_TRUE(state.step(0.1f, 2).plays);
    EXPECT_FALSE(state.step(0.2f, 2).plays);
    EXPECT_TRUE(state.step(0.01f, 2).plays);
    EXPECT_TRUE(state.step(0.1f, 19).plays);
    EXPECT_FALSE(state.step(0.45f, 19).plays);
    EXPECT_TRUE(state.step(0.1f, 19).plays);
    // The timings are shared, so the defaults are put back for later tests.
    timings = SoldierSoundTimings();
}

TEST(SoldierSoundStates, EachLifeStartsFromTheStartValues)
{
    // Soldiers come from the object pool; each life asks the maker anew.
    installSoldierSoundMaker();
    std::unique_ptr<tovi::kov2::world::SoldierSoundHandler> first(tovi::kov2::world::createSoldierSoundHandler());
    ASSERT_NE(first, nullptr);
    // The cast holds because the maker installed above is the one that makes SoldierSoundState
    // objects.
    auto* life = static_cast<SoldierSoundState*>(first.get());
    life->setGroundMaterial(UINT32_MAX);
    life->step(0.1f, 4); // in the air when he dies
    ASSERT_TRUE(life->isInAir());
    // The first handler is freed before the second is made, so the second may get the same memory
    // and would show values left in it.
    first.reset();

    std::unique_ptr<tovi::kov2::world::SoldierSoundHandler> next(tovi::kov2::world::createSoldierSoundHandler());
    auto* fresh = static_cast<SoldierSoundState*>(next.get());
    EXPECT_FALSE(fresh->isInAir());
    EXPECT_EQ(fresh->getMaterialSoundType(), MSTSand);
    EXPECT_TRUE(fresh->step(0.1f, 2).plays); // walks on the ground at once
    // Without a maker the templates get null instead of a handler.
    removeSoldierSoundMaker();
    EXPECT_EQ(tovi::kov2::world::createSoldierSoundHandler(), nullptr);
}

} // namespace
