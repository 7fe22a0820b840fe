// The AI's templates: an AI template's plug-in slots, mask and types, the
// weapon template's defaults, deviation rate and one-time initialisation
// from its fire arm, and the strength tables' refusals.
#include <gtest/gtest.h>

#include "AIKnowledge/AITemplate.h"
#include "AIKnowledge/KitTemplate.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using halvo::test::MessageCapture;

namespace {

// The kind a plug-in reports picks its slot, so the second "Mobile" replaces the first. The
// template is handed raw pointers; the three handles are declared before it and so are destroyed
// after it.
TEST(AITemplate, PlugInsFillTheSlotOfTheirKindAndSetItsBit)
{
    auto mobile = AITemplatePlugIn::create("Mobile");
    auto secondMobile = AITemplatePlugIn::create("Mobile");
    auto air = AITemplatePlugIn::create("ControlInfo3d");
    ASSERT_TRUE(mobile && secondMobile && air);
    EXPECT_EQ(air->getKind(), PKControlInfo);
    EXPECT_EQ(air->getSubKind(), 1);
    // Names are matched with case: "mobile" creates nothing and the result is null.
    EXPECT_EQ(AITemplatePlugIn::create("mobile"), nullptr);

    AITemplate tank("TankAI");
    tank.addPlugIn(mobile.get());
    tank.addPlugIn(air.get());
    tank.addPlugIn(secondMobile.get());
    EXPECT_EQ(tank.getPlugIn(PKMobile), secondMobile.get());
    EXPECT_EQ(tank.getPlugIn(PKControlInfo), air.get());
    // Replacing the plug-in in a slot leaves its bit set, so three additions of two kinds give two
    // bits.
    EXPECT_EQ(tank.getKindMask(), (1u << PKMobile) | (1u << PKControlInfo));
}

// The type value modulo 32 is the bit number. 536870912 is 1 << 29, and 33 % 32 = 1 gives the
// value 2. The last check also proves that ITUnknown added no bit.
TEST(AITemplate, AddTypeSetsBitsModulo32AndIgnoresUnknownTypes)
{
    AITemplate t("T");
    t.addType(ai::ITTargetTemperature);
    EXPECT_EQ(t.m_types, 536870912);
    t.addType(ai::ITUnknown);
    t.addType(33);
    EXPECT_EQ(t.m_types, 536870912 | 2);
}

TEST(WeaponTemplate, DefaultsAndTheDeviationRate)
{
    WeaponTemplate w("Rifle", 6);
    EXPECT_FLOAT_EQ(w.m_deviation, 5.0f);
    EXPECT_FLOAT_EQ(w.getDeviationCorrectionTime(), 10.0f);
    // The rate is the reciprocal of the correction time: 1 / 10 = 0.1 and, further down, 1 / 4 =
    // 0.25. A time of 0 gives a rate of 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(w.getDeviationCorrectionRate(), 0.1f);
    EXPECT_EQ(w.m_weaponActivate, io::PINone);
    EXPECT_EQ(w.m_weaponFire, io::PINone);
    w.setDeviationCorrectionTime(4.0f);
    EXPECT_FLOAT_EQ(w.getDeviationCorrectionRate(), 0.25f);
    w.setDeviationCorrectionTime(0.0f);
    EXPECT_FLOAT_EQ(w.getDeviationCorrectionTime(), 0.0f);
    EXPECT_FLOAT_EQ(w.getDeviationCorrectionRate(), 0.0f);
}

// The two values set beforehand fare differently: the drag of 0.3 gives way to the fire arm's 0.1,
// while the exit velocity of 400 wins over its 300.
TEST(WeaponTemplate, InitFromFireArmAppliesOnceAndKeepsAScriptedExitVelocity)
{
    WeaponTemplate w("Rifle", 6);
    w.m_drag = 0.3f;
    w.m_exitVelocity = 400.0f;
    EXPECT_TRUE(w.initFromFireArm(0.1f, 2.5f, 300.0f, 7, 30, 5));
    EXPECT_FLOAT_EQ(w.m_drag, 0.1f);
    EXPECT_FLOAT_EQ(w.m_exitVelocity, 400.0f);
    EXPECT_FLOAT_EQ(w.getProjectileValue(), 2.5f);
    EXPECT_EQ(w.getProjectileNumber(), 7);
    EXPECT_EQ(w.getCount(), 30);
    EXPECT_EQ(w.getProductCount(), 5);
    // A second call returns false and leaves the drag at 0.1, so the first fire arm settles the
    // values.
    EXPECT_FALSE(w.initFromFireArm(0.9f, 0.0f, 1.0f, 1, 1, 1));
    EXPECT_FLOAT_EQ(w.m_drag, 0.1f);

    WeaponTemplate unscripted("Pistol", 6);
    // With no velocity set beforehand, the fire arm's 300 is taken.
    unscripted.initFromFireArm(0.0f, 0.0f, 300.0f, -1, 1, 1);
    EXPECT_FLOAT_EQ(unscripted.m_exitVelocity, 300.0f);
}

// Fault: the console indexes the tables with the parsed type or index, and
// unknown words read as CSTNumberOfTypes (6).
TEST(StrengthTables, IndexesOutsideTheTablesAreRefusedWithAWarning)
{
    // The capture has to exist before the first refusal, because the warnings are counted at the
    // end.
    MessageCapture capture;
    WeaponTemplate w("Rifle", 6);
    KitTemplate k("Medic", ai::KTMedic);
    EXPECT_TRUE(w.setStrength(ai::CSTAir, 30));
    EXPECT_EQ(w.getStrength(ai::CSTAir), 30);
    EXPECT_FALSE(w.setStrength(ai::CSTNumberOfTypes, 1));
    EXPECT_EQ(w.getStrength(ai::CSTNumberOfTypes), 0);
    EXPECT_FALSE(k.setBattleStrength(ai::CSTNumberOfTypes, 1));
    EXPECT_FALSE(k.setStrategicStrength(2, 1));
    EXPECT_FALSE(k.setStrategicStrength(-1, 1));
    EXPECT_EQ(k.getStrategicStrength(2), 0);
    EXPECT_TRUE(k.setStrategicStrength(1, 9));
    EXPECT_EQ(k.getStrategicStrength(1), 9);
    // Six calls are refused: the weapon's write and read at 6, the battle write at 6, the
    // strategic writes at 2 and -1, and the strategic read at 2. Refused reads warn too and return
    // 0; the accepted calls add nothing.
    EXPECT_EQ(capture.texts(DTWarning).size(), 6u);
    EXPECT_TRUE(capture.contains(DTWarning, "Error: Strategic strength index 2 is outside the table"));
    EXPECT_TRUE(k.m_allowedAllied);
    EXPECT_TRUE(k.m_allowedAxis);
}

} // namespace
