#include "Engine/Math/MathConsoleTypes.h"

namespace tovi::kov2 {

namespace {
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
} // namespace

// The same reading as the vectors' stream extraction, without a stream: the
// console parses vectors on every template line.
bool parseConsoleVector(const std::string& text, float* const* c, int count)
{
    const char* p = text.c_str();
    bool good = true;
    for (int i = 0; i < count; ++i) {
        if (good && i > 0) {
            while (isBlank(*p))
                ++p;
            if (*p == '\0')
                good = false;
            else
                ++p; // the separator
        }
        float value = 0.0f;
        // A component that does not parse (also one out of range) becomes 0, and so do the rest.
        if (good && !parseConsoleFloatAt(p, value)) {
            value = 0.0f;
            good = false;
        }
        *c[i] = value;
    }
    return good;
}

bool parseConsoleUnsignedVector(const std::string& text, uint32_t* const* c, int count)
{
    const char* p = text.c_str();
    bool good = true;
    for (int i = 0; i < count; ++i) {
        while (isBlank(*p))
            ++p;
        if (good && i > 0) {
            if (*p == '\0')
                good = false;
            else
                ++p; // the separator
        }
        uint32_t value = 0;
        if (good && !parseConsoleUnsigned(p, value)) {
            value = 0;
            good = false;
        }
        *c[i] = value;
        // Past the number just read.
        while (isBlank(*p))
            ++p;
        if (*p == '+' || *p == '-')
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
    }
    return good;
}

void formatConsoleVector(std::string& out, const float* c, int count)
{
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += '/';
        formatConsoleFloat(out, c[i]);
    }
}

} // namespace tovi::kov2
