/*
 * Records single values in a ring and draws them, oldest first, as one connected line inside a
 * screen rectangle. addValue stores the value with the colour it earns at that moment and widens
 * the received extremes; m_next is the slot to write next and m_count the number of slots filled.
 * draw scales by those extremes when auto-scaling, otherwise by the range from setMinMax, which
 * has to be set before values are added because it empties the ring.
 */
#include "Engine/RendMisc/SimpleLineGraphD3D.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/IRenderer.h"

namespace tovi::kov2::rend {

namespace {
const char* const c_simpleLineGraphD3DSource = "Engine\\RendMisc\\SimpleLineGraphD3D";
}

SimpleLineGraphD3D::SimpleLineGraphD3D(short sampleCount)
{
    if (sampleCount > 0) {
        m_samples.assign(size_t(sampleCount), 0.f);
        m_sampleColors.assign(size_t(sampleCount), 0u);
        // Room for all samples plus the four points of the minimum and maximum lines, so draw
        // needn't reallocate.
        m_points.reserve(size_t(sampleCount) + 4);
    }
}

bool SimpleLineGraphD3D::setDimension(const LineGraphRect& rect)
{
    if (!(rect.top < rect.bottom) || !(rect.left < rect.right))
        return false;
    m_rect = rect;
    m_hasDimension = true;
    return true;
}

void SimpleLineGraphD3D::setColors(uint32_t normal, uint32_t valley, uint32_t peak)
{
    m_colors[0] = normal;
    m_colors[1] = valley;
    m_colors[2] = peak;
}

// Zeroing m_count hides the old samples and their colours from draw and the getters. The received
// extremes are kept.
void SimpleLineGraphD3D::setMinMax(float minimum, float maximum)
{
    m_MinMaxVals[0] = minimum;
    m_MinMaxVals[1] = maximum;
    for (float& sample : m_samples)
        sample = 0.f;
    m_next = 0;
    m_count = 0;
}

void SimpleLineGraphD3D::setAutoScale(int flag) { m_autoScale = flag != 0; }

bool SimpleLineGraphD3D::setThresholds(float low, float high)
{
    // Equal or NaN limits are refused too, and the old thresholds stay in force.
    if (!(low < high))
        return false;
    m_thresholds[0] = low;
    m_thresholds[1] = high;
    return true;
}

void SimpleLineGraphD3D::setUseThresholdColors(bool use) { m_useThresholdColors = use; }

void SimpleLineGraphD3D::setShowMinMaxLines(bool show) { m_showMinMaxLines = show; }

uint32_t SimpleLineGraphD3D::colorOf(float value) const
{
    if (!m_useThresholdColors)
        return m_colors[0];
    KOV2_ASSERT_MSG(c_simpleLineGraphD3DSource, m_colors[1] + m_colors[2] != 0, "No valley/peak colors defined!");
    KOV2_ASSERT_MSG(c_simpleLineGraphD3DSource, m_thresholds[0] != 0.f || m_thresholds[1] != 0.f, "No thresholds defined!");
    // The comparisons are strict: with thresholds 10 and 50, the values 10 and 50 themselves keep
    // the normal colour.
    if (value < m_thresholds[0])
        return m_colors[1];
    if (value > m_thresholds[1])
        return m_colors[2];
    return m_colors[0];
}

void SimpleLineGraphD3D::addValue(float value)
{
    if (!m_autoScale && m_MinMaxVals[0] == 0.f && m_MinMaxVals[1] == 0.f)
        DebugMessage(DTAssert, c_simpleLineGraphD3DSource, __LINE__, "!(m_MinMaxVals[0] == 0.f && m_MinMaxVals[1] == 0.f)")
            << "MinMax vals not set!";
    // The extremes also cover values that the ring has since overwritten.
    if (!m_anyReceived || value < m_received[0])
        m_received[0] = value;
    if (!m_anyReceived || value > m_received[1])
        m_received[1] = value;
    m_anyReceived = true;
    if (m_samples.empty())
        return;
    m_samples[size_t(m_next)] = value;
    // The colour is fixed on arrival, so later changes of colours or thresholds affect only new
    // samples.
    m_sampleColors[size_t(m_next)] = colorOf(value);
    m_next = (m_next + 1) % int(m_samples.size());
    if (m_count < int(m_samples.size()))
        ++m_count;
}

template <class T>
std::vector<T> SimpleLineGraphD3D::inOrder(const std::vector<T>& ring) const
{
    std::vector<T> values;
    int size = int(ring.size());
    // Adding size keeps the dividend from going negative, as m_count never exceeds it. In a full
    // ring of 4 with m_next at 1, the first index is (1 - 4 + 0 + 4) % 4 = 1, the oldest sample.
    for (int i = 0; i < m_count; ++i)
        values.push_back(ring[size_t((m_next - m_count + i + size) % size)]);
    return values;
}

std::vector<float> SimpleLineGraphD3D::getValues() const { return inOrder(m_samples); }

std::vector<uint32_t> SimpleLineGraphD3D::getSampleColors() const { return inOrder(m_sampleColors); }

float SimpleLineGraphD3D::heightOf(float value, float minimum, float maximum) const
{
    const float top = float(m_rect.top), bottom = float(m_rect.bottom);
    // The second test also catches auto-scaling over identical values, where the division below
    // would be by zero; the line then lies along the bottom.
    if (value <= minimum || !(maximum > minimum))
        return bottom;
    if (value >= maximum)
        return top;
    return bottom - (bottom - top) / (maximum - minimum) * (value - minimum);
}

void SimpleLineGraphD3D::draw()
{
    // Without a renderer there is no screen to draw on; that is not a fault.
    if (renderer == nullptr)
        return;
    KOV2_ASSERT_MSG(c_simpleLineGraphD3DSource, !m_samples.empty(), "No valid samples found!");
    KOV2_ASSERT_MSG(c_simpleLineGraphD3DSource, m_hasDimension, "No or invalid dimension!");
    // A line strip needs at least two points.
    if (m_samples.empty() || !m_hasDimension || m_count < 2)
        return;
    const float minimum = m_autoScale ? m_received[0] : m_MinMaxVals[0];
    const float maximum = m_autoScale ? m_received[1] : m_MinMaxVals[1];
    const float left = float(m_rect.left), right = float(m_rect.right);
    // Spaced by the ring's size, not by m_count: 100 slots over 200 pixels give a step of 2, so a
    // half-filled graph ends at left + 98.
    const float step = (right - left) / float(m_samples.size());
    m_points.clear();
    if (m_showMinMaxLines) {
        const float high = heightOf(m_received[1], minimum, maximum);
        const float low = heightOf(m_received[0], minimum, maximum);
        // Ordered right, left, left, right because the strip joins neighbours: the link between
        // the two level lines runs along the left edge.
        m_points.push_back({right, high, 0.2f, 1.0f, 0u});
        m_points.push_back({left, high, 0.2f, 1.0f, 0u});
        m_points.push_back({left, low, 0.2f, 1.0f, 0u});
        m_points.push_back({right, low, 0.2f, 1.0f, 0u});
    }
    const int size = int(m_samples.size());
    for (int k = 0; k < m_count; ++k) {
        const size_t i = size_t((m_next - m_count + k + size) % size);
        m_points.push_back({left + float(k) * step, heightOf(m_samples[i], minimum, maximum), 0.1f, 1.0f,
                            m_sampleColors[i]});
    }
    // A strip of n points has n - 1 segments: 100 samples with the four extra points make 103.
    renderer->drawPrimitiveUser(PTLineStrip, int32_t(m_points.size()) - 1, LineRenderer::c_screenFormat,
                                m_points.data());
}

} // namespace tovi::kov2::rend
