// Commands of the console object Utils: small calculations scripts lack.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Io/ConsoleExpression.h"
#include "Engine/Io/IoConsoleMethods.h"
#include "Engine/Math/MathConsoleTypes.h"

namespace tovi::kov2 {

namespace {

// The result takes the sign of a, as % does in C++: utilsModI(7, 3) is 1 and utilsModI(-7, 3) is
// -1. Returning 0 early for b == -1 changes no answer, since every integer divides evenly by -1.
int utilsModI(int a, int b)
{
    // Division by 0, and INT_MIN % -1, are undefined in C++: both give 0.
    if (b == 0 || b == -1)
        return 0;
    return a % b;
}

// A script gets only the bool. Whatever evaluateCondition writes to error is dropped when the
// function returns.
bool utilsExpr(const std::string& left, const std::string& op, const std::string& right)
{
    std::string error;
    return evaluateCondition(left, op, right, error);
}

// Objects of one source file are initialised from top to bottom, so this scope exists before the
// commands below are made. Keep it above them.
ConsoleObjectScope s_utilsScope("Utils", c_fullAccess);

auto s_modI = consoleCommand(ioConsoleMethods(), "modI", &utilsModI);
// The vector comes in by value and the comma expression returns the changed copy, so the caller's
// vector keeps its old x. A script has to store the result.
auto s_setV3X = consoleCommand(ioConsoleMethods(), "setV3X", [](Vec3 v, float x) { return v.x = x, v; });
auto s_setV3Y = consoleCommand(ioConsoleMethods(), "setV3Y", [](Vec3 v, float y) { return v.y = y, v; });
auto s_setV3Z = consoleCommand(ioConsoleMethods(), "setV3Z", [](Vec3 v, float z) { return v.z = z, v; });
auto s_getV3X = consoleCommand(ioConsoleMethods(), "getV3X", [](const Vec3& v) { return v.x; });
auto s_getV3Y = consoleCommand(ioConsoleMethods(), "getV3Y", [](const Vec3& v) { return v.y; });
auto s_getV3Z = consoleCommand(ioConsoleMethods(), "getV3Z", [](const Vec3& v) { return v.z; });
auto s_expr = consoleCommand(ioConsoleMethods(), "expr", &utilsExpr, consoleDefaults(std::string(), std::string()));
// The wrappers fix the operand types of mathExpr, so a script picks integer, float or vector
// arithmetic through the command's name.
auto s_mathExprI = consoleCommand(ioConsoleMethods(), "mathExprI",
                                  [](int a, const std::string& op, int b) { return mathExpr(a, op, b); });
auto s_mathExprF = consoleCommand(ioConsoleMethods(), "mathExprF",
                                  [](float a, const std::string& op, float b) { return mathExpr(a, op, b); });
auto s_mathExprV2 = consoleCommand(ioConsoleMethods(), "mathExprV2",
                                   [](const Vec2& a, const std::string& op, const Vec2& b) { return mathExpr(a, op, b); });
auto s_mathExprV3 = consoleCommand(ioConsoleMethods(), "mathExprV3",
                                   [](const Vec3& a, const std::string& op, const Vec3& b) { return mathExpr(a, op, b); });
auto s_mathExprV4 = consoleCommand(ioConsoleMethods(), "mathExprV4",
                                   [](const Vec4& a, const std::string& op, const Vec4& b) { return mathExpr(a, op, b); });

} // namespace

} // namespace tovi::kov2
