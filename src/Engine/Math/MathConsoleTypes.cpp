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

void formatConsoleVector(std::string& out, const float* c, int count)
{
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += '/';
        formatConsoleFloat(out, c[i]);
    }
}

} // namespace tovi::kov2
