// The ROAM terrain's patches: variance trees, the frame's patch selection
// and tessellation, and the draw that writes each tree into one dynamic
// vertex block and one index block.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/GeomRoamTerrain/RoamTerrain.h"
#include "Engine/GeomRoamTerrain/RoamTerrainTemplate.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/States.h"
#include "Engine/Rend/VertexBlock.h"
#include "Platform/PlatformTime.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_patchesSource = "Engine\\GeomRoamTerrain\\Patches";
constexpr uint32_t c_roamVertexFormat = 9281;
constexpr uint32_t c_white = 0xFFFFFFFFu;

// The remainder of a negative v is negative, so n is added and the remainder taken once more: v =
// -1 with n = 16 goes through -1 and 15 to 15. n must be above zero.
int32_t wrap(int32_t v, int32_t n) { return ((v % n) + n) % n; }

} // namespace

// ---- Static patches ----

bool RoamTerrain::buildStaticPatches()
{
    // Static patches are the templates that selectPatches copies from each frame, stored row by
    // row, so the patch at x, z is entry n * z + x. Each one's pointers lead into its own entry,
    // so the entries must stay where they are once built.
    const int32_t n = m_patchesPerSide;
    for (int32_t z = 0; z < n; ++z)
        for (int32_t x = 0; x < n; ++x) {
            StaticPatch& p = m_static[static_cast<size_t>(n) * static_cast<size_t>(z) + static_cast<size_t>(x)];
            p.patch = RoamPatch();
            p.patch.patchX = x;
            p.patch.patchZ = z;
            p.patch.originX = c_patchStep * x;
            p.patch.originZ = c_patchStep * z;
            // The origin has to be set first, because classify reads the samples from it. A patch
            // under the sea floor stops here without variance trees or roots, which is how
            // selectPatches and markVariance know to pass it over.
            classify(p);
            if (p.patch.kind == RPKUnderSeaFloor)
                continue;
            p.variance[0].assign(c_varianceNodes, 0);
            p.variance[1].assign(c_varianceNodes, 0);
            p.patch.variance[0] = p.variance[0].data();
            p.patch.variance[1] = p.variance[1].data();
            p.rootNodes[0] = TriNode();
            p.rootNodes[1] = TriNode();
            p.rootNodes[0].morph = p.rootNodes[1].morph = 1.0f;
            // The two roots share the patch's diagonal as their hypotenuse, so each is the other's
            // base.
            p.rootNodes[0].base = &p.rootNodes[1];
            p.rootNodes[1].base = &p.rootNodes[0];
            p.patch.roots[0] = &p.rootNodes[0];
            p.patch.roots[1] = &p.rootNodes[1];
            loadPatchTexture(p, x, z);
            computeBoxAndVariance(p);
        }
    return true;
}

void RoamTerrain::classify(StaticPatch& p) const
{
    // Levels are compared as whole numbers, cut towards zero. A value that is not finite counts as
    // 0, and the clamp keeps the cast inside the range of int64_t.
    auto level = [](float v) { return std::isfinite(v) ? static_cast<int64_t>(std::clamp(v, -1e12f, 1e12f)) : 0; };
    const int64_t water = level(m_waterLevel), seaFloor = level(m_seaFloorLevel);
    bool low = false, high = false;
    for (int32_t j = 0; j < c_patchStep; ++j)
        for (int32_t i = 0; i < c_patchStep; ++i) {
            int64_t d = level(static_cast<float>(sample(p.patch.originX + i, p.patch.originZ + j)) * m_heightScale);
            low = low || d <= water;
            high = high || d >= seaFloor;
        }
    // A patch with no sample at or above the sea floor is not drawn as ground at all. Otherwise
    // one sample at or below the water makes it shore, and the rest are dry. With water at 10 and
    // the sea floor at 2, heights of 5 to 30 give shore and heights of 12 to 30 give dry.
    p.patch.kind = !high ? RPKUnderSeaFloor : low ? RPKShore : RPKDry;
}

void RoamTerrain::loadPatchTexture(StaticPatch& p, int32_t x, int32_t z)
{
    if (rend::textureManager == nullptr)
        return;
    // Negative offsets count as 0. The numbers are padded to two digits, so patch 3, 12 without
    // offsets asks for the base name followed by 03x12. The name without an extension is tried
    // first, and the .tga one is requested when the manager does not know it.
    const int32_t column = x - std::max(m_texOffsetX, 0);
    const int32_t row = z - std::max(m_texOffsetY, 0);
    char name[64];
    std::snprintf(name, sizeof name, "%.2dx%.2d", column, row);
    std::string base = m_texBaseName + name;
    rend::ITexture* texture = rend::textureManager->exists(base) ? rend::textureManager->getTexture(base)
                                                                 : rend::textureManager->getTexture(base + ".tga");
    p.texture.reset(texture);
    p.patch.texture = texture;
}

