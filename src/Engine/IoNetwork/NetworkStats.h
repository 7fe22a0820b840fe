/*
 * Network statistics: how many bits of replicated state each kind of
 * networkable (and the player, the score manager and the spawn point
 * manager) writes and reads, and the client's traffic as on-screen graphs.
 * Program-wide counters and graphs behind free functions, main thread only:
 *
 *     NetworkStats::addWritten(NSSpring, stream.getBitPosition() - start);   // every writer
 *     NetworkStats::addRead(NSSpring, bits);                                  // every reader
 *     NetworkStatsRecord record;
 *     NetworkStats::collect(record);         // bits read per kind since the last collect
 *
 * The graphs exist from the first feed while the game's showNetGraph
 * setting is on: a feeder adds its samples (which creates the graphs on
 * first use) and the render set-up draws them once per frame.
 *
 *     NetworkStats::addLineSample(NGSentPackets, float(packetBits));
 *     NetworkStats::draw();
 */
#pragma once

#include <cstdint>

namespace tovi::kov2::rend {
class SimpleBlockGraphD3D;
class SimpleLineGraphD3D;
} // namespace tovi::kov2::rend

namespace tovi::kov2::io {

// The kinds of replicated state, in the order of the record and of the
// block graph's rows. Nothing counts into NSUnused.
enum NetworkStatsKind : int32_t {
    NSSimpleObject = 0,
    NSRotationalBundle = 1,
    NSFreeCamera = 2,
    NSSoldier = 3,
    NSItem = 4,
    NSSpring = 5,
    NSUnused = 6,
    NSKit = 7,
    NSProjectile = 8,
    NSFireArms = 9,
    NSControlPoint = 10,
    NSEngine = 11,
    NSPlayer = 12,
    NSScoreManager = 13,
    NSSpawnPointManager = 14,
    NSKindCount = 15,
};

// Bits per kind, as floats.
struct NetworkStatsRecord {
    float bits[NSKindCount] = {};
};

// The six line graphs.
enum NetworkLineGraph : int32_t {
    NGReceivedPackets = 0,  // size in bits of each packet the client receives
    NGSentPackets = 1,      // size in bits of each packet the client sends
    NGSentKiloBytes = 2,     // sent bytes per second x 0.001
    NGReceivedKiloBytes = 3, // received bytes per second x 0.001
    NGSentPacketRate = 4,    // sent packets per second
    NGReceivedPacketRate = 5, // received packets per second
    NGLineGraphCount = 6,
};

namespace NetworkStats {

constexpr int32_t c_streamManagerRows = 5;

void addWritten(NetworkStatsKind kind, uint32_t bits);
void addRead(NetworkStatsKind kind, uint32_t bits);
// The bits read per kind into the record, each counter back to 0; always true.
bool collect(NetworkStatsRecord& record);
// The same for the bits written.
bool collectWritten(NetworkStatsRecord& record);
// A counter's value, the counter back to 0.
int32_t takeWritten(NetworkStatsKind kind);
int32_t takeRead(NetworkStatsKind kind);
// The record's size: 15.
int32_t getRecordSize();

// Creates the eight graphs (again, when they exist).
void init();
bool hasGraphs();
// Draws the graphs when they exist: the line graphs in their draw order, then the two block graphs.
void draw();
// The graphs; null before init.
rend::SimpleLineGraphD3D* lineGraph(NetworkLineGraph graph);
rend::SimpleBlockGraphD3D* streamManagerGraph();
rend::SimpleBlockGraphD3D* networkableKindGraph();
// Feeders: each creates the graphs first when they do not exist.
void addLineSample(NetworkLineGraph graph, float value);
// One value per stream manager of the game connection, by manager id.
void addStreamManagerSample(const float (&bits)[c_streamManagerRows]);
// The bits read per kind since the last sample (collect).
void addNetworkableKindSample();

} // namespace NetworkStats

} // namespace tovi::kov2::io
