/*
 * A brush: a rectangle of on and off cells, cell (x, y) at bit x + y * width
 * of its bit array. Scripts write it as rows of '*' (on) and '-' (off) from
 * the top row, rows separated by '/': a 3 x 3 plus is the rows "-*-", "***"
 * and "-*-" joined by '/'.
 * Its text form is in AIStreamOperators.h.
 */
#pragma once

#include <cstdint>

#include "AIPathFinding/BitBuffer.h"

namespace tovi::tw {

class Brush {
public:
    // Stores both sizes; every cell off.
    void size(uint32_t width, uint32_t height)
    {
        m_width = width;
        m_height = height;
        m_cells.setSize(width * height);
    }
    // Cells outside the rectangle are ignored.
    void setCell(uint32_t x, uint32_t y)
    {
        if (x < m_width && y < m_height)
            m_cells.set(x + y * m_width);
    }
    bool getCell(uint32_t x, uint32_t y) const { return x < m_width && y < m_height && m_cells.get(x + y * m_width); }

    uint32_t getWidth() const { return m_width; }
    uint32_t getHeight() const { return m_height; }

private:
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    BitBuffer m_cells;
};

} // namespace tovi::tw
