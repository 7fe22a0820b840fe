/*
 * Counts the bits written and read per networkable kind and feeds the on-screen network graphs.
 * Callers add bits to one shared table of counters. Taking a count also sets it back to zero, so
 * each value covers the time since the last take. The graphs are made together, by a call to init
 * or by the first sample added, and until then draw does nothing. Nothing here locks, so calls
 * that touch the counters or graphs must not overlap.
 */
#include "Engine/IoNetwork/NetworkStats.h"

#include <memory>

#include "Engine/Core/DebugMessage.h"
#include "Engine/RendMisc/SimpleBlockGraphD3D.h"
#include "Engine/RendMisc/SimpleLineGraphD3D.h"

namespace tovi::kov2::io {

namespace {

const char* const c_networkStatsSource = "Engine\\IoNetwork\\NetworkStats";

struct Counter {
    int32_t bitsWritten = 0;
    int32_t bitsRead = 0;
};

// Indexed by NetworkStatsKind; the public functions check the kind before they index.
Counter g_counters[NSKindCount];

// Empty until init fills the slots named in c_lineGraphs. The accessors lend raw pointers, and
// another init frees the graphs behind them.
std::unique_ptr<rend::SimpleLineGraphD3D> g_lineGraphs[NGLineGraphCount];
std::unique_ptr<rend::SimpleBlockGraphD3D> g_streamManagerGraph;
std::unique_ptr<rend::SimpleBlockGraphD3D> g_networkableKindGraph;

// Opaque colour with red in the high bits: rgb(255, 100, 100) gives 0xffff6464. Components are not
// masked, so one above 255 would spill into its neighbour.
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return 0xff000000u | r << 16 | g << 8 | b; }

// One row of settings for makeLineGraph. Rows with the same rect share one screen area, as the
// sent and received graphs of each pair do.
struct LineGraphSetup {
    NetworkLineGraph graph;
    short samples;
    rend::LineGraphRect rect;
    uint32_t colors[3];
    float low, high;
    float minimum, maximum;
    bool minMaxLines;
    bool firstSample;
};

// In the order the graphs are made.
const LineGraphSetup c_lineGraphs[] = {
    {NGReceivedPackets, 200, {250, 400, 450, 480}, {rgb(255, 0, 0), rgb(255, 0, 0), rgb(255, 0, 0)}, 0, 600, 0, 5120,
     true, true},
    {NGSentPackets, 200, {250, 400, 450, 480}, {rgb(0, 0, 255), rgb(0, 0, 255), rgb(255, 0, 255)}, 0, 600, 0, 5120,
     false, true},
    {NGSentKiloBytes, 200, {0, 500, 200, 580}, {rgb(255, 100, 100), rgb(255, 100, 100), rgb(255, 100, 100)}, 0, 12, 0,
     12, false, true},
    {NGReceivedKiloBytes, 200, {0, 500, 200, 580}, {rgb(100, 255, 100), rgb(100, 255, 100), rgb(100, 255, 100)}, 0,
     12, 0, 12, false, true},
    {NGSentPacketRate, 100, {250, 500, 450, 580}, {rgb(255, 200, 200), rgb(255, 200, 200), rgb(255, 200, 200)}, 0, 12,
     0, 100, false, false},
    {NGReceivedPacketRate, 100, {250, 500, 450, 580}, {rgb(200, 255, 200), rgb(200, 255, 200), rgb(200, 255, 200)}, 0,
     12, 0, 100, false, false},
};

const uint32_t c_streamManagerColors[NetworkStats::c_streamManagerRows] = {
    rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 255, 0), rgb(100, 100, 100)};

// One colour per kind, in enum order: a new kind needs its entry at the same position, since a
// missing one at the end would be 0.
const uint32_t c_networkableKindColors[NSKindCount] = {
    rgb(0, 255, 0),     rgb(50, 255, 50),   rgb(255, 50, 50),   rgb(255, 0, 0),     rgb(0, 0, 255),
    rgb(100, 255, 100), rgb(255, 100, 100), rgb(50, 50, 255),   rgb(255, 150, 150), rgb(100, 100, 255),
    rgb(150, 150, 255), rgb(150, 255, 150), rgb(255, 0, 255),   rgb(255, 255, 255), rgb(255, 255, 255)};

constexpr short c_blockColumns = 400;
constexpr float c_blockMaximum = 5120.0f;

std::unique_ptr<rend::SimpleLineGraphD3D> makeLineGraph(const LineGraphSetup& setup)
{
    auto graph = std::make_unique<rend::SimpleLineGraphD3D>(setup.samples);
    bool res = graph->setDimension(setup.rect);
    KOV2_ASSERT_MSG(c_networkStatsSource, res, "Unable to set dimension!");
    graph->setColors(setup.colors[0], setup.colors[1], setup.colors[2]);
    graph->setThresholds(setup.low, setup.high);
    graph->setUseThresholdColors(true);
    graph->setMinMax(setup.minimum, setup.maximum);
    graph->setShowMinMaxLines(setup.minMaxLines);
    // Graphs with this flag start with one sample of 1; the two rate graphs start without it.
    if (setup.firstSample)
        graph->addValue(1.0f);
    return graph;
}

