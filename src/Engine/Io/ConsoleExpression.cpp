/*
 * Evaluates script conditions and small arithmetic whose operators arrive as text. A condition is
 * first sorted by which of its three texts are empty, then its operator is looked up in a table of
 * spellings, and the operands are compared as texts, as floats or as truths. Arithmetic matches
 * its operator by symbol or word, with the vector overloads sharing one template. Nothing is kept
 * between calls. An unknown operator sets an error message in a condition, but in arithmetic just
 * gives a zero value.
 */
#include "Engine/Io/ConsoleExpression.h"

#include <climits>
#include <cstdlib>

#include "Engine/Core/ConsoleTypes.h"

namespace tovi::kov2 {

namespace {

enum Operator { OpNone, OpEqual, OpNotEqual, OpGreater, OpGreaterOrEqual, OpLess, OpLessOrEqual, OpAnd, OpOr };

// Matches the whole spelling and its case, so "and" is found while "AND" gives OpNone.
Operator findOperator(const std::string& op)
{
    struct Form {
        const char* text;
        Operator op;
    };
    static const Form forms[] = {
        {"=", OpEqual},          {"==", OpEqual},        {"equals", OpEqual},
        {"!=", OpNotEqual},      {"notEquals", OpNotEqual},
        {">", OpGreater},        {"greaterThan", OpGreater},
        {">=", OpGreaterOrEqual}, {"greaterOrEqualThan", OpGreaterOrEqual},
        {"<", OpLess},           {"lessThan", OpLess},
        {"<=", OpLessOrEqual},   {"lessOrEqualThan", OpLessOrEqual},
        {"&", OpAnd},            {"&&", OpAnd},          {"and", OpAnd},
        {"|", OpOr},             {"||", OpOr},           {"or", OpOr},
    };
    for (const Form& form : forms)
        if (op == form.text)
            return form.op;
    return OpNone;
}

// The text read as a float from its start; 0 when it does not begin with a number.
float numericValue(const std::string& text)
{
    // Text without a leading number takes part in orderings as 0, so "abc" > "-1" is true.
    float value = 0;
    if (!parseConsoleFloat(text.c_str(), value))
        return 0;
    return value;
}

bool isArithmetic(const std::string& op, const char* symbol, const char* word) { return op == symbol || op == word; }

} // namespace

bool consoleTruth(const std::string& text)
{
    // Read as an integer: "2.5" is true, "0.9" false; the sign of an overflowing number is kept.
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    // Looking for one nonzero digit avoids converting the number, so its length cannot overflow
    // anything. "-007" passes the sign and two zeros and is true at 7; "0.9" stops at the point
    // and is false.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (*p != '0')
            return true;
    return false;
}

bool evaluateCondition(const std::string& left, const std::string& op, const std::string& right, std::string& error)
{
    // Cleared first so that a message from an earlier call cannot be taken for a failure of this
    // one.
    error.clear();
    if (left.empty()) {
        error = "Error: Syntax error in expression!";
        return false;
    }
    if (op.empty())
        return consoleTruth(left);
    // With negation the operand sits in the op slot: "!", "0", "" gives true. This must come
    // before the empty-right test, which would report it as a syntax error.
    if ((left == "!" || left == "not") && right.empty())
        return !consoleTruth(op);
    // An operand that became empty through substitution also ends here, so a comparison with an
    // empty text is an error, not false or true.
    if (right.empty()) {
        error = "Error: Syntax error in expression!";
        return false;
    }
    switch (findOperator(op)) {
    // Equality compares characters, not values: "1" = "1.0" is false, although "1" >= "1.0" is
    // true.
    case OpEqual:
        return left == right;
    case OpNotEqual:
        return left != right;
    case OpGreater:
        return numericValue(left) > numericValue(right);
    case OpGreaterOrEqual:
        return numericValue(left) >= numericValue(right);
    case OpLess:
        return numericValue(left) < numericValue(right);
    case OpLessOrEqual:
        return numericValue(left) <= numericValue(right);
    // "&" is logical like "&&", not bitwise: "1" & "2" is true.
    case OpAnd:
        return consoleTruth(left) && consoleTruth(right);
    case OpOr:
        return consoleTruth(left) || consoleTruth(right);
    case OpNone:
        break;
    }
    // Only OpNone reaches this point, since every other case returns.
    error = "Error: Unknown operand in expression \"" + op + "\"!";
    return false;
}

int mathExpr(int left, const std::string& op, int right)
{
    // Wrapping two's-complement arithmetic: overflow must not be undefined.
    auto wrap = [](long long v) { return static_cast<int>(static_cast<unsigned int>(v)); };
    // The sum is formed in long long and then cut to 32 bits: 2147483647 + 1 becomes -2147483648.
    if (isArithmetic(op, "+", "add"))
        return wrap(static_cast<long long>(left) + right);
    if (isArithmetic(op, "-", "sub"))
        return wrap(static_cast<long long>(left) - right);
    if (isArithmetic(op, "*", "mul"))
        return wrap(static_cast<long long>(left) * right);
    if (isArithmetic(op, "/", "div")) {
        if (right == 0)
            return 0;
        // Widening also covers -2147483648 / -1, whose quotient does not fit an int and wraps back
        // to -2147483648. Fractions are cut toward zero, so -7 / 2 is -3.
        return wrap(static_cast<long long>(left) / right);
    }
    return 0;
}

float mathExpr(float left, const std::string& op, float right)
{
    if (isArithmetic(op, "+", "add"))
        return left + right;
    if (isArithmetic(op, "-", "sub"))
        return left - right;
    if (isArithmetic(op, "*", "mul"))
        return left * right;
    if (isArithmetic(op, "/", "div"))
        return left / right;
    return 0;
}

namespace {
// V needs +, - and a default constructor; V() is the answer for every other operator, "*" and "/"
// included.
template <class V>
V vectorExpr(const V& left, const std::string& op, const V& right)
{
    if (isArithmetic(op, "+", "add"))
        return left + right;
    if (isArithmetic(op, "-", "sub"))
        return left - right;
    return V();
}
} // namespace

Vec2 mathExpr(const Vec2& left, const std::string& op, const Vec2& right) { return vectorExpr(left, op, right); }
Vec3 mathExpr(const Vec3& left, const std::string& op, const Vec3& right) { return vectorExpr(left, op, right); }
Vec4 mathExpr(const Vec4& left, const std::string& op, const Vec4& right) { return vectorExpr(left, op, right); }

} // namespace tovi::kov2
