/*
 * Formats into a 512-byte stack buffer and, when the result does not fit, formats again straight
 * into the string.
 */
#include "Engine/Core/ReportText.h"

#include <cstdarg>
#include <cstdio>

namespace tovi::kov2 {

void appendFormat(std::string& text, const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    if (size_t(length) < sizeof(buffer)) {
        text.append(buffer, size_t(length));
    } else {
        size_t start = text.size();
        // The extra byte takes vsnprintf's terminator and is cut off again afterwards.
        text.resize(start + size_t(length) + 1);
        std::vsnprintf(&text[start], size_t(length) + 1, format, again);
        text.resize(start + size_t(length));
    }
    va_end(again);
}

} // namespace tovi::kov2
