/*
 * Text forms of the AI's enumerations, brushes and lists, as scripts, the
 * console and the AI's debug output write them. Readers take one
 * whitespace-delimited word and compare it exactly; an unlisted word logs a
 * Warning (for most enumerations) and stores the enumeration's fallback, it
 * never fails the stream. Writers print one word; a value outside the list
 * logs a Warning and prints nothing (a map status prints "Unknown").
 *
 *     ai::CombatStrengthType type;
 *     std::istringstream("Air") >> type;        // CSTAir
 *     std::cout << ai::KTMedic;                   // "KTMedic"
 *
 * The console reads and prints the AI's command arguments through the
 * ConsoleType specialisations at the end.
 */
#pragma once

#include <cstdint>
#include <iosfwd>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "AI/Brush.h"
#include "AIUtils/AIEnums.h"
#include "Engine/Core/ConsoleTypes.h"
#include "Engine/Io/Input.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw::ai {

std::istream& operator>>(std::istream& in, InformationType& value);
std::ostream& operator<<(std::ostream& out, InformationType value);
std::istream& operator>>(std::istream& in, TemperatureTreeNode& value);
std::ostream& operator<<(std::ostream& out, TemperatureTreeNode value);
std::istream& operator>>(std::istream& in, CombatStrengthType& value);
std::ostream& operator<<(std::ostream& out, CombatStrengthType value);
std::istream& operator>>(std::istream& in, ConditionType& value);
std::ostream& operator<<(std::ostream& out, ConditionType value);
std::istream& operator>>(std::istream& in, ConditionStrength& value);
std::ostream& operator<<(std::ostream& out, ConditionStrength value);
std::istream& operator>>(std::istream& in, CompareType& value);
std::ostream& operator<<(std::ostream& out, CompareType value);
std::istream& operator>>(std::istream& in, ConditionSide& value);
std::ostream& operator<<(std::ostream& out, ConditionSide value);
std::istream& operator>>(std::istream& in, Compare& value);
std::ostream& operator<<(std::ostream& out, Compare value);
std::istream& operator>>(std::istream& in, StrategicObjectType& value);
std::ostream& operator<<(std::ostream& out, StrategicObjectType value);
std::istream& operator>>(std::istream& in, Conditional& value);
std::ostream& operator<<(std::ostream& out, Conditional value);
std::istream& operator>>(std::istream& in, KitType& value);
std::ostream& operator<<(std::ostream& out, KitType value);
std::istream& operator>>(std::istream& in, BotLodLevel& value);
std::ostream& operator<<(std::ostream& out, BotLodLevel value);
std::istream& operator>>(std::istream& in, BAPStatementType& value);
std::ostream& operator<<(std::ostream& out, BAPStatementType value);
std::istream& operator>>(std::istream& in, LandingZoneDirection& value);
std::ostream& operator<<(std::ostream& out, LandingZoneDirection value);
// Read only: any other word gives RMNone, silently.
std::istream& operator>>(std::istream& in, RadioMessage& value);
// Any other word gives Unknown, silently.
std::istream& operator>>(std::istream& in, MapStatus& value);
std::ostream& operator<<(std::ostream& out, MapStatus value);

// The player inputs by the AI's names for them (a subset; PINone is 55).
std::istream& readPlayerInputMap(std::istream& in, kov2::io::PlayerInputMap& value);
std::ostream& writePlayerInputMap(std::ostream& out, kov2::io::PlayerInputMap value);

// Unsigned numbers separated by one character each ("1/2/3"); stops before a
// blank or at the end, the rest stays in the stream.
std::istream& readNumberList(std::istream& in, std::vector<uint32_t>& list);
// Points in their own form ("x/y"), separated by one character each.
std::istream& readPointList(std::istream& in, std::list<kov2::Vec2>& list);

} // namespace tovi::tw::ai

namespace tovi::tw {

// A word that breaks the form leaves a usable brush: 1 x 1 with its cell on
// for bad row lengths, the cells read so far for a character other than
// '*', '-' or '/'.
std::istream& operator>>(std::istream& in, Brush& brush);
std::ostream& operator<<(std::ostream& out, const Brush& brush);

} // namespace tovi::tw

namespace tovi::kov2 {

// An AI enumeration on the console: its reader (never failing for a word)
// and its writer.
template <class E>
struct ConsoleAIEnumType {
    static bool parse(const std::string& text, E& value)
    {
        std::istringstream in(text);
        in >> value;
        return !in.fail();
    }
    static void format(std::string& out, E value)
    {
        std::ostringstream text;
        text << value;
        out += text.str();
    }
};

#define HALVO_AI_CONSOLE_ENUM(Type, typeName)                                \
    template <>                                                              \
    struct ConsoleType<Type> : ConsoleAIEnumType<Type> {                     \
        static const char* name() { return typeName; }                       \
    };

HALVO_AI_CONSOLE_ENUM(tw::ai::InformationType, "ai::InformationType")
HALVO_AI_CONSOLE_ENUM(tw::ai::TemperatureTreeNode, "TemperatureTreeNode")
HALVO_AI_CONSOLE_ENUM(tw::ai::CombatStrengthType, "CombatStrengthType")
HALVO_AI_CONSOLE_ENUM(tw::ai::ConditionStrength, "StrategyCondition::ConditionStrength")
HALVO_AI_CONSOLE_ENUM(tw::ai::CompareType, "StrategyCondition::CompareType")
HALVO_AI_CONSOLE_ENUM(tw::ai::ConditionSide, "StrategyCondition::ConditionSide")
HALVO_AI_CONSOLE_ENUM(tw::ai::Compare, "StrategyCondition::Compare")
HALVO_AI_CONSOLE_ENUM(tw::ai::StrategicObjectType, "AIStrategicObject::StrategicObjectType")
HALVO_AI_CONSOLE_ENUM(tw::ai::Conditional, "StrategyCondition::Conditional")
HALVO_AI_CONSOLE_ENUM(tw::ai::KitType, "KitType")
HALVO_AI_CONSOLE_ENUM(tw::ai::BotLodLevel, "BotLodLevel")
HALVO_AI_CONSOLE_ENUM(tw::ai::BAPStatementType, "BAPStatementType")
HALVO_AI_CONSOLE_ENUM(tw::ai::LandingZoneDirection, "LandingZoneDirection")
HALVO_AI_CONSOLE_ENUM(tw::ai::MapStatus, "StatusMap::Status")
#undef HALVO_AI_CONSOLE_ENUM

// Arguments only: radio messages have no writer.
template <>
struct ConsoleType<tw::ai::RadioMessage> {
    static const char* name() { return "RadioMessage"; }
    static bool parse(const std::string& text, tw::ai::RadioMessage& value)
    {
        std::istringstream in(text);
        in >> value;
        return !in.fail();
    }
    static void format(std::string& out, tw::ai::RadioMessage value) { formatConsoleInt(out, value); }
};

template <>
struct ConsoleType<io::PlayerInputMap> {
    static const char* name() { return "io::PlayerInputMap"; }
    static bool parse(const std::string& text, io::PlayerInputMap& value)
    {
        std::istringstream in(text);
        tw::ai::readPlayerInputMap(in, value);
        return !in.fail();
    }
    static void format(std::string& out, io::PlayerInputMap value)
    {
        std::ostringstream text;
        tw::ai::writePlayerInputMap(text, value);
        out += text.str();
    }
};

} // namespace tovi::kov2
