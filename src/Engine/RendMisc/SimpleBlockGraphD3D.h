/*
 * An on-screen block graph: a ring of the last N columns, each a stack of
 * coloured bars, one bar per value of a row (row i in colour i), inside a
 * screen rectangle and a fixed value range.
 *
 *     SimpleBlockGraphD3D graph(400, 5);        // 400 columns of 5 values
 *     graph.setDimensions({500, 400, 700, 480});
 *     graph.setColors(colours);                 // 5 ARGB values
 *     graph.setMinMax(0.f, 5120.f);
 *     graph.addValues(values);                  // 5 values, per sample
 *     graph.draw();                             // per frame; draws nothing without a renderer
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/RendMisc/SimpleLineGraphD3D.h"

namespace tovi::kov2::rend {

class SimpleBlockGraphD3D {
public:
    SimpleBlockGraphD3D(short columns, short valuesPerColumn);
    SimpleBlockGraphD3D(const SimpleBlockGraphD3D&) = delete;
    SimpleBlockGraphD3D& operator=(const SimpleBlockGraphD3D&) = delete;

    // valuesPerColumn values become the newest column, overwriting the oldest once the ring is full.
    void addValues(const float* values);
    // False, changing nothing, unless top is above bottom and left is left of right.
    bool setDimensions(const LineGraphRect& rect);
    // valuesPerColumn ARGB colours, copied.
    void setColors(const uint32_t* colors);
    void setOption(int option) { m_option = option; }
    void setMinMax(float minimum, float maximum);
    void clearValues();
    void draw();

    short getColumns() const { return m_columns; }
    short getValuesPerColumn() const { return m_valuesPerColumn; }
    const LineGraphRect& getDimensions() const { return m_rect; }
    uint32_t getColor(int value) const { return m_colors[size_t(value)]; }
    float getMinimum() const { return m_minMax[0]; }
    float getMaximum() const { return m_minMax[1]; }
    // The values of a column: 0 the oldest kept, columns - 1 the newest.
    std::vector<float> getColumn(int age) const;

private:
    short m_columns;
    short m_valuesPerColumn;
    std::vector<float> m_values;
    std::vector<uint32_t> m_colors;
    size_t m_position = 0; // in values
    LineGraphRect m_rect;
    bool m_hasDimensions = false;
    int m_option = 0;
    float m_minMax[2] = {0.f, 0.f};
    // Screen vertices of the last draw: two per bar segment.
    std::vector<ScreenLineVertex> m_points;
};

} // namespace tovi::kov2::rend
