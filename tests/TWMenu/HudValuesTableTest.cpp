// The HUD's computed values: ammunition, weapon selection wrap, round time,
// the followed player's health, tickets and the control point strip, the
// low-ticket warning, the debriefing heading and the kit choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TWMenu/HudElements.h"
#include "TWMenu/HudScore.h"
#include "TWMenu/SpawnKits.h"

using namespace tovi::tw;

TEST(HudValues, AmmunitionAndWeaponSelection)
{
    // The first magazine is the loaded one, with 12 rounds; the other two are counted as spares.
    // With no magazines the result is zero rounds and zero spares.
    EXPECT_EQ(handFireArmAmmo({12, 30, 30}, 30), (AmmoCount{12, 30, 2}));
    EXPECT_EQ(handFireArmAmmo({}, 30), (AmmoCount{0, 30, 0}));

    WeaponSelection w;
    w.setItems({"a", "b", "c", "d"});
    w.previous();
    // Selection counts from 1, so stepping back wraps to 4, the last of four items, and next wraps
    // to 1.
    EXPECT_EQ(w.m_weaponSelect, 4);
    EXPECT_TRUE(w.m_selecting);
    EXPECT_EQ(w.m_weaponTimeOut, WeaponSelection::c_scrollTimeOut);
    w.next();
    EXPECT_EQ(w.m_weaponSelect, 1);
    EXPECT_TRUE(w.stopSelecting());
    // Only the call that ends an open selection returns true.
    EXPECT_FALSE(w.stopSelecting());
}

TEST(HudValues, RoundTimeAndChaseHealth)
{
    struct {
        int seconds;
        // Minutes are not carried into hours, so 3600 seconds reads 60:00, and negative time reads
        // as zero.
        const char* text;
    } times[] = {{125, "02:05"}, {0, "00:00"}, {59, "00:59"}, {3600, "60:00"}, {-3, "00:00"}};
    for (const auto& t : times)
        EXPECT_EQ(roundTimeText(t.seconds), t.text) << t.seconds;
    // The percentage is truncated, not rounded: 57.9 of 100 shows 57. With the flag false it is -1
    // whatever the health.
    EXPECT_EQ(chaseCameraText(u"Ann", true, 57.9f, 100.0f), u"Ann[57%]");
    EXPECT_EQ(chaseCameraText(u"Ann", false, 1, 1), u"Ann[-1%]");
}

TEST(HudValues, TicketsAndTheControlPointStrip)
{
    EXPECT_EQ(ticketText(-4), "0");
    EXPECT_EQ(ticketText(37), "37");
    // Three 2s fill from the left, two 1s from the right, and the remaining 7 - 3 - 2 = 2 slots
    // stay 0.
    EXPECT_EQ(controlPointStrip(7, 3, 2), (std::vector<int>{2, 2, 2, 0, 0, 1, 1}));
    // More owners than slots: the axis entries are written last.
    EXPECT_EQ(controlPointStrip(3, 2, 2), (std::vector<int>{2, 1, 1}));
    EXPECT_TRUE(controlPointStrip(-1, 1, 1).empty());
}

TEST(HudValues, LowTicketWarningSoundsOncePerDip)
{
    // The check remembers earlier calls, so the order matters: 15 warns, 14 is the same dip and
    // stays quiet, 30 arms it again and the next 15 warns.
    LowTicketCheck check;
    EXPECT_TRUE(check.check(15, 100, false, true).playWarning);
    EXPECT_FALSE(check.check(14, 100, false, true).playWarning);
    EXPECT_FALSE(check.check(30, 100, false, true).playWarning);
    EXPECT_TRUE(check.check(15, 100, false, true).playWarning);
    TicketWarning low = check.check(3, 100, false, true);
    EXPECT_TRUE(low.loop);
    EXPECT_FLOAT_EQ(low.loopVolume, 0.6f);
    EXPECT_TRUE(check.check(0, 100, false, true).stopBlinks);
    EXPECT_FLOAT_EQ(check.check(0, 100, true, true).loopVolume, 1.0f);
    EXPECT_FALSE(check.check(11, 100, true, true).loop);
}

TEST(HudValues, DebriefingHeadingByResult)
{
    // Result 0 is a draw whichever side won. The objective flag turns the last case into plain
    // "DEFEAT".
    struct {
        int result;
        bool won, objective;
        const char* key;
    } cases[] = {
        {0, true, false, "DEBRIEFING_DRAW"},          {0, false, true, "DEBRIEFING_DRAW"},
        {3, true, false, "DEBRIEFING_TOTAL_VICTORY"}, {2, false, false, "DEBRIEFING_MAJOR_DEFEAT"},
        {1, true, false, "DEBRIEFING_MINOR_VICTORY"}, {1, false, true, "DEFEAT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(debriefingHeadingKey(c.result, c.won, c.objective), c.key) << c.result << c.won << c.objective;
}

TEST(HudValues, KitChoiceWrapsAndSkipsTheCarriedKit)
{
    // Kits run from 0 to 4 and wrap. From 3 with kit 4 carried, next skips 4 and lands on 0; from
    // 0, previous skips 4 and lands on 3.
    struct {
        int selected, game, by;
        int expected;
    } cases[] = {{4, 0, 1, 1}, {3, 4, 1, 0}, {0, 4, -1, 3}, {1, 0, -1, 4}, {2, 1, 1, 3}};
    for (const auto& c : cases) {
        SpawnKits kits;
        // Without this flag the kit choice does not move, as the closed case below shows.
        kits.m_showChangeKit = true;
        kits.m_selectedKit = c.selected;
        kits.m_gameKit = c.game;
        EXPECT_TRUE(c.by > 0 ? kits.nextKit() : kits.previousKit());
        EXPECT_EQ(kits.m_selectedKit, c.expected) << c.selected << " " << c.game;
    }
    SpawnKits closed;
    EXPECT_FALSE(closed.nextKit());
    EXPECT_EQ(closed.m_selectedKit, 1);
}