// Where each node of a tree has its hypotenuse's ends and middle, as
// indexes into a patch's 65 x 65 samples: the same for every patch.
struct RoamTerrain::NodeCorners {
    uint16_t middle;
    uint16_t left;
    uint16_t right;
};

// Lays out one triangle and, below it, its two halves. Nodes are numbered like a heap: the root is
// 1 and the children of k are 2k and 2k + 1, so entry 0 stays unused. The corner order passed down
// must match that of tessellate and emit, or a node's variance would belong to another triangle.
void RoamTerrain::layNodes(NodeCorners* nodes, Corner a, Corner l, Corner r, int32_t k)
{
    const Corner m{(l.x + r.x) / 2, (l.z + r.z) / 2};
    // Row times 65 plus column: the first tree's root has its middle at 32, 32, which is index 32
    // * 65 + 32 = 2112. The largest index, 4224, fits 16 bits.
    auto at = [](Corner c) { return static_cast<uint16_t>(c.z * c_patchSize + c.x); };
    nodes[k] = {at(m), at(l), at(r)};
    if (2 * k < c_varianceNodes) {
        layNodes(nodes, m, a, l, 2 * k);
        layNodes(nodes, m, r, a, 2 * k + 1);
    }
}

const RoamTerrain::NodeCorners* RoamTerrain::treeNodes(int tree)
{
    // Built on the first call and kept for all patches. Tree 0 has its right angle at 0, 0 and
    // tree 1 at 64, 64; the corners here are the same as those the roots get in update and
    // emitTree.
    static const std::vector<NodeCorners> trees[2] = {
        [] {
            std::vector<NodeCorners> nodes(c_varianceNodes);
            layNodes(nodes.data(), Corner{0, 0}, Corner{0, 64}, Corner{64, 0}, 1);
            return nodes;
        }(),
        [] {
            std::vector<NodeCorners> nodes(c_varianceNodes);
            layNodes(nodes.data(), Corner{64, 64}, Corner{64, 0}, Corner{0, 64}, 1);
            return nodes;
        }()};
    return trees[tree & 1].data();
}

// A node's variance: how far its hypotenuse's middle lies off the mean of
// the two ends, or that of a node below it if larger; kept in the tree as
// its high byte. Children come before their parents, deepest first. The
// box's height comes from the same samples.
void RoamTerrain::computeBoxAndVariance(StaticPatch& p)
{
    // The patch's samples, its far edges included, read once.
    int32_t local[c_patchSize * c_patchSize];
    // Starting from 0 keeps the box from ending below its own floor, which is fixed at 0.
    int32_t highest = 0;
    for (int32_t j = 0; j < c_patchSize; ++j)
        for (int32_t i = 0; i < c_patchSize; ++i) {
            const int32_t h = drawSample(p.patch.originX + i, p.patch.originZ + j);
            local[j * c_patchSize + i] = h;
            highest = std::max(highest, h);
        }
    p.patch.boxMin = Vec3(0.0f, 0.0f, 0.0f);
    // The box is local to the patch, in samples sideways; selectPatches adds the origin of the
    // copy it places.
    p.patch.boxMax = Vec3(64.0f, static_cast<float>(highest) * m_verticalFactor, 64.0f);
    p.patch.boxValid = true;
    // Parents take their maximum from these full values, not from the stored bytes, so the shift
    // loses nothing on the way up. Node values of 700 and 200 store 2 and 0, and their parent
    // compares its own value with 700.
    int32_t full[c_varianceNodes];
    for (int tree = 0; tree < 2; ++tree) {
        if (p.variance[tree].size() != static_cast<size_t>(c_varianceNodes))
            continue;
        const NodeCorners* nodes = treeNodes(tree);
        uint8_t* out = p.variance[tree].data();
        auto own = [&](int32_t k) {
            const NodeCorners& n = nodes[k];
            return std::abs(local[n.middle] - ((local[n.left] + local[n.right]) >> 1));
        };
        // The lower half of the tree has no children within the array, so these nodes take their
        // own value alone. The loop after it runs downwards too, because node k reads 2k and 2k +
        // 1.
        for (int32_t k = c_varianceNodes - 1; k >= c_varianceNodes / 2; --k) {
            full[k] = own(k);
            out[k] = static_cast<uint8_t>(full[k] >> 8);
        }
        for (int32_t k = c_varianceNodes / 2 - 1; k >= 1; --k) {
            full[k] = std::max(own(k), std::max(full[2 * k], full[2 * k + 1]));
            out[k] = static_cast<uint8_t>(full[k] >> 8);
        }
    }
}

