// Commands of the console object Utils: small calculations scripts lack.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Io/ConsoleExpression.h"
#include "Engine/Io/IoConsoleMethods.h"

namespace tovi::kov2 {

namespace {

int utilsModI(int a, int b)
{
    // Division by 0, and INT_MIN % -1, are undefined in C++: both give 0.
    if (b == 0 || b == -1)
        return 0;
    return a % b;
}

bool utilsExpr(const std::string& left, const std::string& op, const std::string& right)
{
    std::string error;
    return evaluateCondition(left, op, right, error);
}

ConsoleObjectScope s_utilsScope("Utils", c_fullAccess);

auto s_modI = consoleCommand(ioConsoleMethods(), "modI", &utilsModI);
auto s_expr = consoleCommand(ioConsoleMethods(), "expr", &utilsExpr, consoleDefaults(std::string(), std::string()));
auto s_mathExprI = consoleCommand(ioConsoleMethods(), "mathExprI",
                                  [](int a, const std::string& op, int b) { return mathExpr(a, op, b); });
auto s_mathExprF = consoleCommand(ioConsoleMethods(), "mathExprF",
                                  [](float a, const std::string& op, float b) { return mathExpr(a, op, b); });

} // namespace

} // namespace tovi::kov2
