#include "AIBotBehaviour/UrgencyCurve.h"

namespace tovi::tw {

namespace {

// 0 below 0, else the value itself, so that NaN passes through unchanged.
float clampToZero(float value) { return value < 0.0f ? 0.0f : value; }

} // namespace

float UCConstant::evaluate(float) const { return m_value; }

float UCLinear::evaluate(float t) const { return clampToZero(t * m_slope + m_offset); }

// A zero denominator divides as IEEE single precision does (an infinity).
float UCXInverse::evaluate(float t) const { return clampToZero(m_numerator / (t * m_slope + m_offset) + m_addend); }

} // namespace tovi::tw
