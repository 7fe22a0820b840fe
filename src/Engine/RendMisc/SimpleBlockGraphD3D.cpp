/*
 * Keeps a ring of value columns and draws it as vertical lines, each value stacked on the ones
 * before it in its column. addValues overwrites the column at m_position and moves on, so
 * m_position also marks the oldest column, from which getColumn and draw count. draw needs a
 * rectangle from setDimensions and a range from setMinMax; colours start as opaque white.
 */
#include "Engine/RendMisc/SimpleBlockGraphD3D.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/IRenderer.h"

namespace tovi::kov2::rend {

namespace {
const char* const c_simpleBlockGraphD3DSource = "Engine\\RendMisc\\SimpleBlockGraphD3D";
}

// m_columns and m_valuesPerColumn have to be declared before m_values, whose size is computed from
// them. A negative count becomes 0, which leaves the ring empty.
SimpleBlockGraphD3D::SimpleBlockGraphD3D(short columns, short valuesPerColumn)
    : m_columns(std::max<short>(columns, 0)), m_valuesPerColumn(std::max<short>(valuesPerColumn, 0)),
      m_values(size_t(m_columns) * size_t(m_valuesPerColumn), 0.f), m_colors(size_t(m_valuesPerColumn), 0xffffffffu)
{
    m_points.reserve(m_values.size() * 2);
}

void SimpleBlockGraphD3D::addValues(const float* values)
{
    if (values == nullptr || m_values.empty())
        return;
    std::copy(values, values + m_valuesPerColumn, m_values.begin() + std::ptrdiff_t(m_position));
    // Counted in values, not columns: with 400 columns of 5, 1995 + 5 = 2000 wraps to 0. Each step
    // is a whole column, so a column never straddles the end.
    m_position = (m_position + size_t(m_valuesPerColumn)) % m_values.size();
    if (m_minMax[0] == 0.f && m_minMax[1] == 0.f)
        DebugMessage(DTAssert, c_simpleBlockGraphD3DSource, __LINE__, "!(m_MinMaxVals[0] == 0.f && m_MinMaxVals[1] == 0.f)")
            << "MinMax vals not set!";
}

bool SimpleBlockGraphD3D::setDimensions(const LineGraphRect& rect)
{
    if (!(rect.top < rect.bottom) || !(rect.left < rect.right))
        return false;
    m_rect = rect;
    m_hasDimensions = true;
    return true;
}

void SimpleBlockGraphD3D::setColors(const uint32_t* colors)
{
    if (colors != nullptr)
        std::copy(colors, colors + m_valuesPerColumn, m_colors.begin());
}

void SimpleBlockGraphD3D::setMinMax(float minimum, float maximum)
{
    m_minMax[0] = minimum;
    m_minMax[1] = maximum;
}

void SimpleBlockGraphD3D::clearValues() { std::fill(m_values.begin(), m_values.end(), 0.f); }

std::vector<float> SimpleBlockGraphD3D::getColumn(int age) const
{
    // A non-empty ring means both counts are above 0, so the divisions below can't be by zero.
    if (m_values.empty() || age < 0 || age >= m_columns)
        return {};
    // With 400 columns of 5 and m_position at 1000, age 0 is column 200 and age 399 is (200 + 399)
    // % 400 = 199.
    size_t column = (m_position / size_t(m_valuesPerColumn) + size_t(age)) % size_t(m_columns);
    auto first = m_values.begin() + std::ptrdiff_t(column * size_t(m_valuesPerColumn));
    return std::vector<float>(first, first + m_valuesPerColumn);
}

void SimpleBlockGraphD3D::draw()
{
    // Without a renderer there is no screen to draw on; that is not a fault.
    if (renderer == nullptr)
        return;
    KOV2_ASSERT_MSG(c_simpleBlockGraphD3DSource, !m_values.empty(), "No valid samples found!");
    KOV2_ASSERT_MSG(c_simpleBlockGraphD3DSource, m_hasDimensions, "No or invalid dimension!");
    if (m_values.empty() || !m_hasDimensions)
        return;
    const float top = float(m_rect.top), bottom = float(m_rect.bottom);
    const float minimum = m_minMax[0], maximum = m_minMax[1];
    auto height = [&](float s) {
        // A range such as the initial 0 to 0 puts everything at the bottom and never reaches the
        // division.
        if (s < minimum || !(maximum > minimum))
            return bottom;
        if (s > maximum)
            return top;
        // Screen y grows downwards: with range 0 to 5120, top 400 and bottom 480, a sum of 1280
        // lands at 480 - 80 / 5120 * 1280 = 460.
        return bottom - (bottom - top) / (maximum - minimum) * (s - minimum);
    };
    const float step = float(m_rect.right - m_rect.left) / float(m_columns);
    m_points.clear();
    // Oldest column first; each value a bar stacked on the ones before it.
    for (int k = 0; k < m_columns; ++k) {
        const size_t column = (m_position / size_t(m_valuesPerColumn) + size_t(k)) % size_t(m_columns);
        const float x = float(m_rect.left) + float(k) * step;
        float sum = 0.f;
        for (short j = 0; j < m_valuesPerColumn; ++j) {
            const float from = height(sum);
            sum += m_values[column * size_t(m_valuesPerColumn) + size_t(j)];
            m_points.push_back({x, from, 0.1f, 1.0f, m_colors[size_t(j)]});
            m_points.push_back({x, height(sum), 0.1f, 1.0f, m_colors[size_t(j)]});
        }
    }
    renderer->drawPrimitiveUser(PTLineList, int32_t(m_points.size() / 2), LineRenderer::c_screenFormat, m_points.data());
}

} // namespace tovi::kov2::rend