// Notes the patches that a changed rectangle of samples touches and leaves the work to
// rebuildMarkedVariance. The marked flag keeps a patch from entering the list twice, so many edits
// between two frames cost one rebuild per patch.
void RoamTerrain::markVariance(int32_t x, int32_t z, int32_t w, int32_t h)
{
    const int32_t n = m_patchesPerSide;
    if (n == 0 || m_static.empty())
        return;
    // Every patch whose samples (its shared edges included) the rectangle
    // touches; more than one map width covers the map once.
    auto range = [n](int32_t from, int32_t size, int32_t& first, int32_t& count) {
        // Starting one sample early brings in the patch whose far edge is the rectangle's first
        // sample. With a step of 64, from = 64 and size = 1 give first 0 and last 1. From = 0
        // gives first -1, which wraps to the last patch of the map; the negative branch rounds
        // down where plain division would round towards zero.
        first = (from - 1 < 0 ? -((-(from - 1) + c_patchStep - 1) / c_patchStep) : (from - 1) / c_patchStep);
        int32_t last = (std::max(size, 0) + from) / c_patchStep;
        count = std::min(last - first + 1, n);
    };
    int32_t firstX, countX, firstZ, countZ;
    range(x, w, firstX, countX);
    range(z, h, firstZ, countZ);
    for (int32_t j = 0; j < countZ; ++j)
        for (int32_t i = 0; i < countX; ++i) {
            const size_t index =
                static_cast<size_t>(n) * static_cast<size_t>(wrap(firstZ + j, n)) + static_cast<size_t>(wrap(firstX + i, n));
            StaticPatch& p = m_static[index];
            if (p.patch.variance[0] != nullptr && !p.marked) {
                p.marked = true;
                m_marked.push_back(index);
            }
        }
}

void RoamTerrain::rebuildMarkedVariance()
{
    if (m_marked.empty())
        return;
    KOV2_PROFILE_SCOPE("RoamTerrain_rebuildVariance");
    // The map's own array for the many thousand samples, as in a draw.
    const uint16_t* outer = m_drawSamples;
    if (outer == nullptr)
        beginDrawSamples();
    for (size_t index : m_marked) {
        StaticPatch& p = m_static[index];
        p.marked = false;
        // Raised ground must not leave the box the frustum tests.
        computeBoxAndVariance(p);
    }
    m_marked.clear();
    if (outer == nullptr)
        m_drawSamples = nullptr;
}

// ---- The frame's tessellation ----

float RoamTerrain::priority(const RoamPatch& patch, int tree, int32_t k, int32_t mx, int32_t mz) const
{
    const uint8_t* tv = patch.variance[tree & 1];
    const float v = k < c_varianceNodes && tv != nullptr ? static_cast<float>(tv[k]) : 0.0f;
    float dz = static_cast<float>(patch.originZ + mz) - m_cameraSamples.z;
    float dx = static_cast<float>(patch.originX + mx) - m_cameraSamples.x;
    return (v + 1.0f) * (v + 1.0f) / (dz * dz + dx * dx);
}

// The level grows linearly with distance and stops at levels: with 6 levels, half of
// c_textureLodDistance gives 3.
int32_t RoamTerrain::textureLevel(int32_t levels, float distance)
{
    float l = static_cast<float>(levels);
    float level = std::max(0.0f, std::min(l * distance / c_textureLodDistance, l));
    return std::isfinite(level) ? static_cast<int32_t>(level) : 0;
}

void RoamTerrain::adaptThreshold()
{
    // Each split takes two nodes and adds one triangle, hence the half. The threshold settles
    // where use meets the budget: at the budget the factor is 1, at twice the budget 1.5, and with
    // nothing used 0.5. The lower bound keeps it from shrinking to zero, where it could no longer
    // grow by multiplication.
    const int32_t used = (m_pool.getSize() - m_pool.getFree()) / 2;
    const float budget = static_cast<float>(std::max(m_triangleBudget, 1));
    m_threshold = std::max(m_threshold * (1.0f + static_cast<float>(used) / budget) / 2.0f, c_minThreshold);
}

RoamPatch* RoamTerrain::gridAt(int32_t x, int32_t z) const
{
    // The grid is three maps wide, so patches from -n to 2n - 1 each have their own cell and the
    // copies of a patch beyond the map's edge stay apart. With n = 16, x = -1 is column 15 and x =
    // 16 is column 32. A null cell means no ground is drawn there this frame.
    const int32_t side = 3 * m_patchesPerSide;
    return m_grid[static_cast<size_t>(side) * static_cast<size_t>(wrap(z + m_patchesPerSide, side)) +
                  static_cast<size_t>(wrap(x + m_patchesPerSide, side))];
}

