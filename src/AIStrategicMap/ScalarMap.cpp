#include "AIStrategicMap/ScalarMap.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

#include "AIUtils/AIEnums.h"
#include "Engine/Core/DebugMessage.h"
#include "Platform/PlatformTime.h"

namespace tovi::tw {

namespace {

constexpr const char* c_scalarMapSource = "AIStrategicMap\\ScalarMap";
constexpr float c_ninth = 0.11111111f;
constexpr float c_sixth = 0.16666667f;
constexpr int32_t c_treeNodes = 41;

// Dimensions below 1 are taken as 1, so no grid is ever empty.
int32_t atLeastOne(int32_t value) { return value < 1 ? 1 : value; }

constexpr int8_t c_parents[c_treeNodes] = {
    -1, 0, 0, 1, 1, 2, 2,       // Top; Dynamic, Static; Friendly, Hostile; Tactical, Strategic
    3, 4, 3, 4,                 // FriendGroundAndNaval, HostileGroundAndNaval, FriendArtillery, HostileArtillery
    7, 7, 3,                    // FriendGround, FriendNaval, FriendAir
    8, 4, 8,                    // HostileGround, HostileAir, HostileNaval
    11, 11, 12, 12, 13, 13,     // friendly ground, naval and air: fixed, mobile
    14, 14, 16, 16, 15, 15,     // hostile ground, naval and air: fixed, mobile
    5, 5, 5, 5,                 // DefensivePos, Topography, Editors, FixedWeapons
    6, 6, 6, 6, 6, 6,           // Airfield, Production, Radar, Transportation, ControlPoint, Supplies
    38, 38,                     // SuppliesRepair, SuppliesAmmunition
};

} // namespace

int32_t temperatureTreeParent(int32_t node) { return node >= 0 && node < c_treeNodes ? c_parents[node] : -1; }

ScalarMap::ScalarMap(int32_t xDim, int32_t yDim)
    : m_xDim(atLeastOne(xDim)), m_yDim(atLeastOne(yDim)), m_cells(size_t(m_xDim) * size_t(m_yDim), 0.0f)
{
}

void ScalarMap::fill(float value) { std::fill(m_cells.begin(), m_cells.end(), value); }

void ScalarMap::fillRow(int32_t y, float value)
{
    std::fill_n(m_cells.begin() + ptrdiff_t(y) * m_xDim, m_xDim, value);
}

void ScalarMap::smoothRow(ScalarMap& target, int32_t y) const
{
    const ScalarMap& s = *this;
    for (int32_t x = 1; x <= m_xDim - 2; ++x) {
        float sum = 0.0f;
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                sum += s(x + dx, y + dy);
        target(x, y) = sum * c_ninth;
    }
}

void ScalarMap::smoothBorders(ScalarMap& target) const
{
    const ScalarMap& s = *this;
    const int32_t xMax = m_xDim - 1;
    const int32_t yMax = m_yDim - 1;
    // A map of one row or one column has no 3 x 3 neighbourhood: each cell
    // takes the mean of itself and the cells beside it along the line.
    if (m_xDim == 1 || m_yDim == 1) {
        const int32_t count = std::max(m_xDim, m_yDim);
        std::vector<float> line(size_t(count), 0.0f);
        auto at = [&](int32_t i) { return m_xDim == 1 ? s(0, i) : s(i, 0); };
        for (int32_t i = 0; i < count; ++i) {
            float sum = at(i);
            int32_t n = 1;
            if (i > 0) { sum += at(i - 1); ++n; }
            if (i < count - 1) { sum += at(i + 1); ++n; }
            line[size_t(i)] = sum / float(n);
        }
        for (int32_t i = 0; i < count; ++i)
            (m_xDim == 1 ? target(0, i) : target(i, 0)) = line[size_t(i)];
        return;
    }
    for (int32_t x = 1; x < xMax; ++x) {
        target(x, 0) = (s(x - 1, 0) + s(x, 0) + s(x + 1, 0) + s(x - 1, 1) + s(x, 1) + s(x + 1, 1)) * c_sixth;
        target(x, yMax) = (s(x - 1, yMax) + s(x, yMax) + s(x + 1, yMax) + s(x - 1, yMax - 1) + s(x, yMax - 1) +
                           s(x + 1, yMax - 1)) * c_sixth;
    }
    for (int32_t y = 1; y < yMax; ++y) {
        target(0, y) = (s(0, y - 1) + s(0, y) + s(0, y + 1) + s(1, y - 1) + s(1, y) + s(1, y + 1)) * c_sixth;
        target(xMax, y) = (s(xMax, y - 1) + s(xMax, y) + s(xMax, y + 1) + s(xMax - 1, y - 1) + s(xMax - 1, y) +
                           s(xMax - 1, y + 1)) * c_sixth;
    }
    target(0, 0) = (s(0, 0) + s(1, 0) + s(0, 1) + s(1, 1)) * 0.25f;
    target(xMax, 0) = (s(xMax, 0) + s(xMax - 1, 0) + s(xMax, 1) + s(xMax - 1, 1)) * 0.25f;
    target(0, yMax) = (s(0, yMax) + s(1, yMax) + s(0, yMax - 1) + s(1, yMax - 1)) * 0.25f;
    target(xMax, yMax) = (s(xMax, yMax) + s(xMax - 1, yMax) + s(xMax, yMax - 1) + s(xMax - 1, yMax - 1)) * 0.25f;
}

bool ScalarMap::smooth(ScalarMap& target, uint64_t deadline, int32_t& progress) const
{
    if (m_xDim == 1 && m_yDim == 1)
        return true;
    if (m_xDim != target.m_xDim || m_yDim != target.m_yDim) {
        kov2::DebugMessage(kov2::DTAssert, c_scalarMapSource, __LINE__,
                           "m_xDim == smoothedMap.m_xDim && m_yDim == smoothedMap.m_yDim")
            << "Dimensions are not the same";
        return true; // writing into a smaller target would run past it
    }
    if (progress >= 0) {
        const int32_t first = std::max(1, progress);
        for (int32_t y = first; y <= m_yDim - 2; ++y) {
            // The first row of a call always runs: a side whose budget is
            // spent before it starts would otherwise never finish.
            if (y > first && platform::performanceCounter() >= deadline) {
                progress = y;
                return false;
            }
            smoothRow(target, y);
        }
        progress = -1;
        if (m_yDim > 2 && platform::performanceCounter() >= deadline)
            return false;
    }
    smoothBorders(target);
    return true;
}

void ScalarMap::findLargest(int32_t n, int32_t* out) const
{
    if (n <= 0 || out == nullptr)
        return;
    using Entry = std::pair<float, int32_t>;
    // Smallest value on top; among equal values the later cell, so an
    // earlier cell of the same value stays.
    auto later = [](const Entry& a, const Entry& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    };
    std::priority_queue<Entry, std::vector<Entry>, decltype(later)> heap(later);
    for (int32_t i = 0; i < n; ++i)
        heap.push({-1e20f, -1});
    for (int32_t i = 0; i < int32_t(m_cells.size()); ++i) {
        if (m_cells[size_t(i)] > heap.top().first) {
            heap.pop();
            heap.push({m_cells[size_t(i)], i});
        }
    }
    for (int32_t i = n - 1; i >= 0; --i) {
        out[i] = heap.top().second;
        heap.pop();
    }
}

IntMap::IntMap(int32_t xDim, int32_t yDim)
    : m_xDim(atLeastOne(xDim)), m_yDim(atLeastOne(yDim)), m_cells(size_t(m_xDim) * size_t(m_yDim), 0)
{
}

void IntMap::fill(int32_t value) { std::fill(m_cells.begin(), m_cells.end(), value); }

void TemperatureTreeCell::clear()
{
    std::fill(std::begin(sum), std::end(sum), 0.0f);
    std::fill(std::begin(product), std::end(product), 1.0f);
}

void TemperatureTreeCell::add(const float* modifiers, int32_t node, float value, float x)
{
    if (node < 0 || node >= c_treeNodes)
        return;
    for (int32_t k = node; k >= 0; k = c_parents[k]) {
        if (k < c_topNodes) {
            sum[k] += value * modifiers[k];
            product[k] *= x;
        }
        value *= modifiers[k];
    }
}

void TemperatureTreeCell::addStrengths(const float* modifiers, int32_t node, const float* strengths, float f,
                                       float x)
{
    if (node < 0 || node >= c_treeNodes)
        return;
    float value = 0.0f;
    for (int32_t i = 0; i < ai::c_battleStrengthCount; ++i)
        value += strengths[i] * modifiers[c_treeNodes + 6 * node + i];
    add(modifiers, node, value * f, x);
}

} // namespace tovi::tw
