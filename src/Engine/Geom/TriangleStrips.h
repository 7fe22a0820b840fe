/*
 * The triangle-strip builder: turns an indexed triangle list (16-bit
 * indexes) into primitive groups that draw with few vertex-cache misses:
 * long strips cut into pieces that fit a small cache and ordered so that
 * each piece reuses what the last one left in the cache, or, in list mode,
 * the same triangles written as one triangle list in that order.
 *
 *     setStripListsOnly(true);
 *     std::vector<StripGroup> groups = generateStrips(indexes.data(), count);
 *
 * The settings hold for the whole process. Degenerate input triangles (two
 * equal indexes) and exact repeats of an earlier triangle are dropped. The
 * builder's three diagnostic texts go to standard output.
 */
#pragma once

#include <cstdint>
#include <vector>

namespace tovi::kov2::geom {

struct StripGroup {
    // 0 a triangle list, 1 a triangle strip.
    int32_t kind = 1;
    std::vector<uint16_t> indexes;
};

// Output one triangle list instead of strips (default false).
void setStripListsOnly(bool listsOnly);
// The vertex cache the order aims at (default 16); pieces hold cache size - 6 triangles.
void setStripCacheSize(int32_t size);
// Join all strips into one with degenerate triangles (default true).
void setStripStitching(bool stitch);
// Strips of fewer triangles go to the loose triangle list (default 0).
void setStripMinLength(int32_t length);

std::vector<StripGroup> generateStrips(const uint16_t* indexes, uint32_t count);
// The groups with their indexes renumbered in order of first use; indexes
// at or above vertexCount are kept as they are.
std::vector<StripGroup> remapStripIndexes(const std::vector<StripGroup>& groups, uint32_t vertexCount);

} // namespace tovi::kov2::geom
