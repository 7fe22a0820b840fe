/*
 * The grids of a side's force map: ScalarMap (floats) that can be smoothed
 * with a 3 x 3 box filter under a performance-counter deadline and searched
 * for its largest cells, IntMap (ints), and TemperatureTreeCell, the per-cell
 * sums and products of the temperature tree, to which a value is added at a
 * node and carries up to the root scaled by a strategy's modifier table.
 *
 *     int32_t progress = 0;
 *     while (!source.smooth(target, deadline, progress)) { ... next frame ... }
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovi::tw {

class ScalarMap {
public:
    ScalarMap(int32_t xDim, int32_t yDim);

    int32_t getXDim() const { return m_xDim; }
    int32_t getYDim() const { return m_yDim; }
    float& operator()(int32_t x, int32_t y) { return m_cells[size_t(x + y * m_xDim)]; }
    float operator()(int32_t x, int32_t y) const { return m_cells[size_t(x + y * m_xDim)]; }
    void fill(float value);
    void fillRow(int32_t y, float value);

    // Smooths into target. progress is the next interior row (0 at the start,
    // -1 once only the borders are left); false while unfinished. Each call
    // makes at least one row of progress, so a side that is always late still
    // finishes.
    bool smooth(ScalarMap& target, uint64_t deadline, int32_t& progress) const;
    // out[0] the largest cell's index, then smaller ones; -1 where the map has
    // too few cells.
    void findLargest(int32_t n, int32_t* out) const;

private:
    void smoothRow(ScalarMap& target, int32_t y) const;
    void smoothBorders(ScalarMap& target) const;

    int32_t m_xDim;
    int32_t m_yDim;
    std::vector<float> m_cells;
};

class IntMap {
public:
    IntMap(int32_t xDim, int32_t yDim);
    int32_t getXDim() const { return m_xDim; }
    int32_t getYDim() const { return m_yDim; }
    int32_t& operator()(int32_t x, int32_t y) { return m_cells[size_t(x + y * m_xDim)]; }
    int32_t operator()(int32_t x, int32_t y) const { return m_cells[size_t(x + y * m_xDim)]; }
    void fill(int32_t value);

private:
    int32_t m_xDim;
    int32_t m_yDim;
    std::vector<int32_t> m_cells;
};

// Sums and products of the five top-level nodes (TTNTop to TTNHostile).
struct TemperatureTreeCell {
    static constexpr int32_t c_topNodes = 5;

    float sum[c_topNodes] = {0, 0, 0, 0, 0};
    float product[c_topNodes] = {1, 1, 1, 1, 1};

    void clear();
    // Adds v at node k (nothing outside 0 to 40): each node on the way up
    // scales the value by its modifier; the top-level nodes take the value
    // into their sums and multiply their products by x.
    void add(const float* modifiers, int32_t node, float value, float x);
    // The six strengths weighted by the node's strength modifiers, times f.
    void addStrengths(const float* modifiers, int32_t node, const float* strengths, float f, float x);
};

// Parent of a temperature tree node; -1 for the top and outside the tree.
int32_t temperatureTreeParent(int32_t node);

} // namespace tovi::tw