void RoamTerrain::update()
{
    if (!m_initialised)
        return;
    KOV2_PROFILE_SCOPE("RoamTerrain_update");
    // The order matters: the variance must be current before the frustum tests and priorities read
    // it, and the frustum and the empty pools must be ready before patches are selected.
    rebuildMarkedVariance();
    m_frustum.transform(m_viewMatrix);
    m_pool.reset();
    m_dynamicFree = static_cast<int32_t>(m_dynamic.size());
    selectPatches();
    // Links must exist for all active patches before the first one is tessellated, since a split
    // can force splits in neighbouring patches.
    linkPatches();
    for (RoamPatch* patch : m_active) {
        tessellate(*patch, 0, patch->roots[0], Corner{0, 0}, Corner{0, 64}, Corner{64, 0}, 1);
        tessellate(*patch, 1, patch->roots[1], Corner{64, 64}, Corner{64, 0}, Corner{0, 64}, 1);
    }
    // Measures what this frame used, so the new threshold takes effect in the next one.
    adaptThreshold();
}

void RoamTerrain::selectPatches()
{
    const int32_t n = m_patchesPerSide;
    std::fill(m_grid.begin(), m_grid.end(), nullptr);
    uint64_t now = platform::performanceCounter();
    // The time step is 0 on the first frame and at most one second after a pause, so the water
    // does not jump.
    float seconds = 0.0f;
    if (m_lastCounter != 0 && now > m_lastCounter && platform::performanceFrequency() != 0)
        seconds = std::min(static_cast<float>(now - m_lastCounter) / static_cast<float>(platform::performanceFrequency()),
                           1.0f);
    m_lastCounter = now;
    m_water.beginFrame(seconds);
    m_active.clear();
    const int32_t r = m_viewRadius;
    // Covers 2r by 2r patches, the far side excluded: r = 4 visits 64. Coordinates may lie off the
    // map; they are wrapped for the lookup of the static patch but kept as they are for the
    // position.
    for (int32_t z = m_cameraPatchZ - r; z < m_cameraPatchZ + r; ++z)
        for (int32_t x = m_cameraPatchX - r; x < m_cameraPatchX + r; ++x) {
            RoamPatch* patch = nullptr;
            // The free patches are used from the end like a stack. Adding 1 to the count gives
            // back the patch taken last, which is correct only before the next one is taken.
            if (m_dynamicFree > 0)
                patch = &m_dynamic[static_cast<size_t>(--m_dynamicFree)];
            else
                DebugMessage(DTError, c_patchesSource, __LINE__)
                    << "allocPatch::Out of patchspace " << m_dynamic.size() << "\n"
                    << " allocDynamicPatch:Error allocating dynamic patch\n";
            if (patch != nullptr) {
                const RoamPatch& from = m_static[static_cast<size_t>(n) * static_cast<size_t>(wrap(z, n)) +
                                                 static_cast<size_t>(wrap(x, n))].patch;
                if (from.kind == RPKUnderSeaFloor || from.roots[0] == nullptr) {
                    // Given back at once: it is the one just taken.
                    ++m_dynamicFree;
                    patch = nullptr;
                } else {
                    *patch = from;
                    patch->patchX = x;
                    patch->patchZ = z;
                    patch->originX = c_patchStep * x;
                    patch->originZ = c_patchStep * z;
                    Vec3 origin(static_cast<float>(patch->originX), 0.0f, static_cast<float>(patch->originZ));
                    patch->boxMin = from.boxMin + origin;
                    patch->boxMax = from.boxMax + origin;
                    // The copy still points at the static patch's roots. It needs its own from the
                    // pool, because several copies of one map patch may be in view and each is
                    // split differently.
                    patch->roots[0] = m_pool.take();
                    patch->roots[1] = m_pool.take();
                    if (patch->roots[0] == nullptr || patch->roots[1] == nullptr) {
                        ++m_dynamicFree;
                        patch = nullptr;
                    }
                }
            }
            if (patch != nullptr) {
                patch->roots[0]->base = patch->roots[1];
                patch->roots[1]->base = patch->roots[0];
                patch->roots[0]->visibility = triangleTest(*patch, 0, Corner{0, 0}, Corner{0, 64}, Corner{64, 0}, 1);
                patch->roots[1]->visibility = triangleTest(*patch, 1, Corner{64, 64}, Corner{64, 0}, Corner{0, 64}, 1);
            }
            if (patch != nullptr && (patch->roots[0]->visibility != 0 || patch->roots[1]->visibility != 0)) {
                // The texture's detail follows the camera's distance to the patch's centre.
                float dx = (static_cast<float>(patch->originX) + 32.0f) * m_spacing - m_cameraWorld.x;
                float dz = (static_cast<float>(patch->originZ) + 32.0f) * m_spacing - m_cameraWorld.z;
                patch->distance = std::sqrt(dx * dx + dz * dz);
                m_active.push_back(patch);
                const int32_t side = 3 * n;
                m_grid[static_cast<size_t>(side) * static_cast<size_t>(wrap(z + n, side)) +
                       static_cast<size_t>(wrap(x + n, side))] = patch;
                if (patch->kind == RPKShore)
                    m_water.addPatch(x, z);
            } else {
                if (patch != nullptr)
                    ++m_dynamicFree;
                // Without ground to draw here the water is tested by itself, since its surface can
                // be in view when the ground below is not, or when the patch lies under the sea
                // floor.
                if (m_water.isVisible(m_frustum, x, z, m_verticalFactor))
                    m_water.addPatch(x, z);
            }
        }
}

