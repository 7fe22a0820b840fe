#include "Engine/Core/ConsoleTypes.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace tovi::kov2 {

namespace {

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

const char* skipBlanks(const char* p)
{
    while (isBlank(*p))
        ++p;
    return p;
}

// Reads [sign]digits as a 64-bit magnitude; false without digits or on overflow.
// end, when given, receives the position after the digits.
bool readInteger(const char* text, bool allowMinus, bool& negative, uint64_t& magnitude, const char** end = nullptr)
{
    const char* p = skipBlanks(text);
    negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        if (negative && !allowMinus)
            return false;
        ++p;
    }
    if (!isDigit(*p))
        return false;
    magnitude = 0;
    for (; isDigit(*p); ++p) {
        uint64_t digit = static_cast<uint64_t>(*p - '0');
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    if (end != nullptr)
        *end = p;
    return true;
}

// Length of a decimal floating-point number at p ([sign]digits[.digits][e[sign]digits]),
// 0 when there is none.
size_t scanDecimal(const char* p)
{
    const char* start = p;
    if (*p == '+' || *p == '-')
        ++p;
    bool digits = false;
    while (isDigit(*p)) {
        ++p;
        digits = true;
    }
    if (*p == '.') {
        ++p;
        while (isDigit(*p)) {
            ++p;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-')
            ++e;
        if (isDigit(*e)) {
            while (isDigit(*e))
                ++e;
            p = e;
        }
    }
    return static_cast<size_t>(p - start);
}

// Parses the scanned number; hexadecimal, "inf" and "nan" never reach the converter.
template <class T, class Convert>
bool convertDecimal(const char*& cursor, T& value, Convert convert)
{
    const char* p = skipBlanks(cursor);
    size_t length = scanDecimal(p);
    if (length == 0)
        return false;
    char buffer[128];
    std::string longText;
    const char* text = buffer;
    if (length < sizeof(buffer)) {
        for (size_t i = 0; i < length; ++i)
            buffer[i] = p[i];
        buffer[length] = '\0';
    } else {
        longText.assign(p, length);
        text = longText.c_str();
    }
    value = convert(text, nullptr);
    cursor = p + length;
    return true;
}

} // namespace

bool parseConsoleIntAt(const char*& cursor, int& value)
{
    bool negative = false;
    uint64_t magnitude = 0;
    const char* end = cursor;
    if (!readInteger(cursor, true, negative, magnitude, &end))
        return false;
    if (negative ? magnitude > uint64_t(std::numeric_limits<int>::max()) + 1 : magnitude > uint64_t(std::numeric_limits<int>::max()))
        return false;
    value = negative ? static_cast<int>(-static_cast<int64_t>(magnitude)) : static_cast<int>(magnitude);
    cursor = end;
    return true;
}

bool parseConsoleInt(const char* text, int& value) { return parseConsoleIntAt(text, value); }

bool parseConsoleUnsigned(const char* text, uint32_t& value)
{
    bool negative = false;
    uint64_t magnitude = 0;
    if (!readInteger(text, false, negative, magnitude) || magnitude > std::numeric_limits<uint32_t>::max())
        return false;
    value = static_cast<uint32_t>(magnitude);
    return true;
}

bool parseConsoleFloatAt(const char*& cursor, float& value)
{
    float f = 0;
    if (!convertDecimal(cursor, f, [](const char* t, char** e) { return std::strtof(t, e); }))
        return false;
    // Out of range: the value is kept, as for any text that does not convert.
    if (std::isinf(f))
        return false;
    value = f;
    return true;
}

bool parseConsoleFloat(const char* text, float& value) { return parseConsoleFloatAt(text, value); }

bool parseConsoleDouble(const char* text, double& value)
{
    double d = 0;
    if (!convertDecimal(text, d, [](const char* t, char** e) { return std::strtod(t, e); }) || std::isinf(d))
        return false;
    value = d;
    return true;
}

void formatConsoleInt(std::string& out, int64_t value)
{
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

void formatConsoleUnsigned(std::string& out, uint64_t value)
{
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

void formatConsoleFloat(std::string& out, double value)
{
    // The general form with 6 significant digits, as a default text stream writes it.
    char buffer[32];
    int n = std::snprintf(buffer, sizeof(buffer), "%g", value);
    if (n > 0)
        out.append(buffer, static_cast<size_t>(n < int(sizeof(buffer)) ? n : int(sizeof(buffer)) - 1));
}

} // namespace tovi::kov2
