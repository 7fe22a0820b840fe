/*
 * Running averages of strengths per combat strength type (infantry, light,
 * heavy and naval armour, submarine, air), as the strategic AI keeps them
 * for its areas and sides. A new sample set is blended in with the weight of
 * the accumulator's factor against the samples it holds:
 *
 *     int32_t counts[6] = {};
 *     float sums[6] = {};
 *     AI::addStrengthSample(strengths, CSTInfantry, sums, counts, 6);
 *     accumulator.blend(sums, counts);
 */
#pragma once

#include <cstdint>

#include "AIUtils/AIEnums.h"

namespace tovi::tw {

class StrengthAccumulator {
public:
    static constexpr int c_types = ai::CSTNumberOfTypes;

    StrengthAccumulator() = default;
    explicit StrengthAccumulator(float factor) : m_factor(factor) {}

    // Each type k: value = (n * value + f * values[k]) / (n + f), the same
    // for the counts, n the sample number and f the factor; n stays.
    void blend(const float values[c_types], const int32_t counts[c_types]);
    // The twelve values and the sample number; the factor stays.
    void assign(const StrengthAccumulator& other);
    // Adds the other's values, counts and sample number.
    void add(const StrengthAccumulator& other);
    void clear();

    float getFactor() const { return m_factor; }
    float getStrength(int type) const { return m_strengths[type]; }
    float getCount(int type) const { return m_counts[type]; }
    int32_t getSampleNumber() const { return m_sampleNumber; }
    void setSampleNumber(int32_t number) { m_sampleNumber = number; }

private:
    float m_factor = 1.0f;
    float m_strengths[c_types] = {};
    float m_counts[c_types] = {};
    int32_t m_sampleNumber = 0;
};

namespace AI {

// sums[i] += values[i] for the first n entries; then counts[typeIndex] += 1.
void addStrengthSample(const float* values, int typeIndex, float* sums, int32_t* counts, int n);
// The first n entries of both to 0.
void clearStrengthArrays(float* a, float* b, int n);

} // namespace AI

} // namespace tovi::tw
