/*
 * Keeps a strength and a count per type together with the sample number that weighs them. Blending
 * reads that number but leaves it alone, so the caller sets it, whereas add, assign and clear
 * change it along with the values.
 */
#include "AIUtils/StrengthAccumulator.h"

#include "AIUtils/IndexCheck.h"

namespace tovi::tw {

// With 3 samples held, factor 1, an average of 10 and a new value of 2, the result is (3 * 10 + 1
// * 2) / 4 = 8. The sample number and factor must not add up to 0.
void StrengthAccumulator::blend(const float values[c_types], const int32_t counts[c_types])
{
    const float w = float(m_sampleNumber);
    const float f = m_factor;
    for (int k = 0; k < c_types; ++k) {
        m_strengths[k] = (w * m_strengths[k] + f * values[k]) / (w + f);
        m_counts[k] = (w * m_counts[k] + f * float(counts[k])) / (w + f);
    }
}

void StrengthAccumulator::assign(const StrengthAccumulator& other)
{
    for (int k = 0; k < c_types; ++k) {
        m_strengths[k] = other.m_strengths[k];
        m_counts[k] = other.m_counts[k];
    }
    m_sampleNumber = other.m_sampleNumber;
}

// Plain sums, not a weighted mean: 4 with 2 samples plus 6 with 3 samples gives 10 with 5.
void StrengthAccumulator::add(const StrengthAccumulator& other)
{
    for (int k = 0; k < c_types; ++k) {
        m_strengths[k] += other.m_strengths[k];
        m_counts[k] += other.m_counts[k];
    }
    m_sampleNumber += other.m_sampleNumber;
}

void StrengthAccumulator::clear()
{
    for (int k = 0; k < c_types; ++k)
        m_strengths[k] = m_counts[k] = 0.0f;
    m_sampleNumber = 0;
}

namespace AI {

void addStrengthSample(const float* values, int typeIndex, float* sums, int32_t* counts, int n)
{
    // The strengths are added before the type is checked, so an object of unknown type still
    // counts in the sums.
    for (int i = 0; i < n; ++i)
        sums[i] += values[i];
    // The type comes from an object's template: one outside the table counts nowhere.
    if (isTableIndex(typeIndex, size_t(n > 0 ? n : 0), "AIUtils\\StrengthAccumulator", "Combat strength type"))
        counts[typeIndex] += 1;
}

void clearStrengthArrays(float* a, float* b, int n)
{
    for (int i = 0; i < n; ++i)
        a[i] = b[i] = 0.0f;
}

} // namespace AI

} // namespace tovi::tw