void RoamTerrain::linkPatches()
{
    for (RoamPatch* patch : m_active) {
        const int32_t x = patch->patchX, z = patch->patchZ;
        RoamPatch* west = gridAt(x - 1, z);
        RoamPatch* east = gridAt(x + 1, z);
        RoamPatch* north = gridAt(x, z - 1);
        RoamPatch* south = gridAt(x, z + 1);
        // Tree 0 has its legs on the west and north edges, tree 1 on the east and south. Across an
        // edge lies the other tree of the neighbour, so roots[0] meets roots[1] each time. A
        // missing neighbour leaves null, which split passes over.
        patch->roots[0]->left = west != nullptr ? west->roots[1] : nullptr;
        patch->roots[1]->left = east != nullptr ? east->roots[0] : nullptr;
        patch->roots[0]->right = north != nullptr ? north->roots[1] : nullptr;
        patch->roots[1]->right = south != nullptr ? south->roots[0] : nullptr;
    }
}

// Returns 3 when the triangle is wholly in view, 0 when all its points lie beyond one and the same
// plane, and 1 otherwise. Each corner is tested lowered and raised by the node's variance, to
// allow for ground that leaves the flat triangle.
uint8_t RoamTerrain::triangleTest(const RoamPatch& patch, int tree, Corner a, Corner l, Corner r, int32_t k) const
{
    const uint8_t* tv = patch.variance[tree & 1];
    const float v = k < c_varianceNodes && tv != nullptr ? static_cast<float>(tv[k]) : 0.0f;
    uint32_t any = 0, all = 0x3F;
    for (Corner c : {a, l, r}) {
        float y = static_cast<float>(drawSample(patch.originX + c.x, patch.originZ + c.z)) * m_verticalFactor;
        for (float dy : {-v, v}) {
            uint32_t bits = m_frustum.classifyPoint(
                Vec3(static_cast<float>(c.x + patch.originX), y + dy, static_cast<float>(c.z + patch.originZ)));
            any |= bits;
            all &= bits;
        }
    }
    return any == 0 ? 3 : all != 0 ? 0 : 1;
}

// Walks down one tree, splitting visible nodes whose priority reaches the threshold. The left half
// is handled by recursion and the right half by the loop. A node already split by a neighbour is
// still walked, so that its morph and its children's visibility are set.
void RoamTerrain::tessellate(RoamPatch& patch, int tree, TriNode* node, Corner a, Corner l, Corner r, int32_t k)
{
    while (node != nullptr) {
        if (m_pool.isExhausted())
            return;
        const Corner m{(l.x + r.x) >> 1, (l.z + r.z) >> 1};
        const float p = priority(patch, tree, k, m.x, m.z);
        const float t = p - m_threshold;
        // A new middle vertex rises from the straight edge instead of popping up: 0.0004 above the
        // threshold gives a morph of 0.4, as long as that lies within c_morphWidth. A node that
        // was split by force while below the threshold gets 0 and keeps its flat shape.
        node->morph = t < 0.0f ? 0.0f : t <= c_morphWidth ? t * 1000.0f : 1.0f;
        if (node->leftChild == nullptr && node->visibility != 0 && p >= m_threshold)
            split(node);
        if (node->leftChild == nullptr)
            return;
        // Wholly inside or wholly outside holds for the halves as well, and beyond node 512 the
        // parent's answer is close enough to save the test.
        if (node->visibility != 1 || k > 512) {
            node->leftChild->visibility = node->rightChild->visibility = node->visibility;
        } else {
            node->leftChild->visibility = triangleTest(patch, tree, m, a, l, 2 * k);
            node->rightChild->visibility = triangleTest(patch, tree, m, r, a, 2 * k + 1);
        }
        if (k >= c_varianceNodes / 2)
            return;
        tessellate(patch, tree, node->leftChild, m, a, l, 2 * k);
        TriNode* next = node->rightChild;
        // The new corners are worked out first, because the assignments below overwrite a, which
        // is still needed as the right corner.
        const Corner na = m, nl = r, nr = a;
        node = next;
        a = na, l = nl, r = nr;
        k = 2 * k + 1;
    }
}