// The colors array must hold at least one entry per row.
std::unique_ptr<rend::SimpleBlockGraphD3D> makeBlockGraph(short rows, const rend::LineGraphRect& rect,
                                                          const uint32_t* colors)
{
    auto graph = std::make_unique<rend::SimpleBlockGraphD3D>(c_blockColumns, rows);
    graph->setDimensions(rect);
    graph->setColors(colors);
    graph->setMinMax(0.0f, c_blockMaximum);
    return graph;
}

// Counters add without signed overflow: a long run wraps them.
void add(int32_t& counter, uint32_t bits) { counter = int32_t(uint32_t(counter) + bits); }

// Reads and clears in one step: after adds of 30 and 12 it returns 42, and a second call returns
// 0.
int32_t take(int32_t& counter)
{
    int32_t value = counter;
    counter = 0;
    return value;
}

// NSKindCount itself is refused too, as it is one past the last counter.
bool valid(NetworkStatsKind kind) { return kind >= 0 && kind < NSKindCount; }

} // namespace

namespace NetworkStats {

void addWritten(NetworkStatsKind kind, uint32_t bits)
{
    if (valid(kind))
        add(g_counters[kind].bitsWritten, bits);
}

void addRead(NetworkStatsKind kind, uint32_t bits)
{
    if (valid(kind))
        add(g_counters[kind].bitsRead, bits);
}

// Empties the read counters only; written bits stay for collectWritten or takeWritten. The floats
// are exact up to 16777216 bits.
bool collect(NetworkStatsRecord& record)
{
    for (int32_t i = 0; i < NSKindCount; ++i)
        record.bits[i] = float(take(g_counters[i].bitsRead));
    return true;
}

bool collectWritten(NetworkStatsRecord& record)
{
    for (int32_t i = 0; i < NSKindCount; ++i)
        record.bits[i] = float(take(g_counters[i].bitsWritten));
    return true;
}

// Shares its counter with collectWritten, so whichever runs first gets the bits. An invalid kind
// yields 0 and clears nothing.
int32_t takeWritten(NetworkStatsKind kind) { return valid(kind) ? take(g_counters[kind].bitsWritten) : 0; }

int32_t takeRead(NetworkStatsKind kind) { return valid(kind) ? take(g_counters[kind].bitsRead) : 0; }

// The number of kinds, not a size in bytes.
int32_t getRecordSize() { return NSKindCount; }

void init()
{
    for (const LineGraphSetup& setup : c_lineGraphs)
        g_lineGraphs[setup.graph] = makeLineGraph(setup);
    g_streamManagerGraph = makeBlockGraph(c_streamManagerRows, {500, 400, 700, 480}, c_streamManagerColors);
    g_networkableKindGraph = makeBlockGraph(NSKindCount, {500, 500, 700, 580}, c_networkableKindColors);
}

// Tests the graph that init makes last, so true means the others exist as well.
bool hasGraphs() { return g_networkableKindGraph != nullptr; }

void draw()
{
    if (!hasGraphs())
        return;
    // Dereferenced without a null check, so each graph named here needs its row in c_lineGraphs.
    for (NetworkLineGraph graph : {NGSentPackets, NGReceivedPackets, NGSentKiloBytes, NGReceivedKiloBytes,
                                   NGSentPacketRate, NGReceivedPacketRate})
        g_lineGraphs[graph]->draw();
    g_streamManagerGraph->draw();
    g_networkableKindGraph->draw();
}

// Null for an index out of range and for every graph before init.
rend::SimpleLineGraphD3D* lineGraph(NetworkLineGraph graph)
{
    return graph >= 0 && graph < NGLineGraphCount ? g_lineGraphs[graph].get() : nullptr;
}

rend::SimpleBlockGraphD3D* streamManagerGraph() { return g_streamManagerGraph.get(); }

rend::SimpleBlockGraphD3D* networkableKindGraph() { return g_networkableKindGraph.get(); }

void addLineSample(NetworkLineGraph graph, float value)
{
    if (!hasGraphs())
        init();
    if (rend::SimpleLineGraphD3D* g = lineGraph(graph))
        g->addValue(value);
}

// The array reference fixes the number of values at compile time to the graph's row count.
void addStreamManagerSample(const float (&bits)[c_streamManagerRows])
{
    if (!hasGraphs())
        init();
    g_streamManagerGraph->addValues(bits);
}

// Goes through collect and so clears the read counters: a separate collect or takeRead between two
// samples takes its bits out of the graph.
void addNetworkableKindSample()
{
    if (!hasGraphs())
        init();
    NetworkStatsRecord record;
    collect(record);
    g_networkableKindGraph->addValues(record.bits);
}

} // namespace NetworkStats

} // namespace tovi::kov2::io
