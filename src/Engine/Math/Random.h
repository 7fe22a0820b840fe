/*
 * Deterministic random numbers for gameplay and effects, and the
 * four-value description of a random quantity that templates store.
 *
 * Random is a Lehmer generator modulo 2^31 - 1 (multiplier 630360016, applied
 * as 24112 then 26143). It is a plain value: copying it copies its sequence.
 * State 0 is a fixed point. Code that needs a reproducible sequence keeps a
 * generator of its own and sets its state; everything else draws from
 * sharedRandom.
 *
 * RandomDistribution text form: type name, a, b and the random-sign flag
 * separated by "/", e.g. CRD_UNIFORM/1/3/0.
 */
#pragma once

#include <cstdint>
#include <iosfwd>

namespace tovi::kov2 {

// Start state of the shared generator and of default-constructed generators.
constexpr int32_t c_randomDefaultState = 1973272912;

class Random {
public:
    constexpr Random() = default;
    constexpr explicit Random(int32_t state) : m_state(state) {}

    int32_t getState() const { return m_state; }
    void setState(int32_t state) { m_state = state; }

    // Advances the state and returns it (0 to 2^31 - 2).
    int32_t next();
    // A float in (0, 1]; never 0, and 1 is possible.
    float nextFloat();
    // a + nextFloat * (b - a)
    float uniform(float a, float b);
    float exponential(float mean);
    // Standard normal draw (polar method). Each round yields two values; the
    // second is kept in one cache shared by all generators for the next call.
    float normal();
    float normal(float mean, float deviation);
    // Draw by distribution type: 0 a, 1 uniform(a, b), 2 exponential(a),
    // 3 normal with mean a and deviation b; other types give 0.
    float value(int32_t type, float a, float b);

private:
    int32_t m_state = c_randomDefaultState;
};

// The engine's process-wide generator; never reseeded.
extern Random sharedRandom;

enum RandomDistributionType {
    CRD_NONE = 0,
    CRD_UNIFORM = 1,
    CRD_EXPONENTIAL = 2,
    CRD_NORMAL = 3,
};

// The default record is the constant 1.
struct RandomDistribution {
    int32_t type = CRD_NONE;
    float a = 1.0f;
    float b = 0.0f;
    // With the flag the drawn value is negated with odds one half.
    bool randomSign = false;

    float getValue(Random& generator = sharedRandom) const;
    // Both parameters finite (a refused console text leaves a NaN).
    bool isFinite() const;
    // The constant x.
    static RandomDistribution constant(float x) { return RandomDistribution{CRD_NONE, x, 0.0f, false}; }
};

std::ostream& operator<<(std::ostream& out, const RandomDistribution& d);
// Unknown type names read as CRD_NONE; a name longer than 63 characters or
// a missing "/" sets the fail bit.
std::istream& operator>>(std::istream& in, RandomDistribution& d);

} // namespace tovi::kov2