void RoamTerrain::split(TriNode* node)
{
    if (node->leftChild != nullptr)
        return;
    // The base is larger than this node when it does not point back. Splitting it first puts one
    // of its halves in its place as node->base, through the neighbour updates below, and this may
    // run on through a chain of ever larger triangles.
    if (node->base != nullptr && node->base->base != node)
        split(node->base);
    TriNode* left = m_pool.take();
    TriNode* right = m_pool.take();
    if (left == nullptr || right == nullptr)
        return;
    node->leftChild = left;
    node->rightChild = right;
    left->morph = right->morph = 1.0f;
    left->visibility = right->visibility = 1;
    // Each half's hypotenuse is one of the old legs, so the old left and right neighbours become
    // bases. The halves meet each other along the new edge from the right angle to the middle.
    left->base = node->left;
    left->left = right;
    right->base = node->right;
    right->right = left;
    // The neighbour may touch this node with any of its three sides, so the matching pointer is
    // found by comparison before it is moved to the new half.
    if (TriNode* n = node->left) {
        if (n->base == node)
            n->base = left;
        else if (n->left == node)
            n->left = left;
        else if (n->right == node)
            n->right = left;
    }
    if (TriNode* n = node->right) {
        if (n->base == node)
            n->base = right;
        else if (n->right == node)
            n->right = right;
        else if (n->left == node)
            n->left = right;
    }
    // Both triangles on a hypotenuse must split together, or the new vertex would leave a crack.
    // The first to split finds the base whole and calls split on it; that call finds this node
    // already split, joins the four halves and ends the recursion.
    if (TriNode* base = node->base) {
        if (base->leftChild != nullptr) {
            base->leftChild->right = right;
            base->rightChild->left = left;
            left->right = base->rightChild;
            right->left = base->leftChild;
        } else {
            split(base);
        }
    }
}

// ---- Writing the leaves ----

int32_t RoamTerrain::addVertex(const RoamPatch& patch, int32_t x, int32_t z, float height, RoamTreeOutput& out)
{
    if (out.vertexCount >= out.vertexCapacity) {
        out.overflow = true;
        return -1;
    }
    // Positions are in samples and heights in raw sample units; the world matrix set in draw does
    // the scaling.
    RoamVertex& v = out.vertices[out.vertexCount];
    v.x = static_cast<float>(patch.originX + x);
    v.y = height;
    v.z = static_cast<float>(patch.originZ + z);
    v.colour = c_white;
    v.u0 = out.textureOffset + static_cast<float>(x) * out.textureScale;
    v.v0 = out.textureOffset + static_cast<float>(z) * out.textureScale;
    v.u1 = static_cast<float>(x) * out.detailScale;
    v.v1 = static_cast<float>(z) * out.detailScale;
    return out.vertexCount++;
}

void RoamTerrain::emit(const RoamPatch& patch, const TriNode* node, int32_t a, int32_t b, int32_t c, Corner ca,
                       Corner cl, Corner cr, RoamTreeOutput& out)
{
    while (node != nullptr && node->visibility != 0) {
        int32_t middle = -1;
        Corner m{(cr.x + cl.x) >> 1, (cr.z + cl.z) >> 1};
        if (node->leftChild != nullptr) {
            float morph = node->morph;
            // Each tree writes its own copy of a vertex on the shared diagonal, and the halves of
            // a pair can have different morphs. Averaging the two gives both sides the same
            // height, so no gap opens.
            if (node->base != nullptr && node->base->base == node)
                morph = (morph + node->base->morph) * 0.5f;
            const int32_t q = (drawSample(patch.originX + cr.x, patch.originZ + cr.z) +
                               drawSample(patch.originX + cl.x, patch.originZ + cl.z)) >> 1;
            // With ends of 100 and 140, a middle sample of 150 and a morph of 0.5, q is 120 and
            // the height 120 + 0.5 * 30 = 135.
            const float height =
                static_cast<float>(q) + morph * static_cast<float>(drawSample(patch.originX + m.x, patch.originZ + m.z) - q);
            middle = addVertex(patch, m.x, m.z, height, out);
        }
        // A leaf, or a node whose split vertex found no room: drawn whole.
        if (middle < 0) {
            if (3 * out.triangleCount + 3 > out.indexCapacity) {
                out.overflow = true;
                return;
            }
            const_cast<TriNode*>(node)->firstIndex = 3 * out.triangleCount;
            uint16_t* i = out.indexes + 3 * out.triangleCount;
            // Indexes are 16 bits wide, so the vertex capacity must not go beyond 65536.
            i[0] = static_cast<uint16_t>(a), i[1] = static_cast<uint16_t>(b), i[2] = static_cast<uint16_t>(c);
            ++out.triangleCount;
            return;
        }
        // Corners and their vertex numbers are passed on in the same order as in tessellate, so
        // shared corners are reused and a single new vertex is written per split.
        emit(patch, node->leftChild, middle, a, b, m, ca, cl, out);
        const int32_t na = middle, nb = c, nc = a;
        const Corner nca = m, ncl = cr, ncr = ca;
        node = node->rightChild;
        a = na, b = nb, c = nc;
        ca = nca, cl = ncl, cr = ncr;
    }
}

