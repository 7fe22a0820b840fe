/*
 * The framework's small string functions: heap copies of narrow and wide
 * texts, narrowing and widening, and the number-to-text forms that data
 * objects show. All allocation goes through the global allocator and answers
 * null when memory runs out.
 */
#pragma once

#include "TwLumo/Lumo.h"

namespace tovi::lumo {

// Heap copy with its terminator; null stays null.
char* copyString(const char* text);
void freeString(char** slot);
// The slot's text becomes a copy of text; false, the old text kept, only
// when memory ran out.
bool replaceString(char** slot, const char* text);
// Heap copy; null and the empty text give null.
wchar16* copyWideString(const wchar16* text);
void freeWideString(wchar16** slot);
// Null counts 0.
int wideLength(const wchar16* text);

// Each unit's low byte, up to and with the terminator.
void narrowCopy(char* dst, const wchar16* src);
// Each byte zero-extended, up to and with the terminator.
void widenCopy(wchar16* dst, const char* src);
// Replaces every what by with; the count replaced (null text: 0).
int replaceChar(char* text, char with, char what);
// The first 64 units at most, narrowed, read as a decimal number.
float wideToFloat(const wchar16* text);

// Room floatToText needs for any value with the given decimals: a sign, ten
// integer digits, the point, the decimals and the terminator.
constexpr int floatTextSize(int decimals) { return 13 + decimals; }
// An optional '-', the integer part truncated toward zero (at least "0"),
// and with decimals > 0 a '.' and exactly that many digits, each the
// fraction times ten truncated (no rounding). The buffer holds at least
// floatTextSize(decimals) bytes, decimals at most 31. An integer part beyond
// 32 bits saturates at 2147483647; NaN writes as 0.
void floatToText(int decimals, char* buffer, float value);
// "%i"; the buffer holds at least 12 bytes.
void intToText(int value, char* buffer);

} // namespace tovi::lumo
