// Conditions, the arithmetic family and the Utils commands that use them.
#include <gtest/gtest.h>

#include <string>

#include "ConsoleTestSupport.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/ConsoleExpression.h"

using namespace tovi::kov2;

namespace {

TEST(ConsoleExpressionTest, Conditions)
{
    const char* syntax = "Error: Syntax error in expression!";
    // A lone operand leaves op and right empty and is read as a whole number: "0.5" becomes 0 and
    // is false, " -4x" becomes -4 and is true. Equality compares text, so "1" and "1.0" differ.
    // Ordering compares numbers, so "10" is greater than "9", and "a" < "b" is false because
    // neither has a numeric value.
    struct Case {
        const char* left;
        // For "not" and "!" the operator sits in left and its operand here. Operator words are
        // case-sensitive: "and" is known, "AND" is reported as unknown.
        const char* op;
        const char* right;
        // Rows that expect an error also expect false, so the value alone cannot tell a failed
        // condition from a malformed one.
        bool value;
        std::string error;
    } cases[] = {
        {"3", "", "", true, ""},     {"0.5", "", "", false, ""},  {"2.5", "", "", true, ""},
        {"yes", "", "", false, ""},  {" -4x", "", "", true, ""},  {"-0", "", "", false, ""},
        {"abc", "=", "abc", true, ""}, {"abc", "==", "ABC", false, ""}, {"1", "equals", "1.0", false, ""},
        {"a", "!=", "b", true, ""},  {"a", "notEquals", "a", false, ""},
        {"10", ">", "9", true, ""},  {"10", "greaterThan", "9.5", true, ""}, {"a", "<", "b", false, ""},
        {"2", ">=", "2", true, ""},  {"1e1", "greaterOrEqualThan", "10", true, ""},
        {"-1", "lessThan", "abc", true, ""}, {"3", "<=", "2.99", false, ""}, {"2", "lessOrEqualThan", "2", true, ""},
        {"1", "and", "0", false, ""}, {"1", "&&", "2", true, ""}, {"1", "&", "1", true, ""},
        {"1", "or", "0", true, ""},  {"0", "|", "0", false, ""},  {"0", "||", "3", true, ""},
        {"not", "0", "", true, ""},  {"!", "1", "", false, ""},  {"not", "x", "y", false, "Error: Unknown operand in expression \"x\"!"},
        {"", "", "", false, syntax}, {"", "=", "a", false, syntax}, {"5", ">", "", false, syntax},
        {"5", "=>", "3", false, "Error: Unknown operand in expression \"=>\"!"},
        {"a", "AND", "b", false, "Error: Unknown operand in expression \"AND\"!"},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that rows expecting an empty error prove that evaluateCondition
        // clears the text on success.
        std::string error = "stale";
        EXPECT_EQ(evaluateCondition(c.left, c.op, c.right, error), c.value) << c.left << " " << c.op << " " << c.right;
        EXPECT_EQ(error, c.error) << c.left << " " << c.op << " " << c.right;
    }
}

TEST(ConsoleExpressionTest, ArithmeticFamily)
{
    EXPECT_EQ(mathExpr(7, "/", 2), 3);
    // Integer division drops the fraction towards zero, giving -3 and not -4.
    EXPECT_EQ(mathExpr(-7, "div", 2), -3);
    EXPECT_EQ(mathExpr(7, "mul", 3), 21);
    EXPECT_EQ(mathExpr(7, "sub", 9), -2);
    EXPECT_EQ(mathExpr(7, "add", 1), 8);
    // An operator outside the family gives 0 without an error, as does a zero divisor in the next
    // check; the real remainder would be 1.
    EXPECT_EQ(mathExpr(7, "%", 2), 0);
    EXPECT_EQ(mathExpr(7, "/", 0), 0);
    EXPECT_EQ(mathExpr(-2147483647 - 1, "/", -1), -2147483647 - 1); // wraps instead of trapping
    EXPECT_EQ(mathExpr(2147483647, "+", 1), -2147483647 - 1);
    EXPECT_FLOAT_EQ(mathExpr(7.0f, "/", 2.0f), 3.5f);
    EXPECT_FLOAT_EQ(mathExpr(7.0f, "pow", 2.0f), 0.0f);
    EXPECT_EQ(mathExpr(Vec3(1, 2, 3), "+", Vec3(1, 1, 1)), Vec3(2, 3, 4));
    EXPECT_EQ(mathExpr(Vec2(1, 2), "sub", Vec2(1, 1)), Vec2(0, 1));
    // Vectors support only addition and subtraction here; "mul" and "/" give a zero vector.
    EXPECT_EQ(mathExpr(Vec3(1, 2, 3), "mul", Vec3(1, 1, 1)), Vec3());
    EXPECT_EQ(mathExpr(Vec4(1, 1, 1, 1), "/", Vec4(2, 2, 2, 2)), Vec4());
}

TEST(UtilsCommandsTest, EachCommandThroughTheConsole)
{
    halvo::test::registerConsoleTestBindings();
    Console console(true);
    // Names on a line are replaced by their values, operators included, so "Utils.expr v_a v_op 3"
    // is evaluated as 5 > 3.
    console.defineVariable("v_a", "5");
    console.defineVariable("v_op", ">");
    // The remainder takes the sign of the dividend, so -7 and 3 give -1, and a zero divisor gives
    // 0. Vector components may be separated by slashes or commas, and reading stops at the first
    // one that is not a number: "1/x/3" becomes 1/0/0. An incomplete condition such as "5 >" is a
    // normal result of "0", not an error outcome.
    struct Case {
        const char* line;
        const char* result;
    } cases[] = {
        {"Utils.modI 7 3", "1"},
        {"Utils.modI -7 3", "-1"},
        {"Utils.modI 7 0", "0"},
        {"Utils.modI -2147483648 -1", "0"},
        {"Utils.setV3X 1/2/3 9", "9/2/3"},
        {"Utils.setV3Y 1/2/3 9", "1/9/3"},
        {"Utils.setV3Z 1/2/3 0.5", "1/2/0.5"},
        {"Utils.getV3X 1/2/3", "1"},
        {"Utils.getV3Y 1,2.5,3", "2.5"},
        {"Utils.getV3Z 1/2/3", "3"},
        {"Utils.expr 5 greaterThan 3", "1"},
        {"Utils.expr 5 >", "0"},
        {"Utils.expr v_a v_op 3", "1"},
        {"Utils.expr 1", "1"},
        {"Utils.expr not 1", "0"},
        {"Utils.expr 2 < 1", "0"},
        {"Utils.mathExprI 7 / 2", "3"},
        {"Utils.mathExprI v_a + 1", "6"},
        {"Utils.mathExprF 1 div 4", "0.25"},
        {"Utils.mathExprF 7 / 2", "3.5"},
        {"Utils.mathExprV2 1/2 + 3/4", "4/6"},
        {"Utils.mathExprV3 1/2/3 - 1/1/1", "0/1/2"},
        {"Utils.mathExprV4 1/1/1/1 mul 2/2/2/2", "0/0/0/0"},
        {"Utils.mathExprV3 1/x/3 + 0/0/0", "1/0/0"},
    };
    for (const Case& c : cases) {
        std::string result;
        EXPECT_EQ(console.executeLine(c.line, result, c_totalAccess), LOResult) << c.line << ": " << result;
        EXPECT_EQ(result, c.result) << c.line;
    }
    std::string result;
    // The arrow stores the result in the variable. The table's "v_a + 1" row only read v_a, which
    // is still 5 here, so 6 is stored.
    EXPECT_EQ(console.executeLine("Utils.mathExprI v_a + 1 -> v_a", result, c_totalAccess), LOResult);
    EXPECT_EQ(*console.findVariable("v_a"), "6");
    EXPECT_EQ(console.executeLine("Utils.expr", result, c_totalAccess), LOError);
    EXPECT_EQ(result, "Too few arguments, the min no of arguments is 1!");
    EXPECT_EQ(console.executeLine("Utils.modI 1", result, c_totalAccess), LOError);
    // The same line succeeds in the table with c_totalAccess, so the access level alone causes
    // this error.
    EXPECT_EQ(console.executeLine("Utils.modI 7 3", result, c_endUserAccess), LOError);
    EXPECT_EQ(result, "Unauthorised method!");
}

} // namespace