bool RoamTerrain::emitTree(const RoamPatch& patch, int tree, RoamTreeOutput& out)
{
    out.vertexCount = out.triangleCount = 0;
    out.overflow = false;
    const TriNode* root = patch.roots[tree & 1];
    if (root == nullptr)
        return true;
    Corner a = tree == 0 ? Corner{0, 0} : Corner{64, 64};
    Corner l = tree == 0 ? Corner{0, 64} : Corner{64, 0};
    Corner r = tree == 0 ? Corner{64, 0} : Corner{0, 64};
    for (Corner c : {a, l, r})
        addVertex(patch, c.x, c.z, static_cast<float>(drawSample(patch.originX + c.x, patch.originZ + c.z)), out);
    // With room for fewer than three vertices nothing is emitted, and the overflow flag makes the
    // result false. In other cases false still leaves a drawable, coarser tree in out.
    if (out.vertexCount == 3)
        emit(patch, root, 0, 1, 2, a, l, r, out);
    return !out.overflow;
}

// ---- Drawing ----

void RoamTerrain::beginDrawSamples()
{
    // The map's array is read directly only when it is the square,
    // power-of-two, wrapping grid the interface describes.
    m_drawSamples = nullptr;
    IHeightMap* map = m_heightMap != nullptr ? m_heightMap : heightMap;
    if (map == nullptr)
        return;
    const int32_t side = map->getWidth();
    if (side <= 0 || side != map->getHeight() || (side & (side - 1)) != 0 || map->getSamples() == nullptr)
        return;
    // Both are derived from the side: 256 samples give the mask 255 and the shift 8.
    m_drawMask = static_cast<uint32_t>(side - 1);
    m_drawShift = static_cast<uint32_t>(std::countr_zero(static_cast<uint32_t>(side)));
    m_drawSamples = map->getSamples();
}

void RoamTerrain::draw(rend::IRenderView* view)
{
    if (!m_initialised || view == nullptr || rend::renderer == nullptr)
        return;
    KOV2_PROFILE_SCOPE("RoamTerrain_draw");
    m_drawnTriangles = 0;
    using rend::States;
    States::pushStates();
    States::setWorldMatrix(m_template->getWorldMatrix());
    // The view's values and the samples must be in place before update, which culls and
    // tessellates with them. The samples pointer is cleared after the trees are written, so it
    // does not outlive the draw.
    setViewParameters(view->getNear(), view->getFar(), view->getFov(), view->getAspect());
    updateView(*view->getCameraMatrix());
    beginDrawSamples();
    update();
    drawTrees(view);
    m_drawSamples = nullptr;
    States::popStates();
    // The water comes after the ground and outside its states; at a level of 0 or below none is
    // drawn.
    if (m_waterLevel > 0.0f) {
        m_water.setTextureScales(m_template->getWaterTexScale());
        m_water.draw(m_spacing, m_cameraWorld);
    }
}

