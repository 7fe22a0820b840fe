// Text forms of the AI's enumerations, brushes and lists: written names,
// further words read, fallbacks and messages, and the words that the
// readers leave in the stream.
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "AI/AIStreamOperators.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using namespace tovi::tw::ai;
using halvo::test::MessageCapture;

namespace {

// Reads one word through the enum's own stream operator. The value starts at zero, so a fallback
// of 0 looks the same as a reader that left it untouched.
template <class E>
E readWord(const std::string& text)
{
    E value{};
    std::istringstream in(text);
    in >> value;
    return value;
}

template <class E>
std::string written(E value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// Depending on the type, a reader takes a number (2 gives KTAT), a short name (Medic) or the name
// with its prefix (KTRocketPack). Case matters: AImAt is read, AimAt is not. Read and written
// words may differ too: HeavyNaval reads as BattleShip, while the word BattleShip is refused.
TEST(AIStreamOperators, WordsReadAsTheirValues)
{
    MessageCapture capture;
    EXPECT_EQ(readWord<KitType>("2"), KTAT);
    EXPECT_EQ(readWord<KitType>("Medic"), KTMedic);
    EXPECT_EQ(readWord<KitType>("KTRocketPack"), KTRocketPack);
    EXPECT_EQ(readWord<CombatStrengthType>("2"), CSTHeavyArmour);
    EXPECT_EQ(readWord<CombatStrengthType>("Infantery"), CSTInfantry);
    EXPECT_EQ(readWord<CombatStrengthType>("All"), CSTNumberOfTypes);
    EXPECT_EQ(readWord<BAPStatementType>("Scout"), BAPSTICScout);
    EXPECT_EQ(readWord<BAPStatementType>("AImAt"), BAPSTAimAt);
    EXPECT_EQ(readWord<BAPStatementType>("BAPSTPhysicsEnable"), BAPSTPhysicsEnable);
    EXPECT_EQ(readWord<LandingZoneDirection>("-1"), LZUndefined);
    EXPECT_EQ(readWord<LandingZoneDirection>("ZMax"), LZZMax);
    EXPECT_EQ(readWord<BotLodLevel>("Medium"), BLLMedium);
    EXPECT_EQ(readWord<Compare>(">/"), Compare::QuotientGreater);
    EXPECT_EQ(readWord<Conditional>("HeavyNaval"), Conditional::BattleShip);
    EXPECT_EQ(readWord<Conditional>("Infantry"), Conditional::Infantery);
    EXPECT_EQ(readWord<InformationType>("ITTargetTemperature"), ITTargetTemperature);
    EXPECT_EQ(readWord<TemperatureTreeNode>("TTNSuppliesAmmunition"), TTNSuppliesAmmunition);
    EXPECT_EQ(readWord<StrategicObjectType>("Neutral"), StrategicObjectType::Neutral);
    EXPECT_EQ(readWord<RadioMessage>("RMShipSpotted"), RMShipSpotted);
    io::PlayerInputMap input{};
    std::istringstream in("PIZoomMap");
    readPlayerInputMap(in, input);
    EXPECT_EQ(input, io::PIZoomMap);
    EXPECT_TRUE(capture.messages().empty());
}

// A refused word still gives a value, and it differs by type: 6 for KitType, -1 for
// InformationType, 48 for Conditional. BotLodLevel shows why the message is checked as well: the
// word 3 gives the fallback 3, and only the warning tells that it was not recognised.
TEST(AIStreamOperators, UnlistedWordsGiveTheFallbackWithTheirMessage)
{
    struct Case {
        std::function<int()> read;
        int fallback;
        const char* message; // null: silent
    };
    const Case cases[] = {
        {[] { return int(readWord<Conditional>("BattleShip")); }, 48, "Error: BattleShip is an unknown Conditional."},
        {[] { return int(readWord<KitType>("Sniper")); }, 6, "Error: Sniper is an unknown ConditionSide."},
        {[] { return int(readWord<CombatStrengthType>("Tank")); }, 6,
         "Error: Tank is an unknown Combat Strength Type."},
        {[] { return int(readWord<InformationType>("ITFoo")); }, -1, "Error: ITFoo is not a known InformationType"},
        {[] { return int(readWord<BAPStatementType>("AimAt")); }, 31, "Error: AimAt is an unknown ConditionSide."},
        {[] { return int(readWord<BotLodLevel>("3")); }, 3, "Error: 3 is an unknown ConditionSide."},
        {[] { return int(readWord<StrategicObjectType>("Hill")); }, 27, "Error: Hill is an unknown Compare."},
        {[] { return int(readWord<RadioMessage>("RMHello")); }, 0, nullptr},
        {[] { return int(readWord<MapStatus>("Mine")); }, 3, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so a message is counted against the word that caused it.
        MessageCapture capture;
        EXPECT_EQ(c.read(), c.fallback);
        if (c.message == nullptr) {
            EXPECT_TRUE(capture.messages().empty());
        } else {
            ASSERT_EQ(capture.messages().size(), 1u) << c.message;
            EXPECT_EQ(capture.messages()[0].type, DTWarning);
            EXPECT_EQ(capture.messages()[0].text, c.message);
            EXPECT_EQ(capture.messages()[0].sourcePath, "AI\\AIStreamOperators");
        }
    }
}

// Prefixed enumerators are written prefix and all, whichever short form the reader would take. An
// unknown value warns and prints nothing, except for MapStatus, which prints Unknown.
TEST(AIStreamOperators, WritersPrintNamesAndNothingForUnknownValues)
{
    EXPECT_EQ(written(KTMedic), "KTMedic");
    EXPECT_EQ(written(Conditional::BattleShip), "BattleShip");
    EXPECT_EQ(written(CSTNumberOfTypes), "CSTNumberOfTypes");
    EXPECT_EQ(written(LZUndefined), "LZUndefined");
    EXPECT_EQ(written(BAPSTICScout), "BAPSTICScout");
    {
        MessageCapture capture;
        EXPECT_EQ(written(static_cast<StrategicObjectType>(21)), "");
        EXPECT_TRUE(capture.contains(DTWarning, "Error: 21 is an unknown Compare"));
    }
    {
        MessageCapture capture;
        EXPECT_EQ(written(static_cast<MapStatus>(7)), "Unknown");
        EXPECT_TRUE(capture.contains(DTWarning, "Error: 7 is an unknown Status"));
    }
    {
        MessageCapture capture;
        EXPECT_EQ(written(static_cast<InformationType>(30)), "");
        EXPECT_TRUE(capture.contains(DTWarning, "Error: Unknown InformationType"));
    }
}

// Reads into the caller's brush and writes it back, so the text shows what was stored; the brush
// stays available for checks of its size and cells.
std::string brushText(const std::string& word, Brush& brush)
{
    std::istringstream in(word);
    in >> brush;
    std::ostringstream out;
    out << brush;
    return out.str();
}

TEST(Brush, RowsOfStarsAndDashes)
{
    Brush brush;
    // Stars are set cells and slashes part the rows, so this word is two wide and three high.
    EXPECT_EQ(brushText("**/**/**", brush), "**/**/**");
    EXPECT_EQ(brush.getWidth(), 2u);
    EXPECT_EQ(brush.getHeight(), 3u);
    EXPECT_EQ(brushText("-*-/***/-*-", brush), "-*-/***/-*-");
    // This plus sign looks the same with rows and columns swapped, so the three checks hold for
    // either order of the indices.
    EXPECT_TRUE(brush.getCell(1, 0) && brush.getCell(0, 1) && !brush.getCell(0, 0));
    EXPECT_EQ(brushText("*-*", brush), "*-*");
    EXPECT_EQ(brush.getHeight(), 1u);
}

TEST(Brush, BadRowsGiveAOneCellBrushAndBadCharactersStopTheRead)
{
    MessageCapture capture;
    Brush brush;
    // Rows must be equally long and not empty: a longer row, a shorter one, an empty first row and
    // an empty middle row each give a single set cell.
    for (const char* word : {"**/***", "**/**/*", "/**", "**//**"}) {
        EXPECT_EQ(brushText(word, brush), "*") << word;
        EXPECT_EQ(brush.getWidth(), 1u) << word;
    }
    EXPECT_TRUE(capture.messages().empty());
    // The size comes from the whole word, 2 by 2, but cells are set only up to the x and the rest
    // stay clear. Unlike uneven rows, this is reported.
    EXPECT_EQ(brushText("*x/**", brush), "*-/--");
    EXPECT_TRUE(capture.contains(DTWarning, "Error in brushdefinition, expected *,- or / characters"));
}

TEST(AIStreamLists, NumbersAndPointsStopAtABlank)
{
    std::istringstream numbers("1/2/30 rest");
    // The 9 has to vanish, since the reader replaces the list instead of adding to it.
    std::vector<uint32_t> list = {9};
    readNumberList(numbers, list);
    EXPECT_EQ(list, (std::vector<uint32_t>{1, 2, 30}));
    std::string rest;
    numbers >> rest;
    EXPECT_EQ(rest, "rest");

    // A slash parts x from y and a comma parts the points, giving (100, 100) and (400, 250.5).
    std::istringstream points("100/100,400/250.5");
    std::list<Vec2> read;
    readPointList(points, read);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_FLOAT_EQ(read.back().x, 400.0f);
    EXPECT_FLOAT_EQ(read.back().y, 250.5f);
}

} // namespace
