/*
 * Builds the three curve tables and reads them. Each table sits in a function-local static, so it
 * exists even when another file's static initialiser asks first. The curve functions settle
 * out-of-range input before they index a table; the two smooth ones then share one linear
 * interpolation, while the step curve picks a single entry.
 */
#include "AIUtils/Curves.h"

#include <cmath>
#include <memory>

namespace tovi::tw::AI {

namespace {

using Table = std::unique_ptr<float[]>;

Table& lookupTable()
{
    static Table table;
    return table;
}

Table& pow6Table()
{
    static Table table;
    return table;
}

Table& smoothStepTable()
{
    static Table table;
    return table;
}

template <class Entry>
void build(Table& table, Entry entry)
{
    // Filled completely before the move, so a throwing allocation leaves the old table in place.
    Table made(new float[c_curveEntries]);
    for (int i = 0; i < c_curveEntries; ++i)
        made[i] = float(entry(i));
    table = std::move(made);
}

// A table asked for before the start-up build (another file's static
// initialiser) is built then.
const Table& ready(Table& table, void (*builder)())
{
    if (table == nullptr)
        builder();
    return table;
}

const int s_builtAtStartUp = [] {
    buildCurveSmoothStep();
    buildCurvePow6();
    buildCurveLookup();
    return 0;
}();

float interpolated(const Table& table, float x)
{
    const float scaled = 100.0f * x;
    const int k = int(scaled);
    // Keeps table[k + 1] in range when x is 1. Below that, x = 0.505 gives k = 50 and f of about
    // 0.5, halfway between entries 50 and 51.
    if (k >= c_curveEntries - 1)
        return table[c_curveEntries - 1];
    const float f = scaled - float(k);
    return (1.0f - f) * table[k] + f * table[k + 1];
}

} // namespace

void buildCurveLookup()
{
    build(lookupTable(), [](int i) {
        // The straight first part also keeps i = 0 out of the division.
        return i <= 18 ? 0.0292421 * i : 1.0 - (2.0 / 19.0) * (100.0 / double(i) - 1.0);
    });
}

void buildCurvePow6()
{
    build(pow6Table(), [](int i) { return std::pow(double(i) / 100.0, 6.0); });
}

void buildCurveSmoothStep()
{
    build(smoothStepTable(), [](int i) {
        // The formula gives about 0.0012 at i = 0, so both ends are pinned to exactly 0 and 1.
        if (i == 0 || i == c_curveEntries - 1)
            return double(i / (c_curveEntries - 1));
        return 0.5 + 0.51 * std::tanh(4.5 * (double(i) / 100.0 - 0.5));
    });
}

float curveLookup(float x)
{
    if (x > 1.0f)
        return 1.0f;
    // Written negated so that NaN gives 0 as well.
    if (!(x >= 0.0f))
        return 0.0f;
    // A step curve: x = 1 takes the last step below, entry 99.
    int k = int(100.0f * x);
    k = k < 0 ? 0 : k > 99 ? 99 : k;
    return ready(lookupTable(), &buildCurveLookup)[k];
}

float curvePow6(float x)
{
    if (x > 1.0f)
        return 1.0f + x / 100.0f;
    if (!(x >= 0.0f))
        return 0.0f;
    return interpolated(ready(pow6Table(), &buildCurvePow6), x);
}

float curveSmoothStep(float x)
{
    if (x >= 1.0f)
        return 1.0f;
    if (!(x >= 0.0f))
        return 0.0f;
    return interpolated(ready(smoothStepTable(), &buildCurveSmoothStep), x);
}

} // namespace tovi::tw::AI