void RoamTerrain::drawTrees(rend::IRenderView*)
{
    using rend::States;
    if (m_vertexBlock.get() == nullptr) {
        rend::renderer->beginBlockCluster("Dynamic:256", 0, 0, "");
        m_vertexBlock.reset(rend::renderer->createVertexBlock(rend::BLDynamic, c_roamVertexFormat, c_vertexCapacity));
        rend::renderer->endBlockCluster();
        rend::renderer->beginBlockCluster("", 0, 0, "");
        m_indexBlock.reset(rend::renderer->CreateIndexBlock(rend::BLDynamic, false, c_indexCapacity));
        rend::renderer->endBlockCluster();
    }
    if (m_vertexBlock.get() == nullptr || m_indexBlock.get() == nullptr)
        return;
    // The block may hold fewer vertices than asked for; never write past it.
    // Its counts are read before the first lock, which resizes them.
    if (m_treeVertices.empty()) {
        m_treeVertices.resize(std::min<uint32_t>(c_vertexCapacity, m_vertexBlock->getVertexCount()));
        m_treeIndexes.resize(std::min<uint32_t>(c_indexCapacity, m_indexBlock->getIndexCount()));
    }
    const int32_t vertexCapacity = static_cast<int32_t>(m_treeVertices.size());
    const int32_t indexCapacity = static_cast<int32_t>(m_treeIndexes.size());
    const float detailScale = m_template->getDetailTexScale();
    States::pushStates();
    States::setLightingEnable(false);
    States::setTextureAddressMode(0, 3, 3, 3);
    if (m_detailTexture.get() != nullptr) {
        States::setColorCombine(1, 8, 2, 1);
        States::setTextureFilter(1, 2, 2, 2);
        States::setTextureCoord(1, 1);
        States::setTextureAddressMode(1, 1, 1, 3);
        States::setTexture(1, m_detailTexture.get());
    }
    for (RoamPatch* patch : m_active) {
        RoamTreeOutput out;
        out.detailScale = detailScale;
        auto* colour = queryInterfaceAs<rend::ITexture2D>(patch->texture);
        if (colour != nullptr && colour->getWidth() > 0) {
            const float g = static_cast<float>(colour->getWidth());
            // Keeps the coordinates one texel inside the texture's border: at a width of 256, x =
            // 0 gives 1/256 and x = 64 gives 254/256 + 1/256 = 255/256.
            out.textureScale = (g - 2.0f) / (g * 64.0f);
            out.textureOffset = 1.0f / g;
            // A negative count means it has not been read yet; the first texture met sets it for
            // all patches.
            if (m_textureLevels < 0)
                m_textureLevels = std::max(colour->getMipLevels() - 2, 0);
            rend::renderer->setTextureLodFactor(
                static_cast<float>(textureLevel(m_textureLevels, patch->distance)) /
                static_cast<float>(std::max(m_textureLevels, 1)));
        }
        // Both trees are written to the start of the same two blocks, so each must be drawn before
        // the next is locked. Writing to the arrays in memory first gives the exact sizes to lock.
        for (int tree = 0; tree < 2; ++tree) {
            out.vertices = m_treeVertices.data();
            out.vertexCapacity = vertexCapacity;
            out.indexes = m_treeIndexes.data();
            out.indexCapacity = indexCapacity;
            if (!emitTree(*patch, tree, out) && !m_overflowReported) {
                m_overflowReported = true;
                DebugMessage(DTWarning, c_patchesSource, __LINE__)
                    << "RoamTerrain: a tree needs more than " << vertexCapacity << " vertices; drawn coarser";
            }
            if (out.triangleCount == 0)
                continue;
            const uint32_t indexBytes = static_cast<uint32_t>(3 * out.triangleCount) * sizeof(uint16_t);
            const uint32_t vertexBytes = static_cast<uint32_t>(out.vertexCount) * sizeof(RoamVertex);
            void* indexes = nullptr;
            void* vertices = nullptr;
            // A failed index lock ends the whole draw, so the texture factor and the states are
            // put back here too. A failed vertex lock skips just this tree, after releasing the
            // index block it already holds.
            if (!m_indexBlock->lock(&indexes, 0, indexBytes) || indexes == nullptr) {
                DebugMessage(DTError, c_patchesSource, __LINE__) << "Failed to lock indexblock";
                rend::renderer->setTextureLodFactor(-1.0f);
                States::popStates();
                return;
            }
            if (!m_vertexBlock->lock(&vertices, 0, vertexBytes) || vertices == nullptr) {
                m_indexBlock->unlock();
                continue;
            }
            std::memcpy(indexes, out.indexes, indexBytes);
            std::memcpy(vertices, out.vertices, vertexBytes);
            m_indexBlock->unlock();
            m_vertexBlock->unlock(false);
            rend::renderer->setVertexBlock(m_vertexBlock.get(), 0);
            rend::renderer->setIndexBlock(m_indexBlock.get(), 0);
            States::pushStates();
            States::setTexture(0, patch->texture);
            rend::renderer->drawIndexedPrimitive(rend::PTTriangleList, 0, out.triangleCount);
            m_drawnTriangles += out.triangleCount;
            States::popStates();
        }
    }
    rend::renderer->setTextureLodFactor(-1.0f);
    States::popStates();
}

} // namespace tovi::kov2::geom
