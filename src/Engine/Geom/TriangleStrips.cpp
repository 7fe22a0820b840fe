/*
 * Turns a triangle list into triangle strips that suit a small vertex cache, and can renumber the
 * result by first use. generateStrips hands the indexes to a Stripifier, whose run links triangles
 * through shared edges, grows trial strips, keeps the best set of each round, cuts the strips into
 * cache-sized pieces and orders these. join then writes the pieces as index runs, repeating
 * indexes where winding or stitching asks for it, so run must come first. The steps share one
 * triangle pool and refer to triangles by their position in it.
 */
#include "Engine/Geom/TriangleStrips.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace tovi::kov2::geom {

namespace {

bool s_listsOnly = false;
int32_t s_cacheSize = 16;
bool s_stitch = true;
// Pieces with fewer triangles than this, degenerate ones included, go to the loose list; at 0 none
// do.
int32_t s_minLength = 0;

// Start triangles tried per round; with three edges and two directions each, a round compares at
// most 60 experiments.
constexpr int c_samples = 10;

// A triangle and who holds it, -1 meaning nobody. stripId is the final strip and shuts out every
// experiment; testStripId and experimentId are trial marks that count just within their own
// experiment.
struct Triangle {
    int v[3];
    int stripId = -1;
    int testStripId = -1;
    int experimentId = -1;
};

bool isDegenerate(const Triangle& t) { return t.v[0] == t.v[1] || t.v[1] == t.v[2] || t.v[0] == t.v[2]; }

bool has(const Triangle& t, int v) { return t.v[0] == v || t.v[1] == v || t.v[2] == v; }

// Forward when (x, y) follows the triangle's own order.
bool windsForward(const Triangle& t, int x, int y)
{
    return (x == t.v[0] && y == t.v[1]) || (x == t.v[1] && y == t.v[2]) || (x == t.v[2] && y == t.v[0]);
}

// An edge and up to two triangles on it. It sits in the lists of both ends at once, so a walk must
// follow next1 or next2 according to the vertex it goes round.
struct Edge {
    int first = -1;
    int second = -1;
    int end1 = 0;
    int end2 = 0;
    int next1 = -1; // next edge in end1's list
    int next2 = -1; // next edge in end2's list
};

// One strip in the making. startEdge and towardsEnd2 fix which way it first runs. triangles
// includes the inserted degenerate ones, and degenerate counts them so that scoring can leave them
// out.
struct Candidate {
    int startTriangle = -1;
    int startEdge = -1;
    bool towardsEnd2 = false;
    std::vector<int> triangles;
    int stripId = -1;
    int experimentId = -1;
    bool visited = false;
    int degenerate = 0;
};

// First in, first out over a fixed number of entries.
class VertexCache {
public:
    // Filled with -1, which no vertex index equals, so a fresh cache gives no hits. The size must
    // be at least 1, because add drops the last entry first.
    explicit VertexCache(int size) : m_entries(static_cast<size_t>(size), -1) {}
    bool contains(int v) const { return std::find(m_entries.begin(), m_entries.end(), v) != m_entries.end(); }
    void add(int v)
    {
        m_entries.pop_back();
        m_entries.insert(m_entries.begin(), v);
    }
    // A vertex already present keeps its place; a hit does not make it younger.
    void addMissing(const Triangle& t)
    {
        for (int v : t.v)
            if (!contains(v))
                add(v);
    }

private:
    std::vector<int> m_entries;
};

class Stripifier {
public:
    // Six entries are held back: a cache size of 16 leaves 10, and 7 or less leaves 1. m_cache
    // serves both as the simulated cache size and as the piece length.
    Stripifier(int cacheSize, int minLength, int maxIndex)
        : m_cache(std::max(1, cacheSize - 6)), m_minLength(minLength), m_heads(static_cast<size_t>(maxIndex) + 1, -1)
    {
    }

    void run(const std::vector<uint16_t>& indexes)
    {
        buildInfo(indexes);
        findStrips();
        splitAndOrder();
    }

    // Input triangles come first, at 0 to m_triangleCount - 1, and the degenerate ones added
    // during growth follow. Entries must not be removed or moved, as every list holds positions.
    std::vector<Triangle> pool;
    std::vector<std::vector<int>> ordered; // pieces in output order
    std::vector<int> loose;

private:
    // Direction does not matter: a-b and b-a find the same edge. Only a is checked against the
    // table, since b is merely compared.
    int findEdge(int a, int b) const
    {
        if (a < 0 || a >= static_cast<int>(m_heads.size()))
            return -1;
        for (int e = m_heads[static_cast<size_t>(a)]; e != -1;) {
            const Edge& edge = m_edges[static_cast<size_t>(e)];
            if ((edge.end1 == a && edge.end2 == b) || (edge.end2 == a && edge.end1 == b))
                return e;
            e = edge.end1 == a ? edge.next1 : edge.next2;
        }
        return -1;
    }

    // -1 means that the edge is unknown or has no triangle on its far side.
    int otherTriangle(int a, int b, int t) const
    {
        int e = findEdge(a, b);
        if (e == -1)
            return -1;
        const Edge& edge = m_edges[static_cast<size_t>(e)];
        return edge.first == t ? edge.second : edge.first;
    }

    void buildInfo(const std::vector<uint16_t>& indexes)
    {
        // One or two indexes left over after the last full triangle are ignored.
        const size_t count = indexes.size() / 3;
        for (size_t i = 0; i < count; ++i) {
            Triangle t;
            for (int k = 0; k < 3; ++k)
                t.v[k] = indexes[3 * i + k];
            if (isDegenerate(t))
                continue;
            // The edges record this id before the triangle is stored, so nothing else may enter
            // the pool in between.
            const int id = static_cast<int>(pool.size());
            int edges[3];
            bool madeSecond[3] = {false, false, false};
            bool allExisted = true;
            for (int k = 0; k < 3; ++k) {
                int a = t.v[k], b = t.v[(k + 1) % 3];
                int e = findEdge(a, b);
                if (e == -1) {
                    allExisted = false;
                    Edge edge;
                    edge.first = id;
                    edge.end1 = a;
                    edge.end2 = b;
                    edge.next1 = m_heads[static_cast<size_t>(a)];
                    edge.next2 = m_heads[static_cast<size_t>(b)];
                    e = static_cast<int>(m_edges.size());
                    m_edges.push_back(edge);
                    m_heads[static_cast<size_t>(a)] = e;
                    m_heads[static_cast<size_t>(b)] = e;
                } else if (m_edges[static_cast<size_t>(e)].second == -1) {
                    m_edges[static_cast<size_t>(e)].second = id;
                    madeSecond[k] = true;
                } else {
                    std::printf("BuildStripifyInfo: > 2 triangles on an edge... uncertain consequences\n");
                }
                edges[k] = e;
            }
            // A repeat can be found only when no edge was new. Its id passes to the next triangle,
            // so the second slots it filled must be emptied again, or they would name the wrong
            // triangle.
            if (allExisted && isRepeat(t, edges, id)) {
                for (int k = 0; k < 3; ++k)
                    if (madeSecond[k])
                        m_edges[static_cast<size_t>(edges[k])].second = -1;
                continue;
            }
            pool.push_back(t);
        }
        m_triangleCount = static_cast<int>(pool.size());
    }

    // An earlier triangle with the same vertexes in the same order sits on one of its edges.
    bool isRepeat(const Triangle& t, const int edges[3], int id) const
    {
        for (int k = 0; k < 3; ++k)
            for (int other : {m_edges[static_cast<size_t>(edges[k])].first, m_edges[static_cast<size_t>(edges[k])].second})
                if (other != -1 && other != id) {
                    const Triangle& o = pool[static_cast<size_t>(other)];
                    // Compared place by place: after 0 1 2, the rotated 1 2 0 is kept as a
                    // triangle of its own.
                    if (o.v[0] == t.v[0] && o.v[1] == t.v[1] && o.v[2] == t.v[2])
                        return true;
                }
        return false;
    }

    // During an experiment stripId stays untouched, so a losing trial needs no undoing. Once the
    // candidate's experimentId is -1, the same call makes the final claim.
    void mark(const Candidate& s, int t)
    {
        Triangle& tri = pool[static_cast<size_t>(t)];
        if (s.experimentId != -1) {
            tri.experimentId = s.experimentId;
            tri.testStripId = s.stripId;
        } else {
            tri.stripId = s.stripId;
            tri.experimentId = -1;
        }
    }

    // Marks of other experiments do not block, because one experiment is grown to its end before
    // the next starts and may then overwrite them.
    bool isMarked(const Candidate& s, int t) const
    {
        const Triangle& tri = pool[static_cast<size_t>(t)];
        return tri.stripId != -1 || (s.experimentId != -1 && tri.experimentId == s.experimentId);
    }

    // Strip ids are not reused, so testStripId alone identifies a trial strip.
    bool belongs(const Candidate& s, int t) const
    {
        const Triangle& tri = pool[static_cast<size_t>(t)];
        return s.experimentId != -1 ? tri.testStripId == s.stripId : tri.stripId == s.stripId;
    }

    // Finds the vertex that must follow the last two of the list to cover t: a tail of 4 5 and the
    // triangle 5 4 6 give 6. The list needs at least two entries.
    int nextIndex(const std::vector<int>& list, int t) const
    {
        const Triangle& tri = pool[static_cast<size_t>(t)];
        const int a = list[list.size() - 2], b = list[list.size() - 1];
        const auto common = [&](int v) { return v == a || v == b; };
        const int shared = common(tri.v[0]) + common(tri.v[1]) + common(tri.v[2]);
        if (shared < 2 && !(tri.v[0] == tri.v[1] || tri.v[1] == tri.v[2] || tri.v[0] == tri.v[2])) {
            std::printf("GetNextIndex: Triangle doesn't have all of its vertices\n");
            std::printf("GetNextIndex: Duplicate triangle probably got us derailed\n");
            return !common(tri.v[0]) ? tri.v[0] : !common(tri.v[1]) ? tri.v[1] : tri.v[2];
        }
        for (int v : tri.v)
            if (!common(v))
                return v;
        // All three in common: a degenerate triangle.
        if (tri.v[0] == tri.v[1] || tri.v[0] == tri.v[2])
            return tri.v[0];
        return tri.v[1] == tri.v[2] ? tri.v[1] : -1;
    }

    // A triangle a b a draws nothing but lets a strip turn. It is not entered on any edge, so edge
    // lookups cannot return it.
    int addDegenerate(int a, int b)
    {
        Triangle t;
        t.v[0] = a;
        t.v[1] = b;
        t.v[2] = a;
        pool.push_back(t);
        return static_cast<int>(pool.size()) - 1;
    }

    // One step of growth from next; false when the strip cannot take it.
    void step(Candidate& s, std::vector<int>& list, std::vector<int>& out, int& p0, int& p1, int& next)
    {
        // The strip would leave over the edge p1-q1. If that way is shut but p0-q1 leads to a free
        // triangle, p0 is repeated first: tail 4 5 with new vertex 6 becomes 4 5 4 6, and growth
        // goes on over 4-6.
        int q0 = p1;
        const int q1 = nextIndex(list, next);
        const int beyond = otherTriangle(q0, q1, next);
        if (beyond == -1 || isMarked(s, beyond)) {
            const int alternative = otherTriangle(p0, q1, next);
            if (alternative != -1 && !isMarked(s, alternative)) {
                const int degenerate = addDegenerate(p0, p1);
                out.push_back(degenerate);
                mark(s, degenerate);
                list.push_back(p0);
                ++s.degenerate;
                q0 = p0;
            }
        }
        out.push_back(next);
        mark(s, next);
        list.push_back(q1);
        p0 = q0;
        p1 = q1;
        // The call still sees the triangle just added. The result may be -1 or already marked,
        // which the loops in grow test before the next step.
        next = otherTriangle(p0, p1, next);
    }

    // Grows the strip both ways from its start triangle. Forward reads x0 x1 x2 and leaves over
    // x1-x2; backward reads x2 x1 x0 and leaves over x1-x0. The start edge must belong to the
    // start triangle, or x2 would not be its third vertex.
    void grow(Candidate& s)
    {
        const int t = s.startTriangle;
        const Edge& edge = m_edges[static_cast<size_t>(s.startEdge)];
        std::vector<int> forward{t};
        mark(s, t);
        const int x0 = s.towardsEnd2 ? edge.end1 : edge.end2;
        const int x1 = s.towardsEnd2 ? edge.end2 : edge.end1;
        std::vector<int> list{x0, x1};
        const int x2 = nextIndex(list, t);
        list.push_back(x2);
        int p0 = x1, p1 = x2;
        int next = otherTriangle(p0, p1, t);
        while (next != -1 && !isMarked(s, next))
            step(s, list, forward, p0, p1, next);

        std::vector<int> all = forward;
        std::vector<int> backward;
        list = {x2, x1, x0};
        p0 = x1;
        p1 = x0;
        next = otherTriangle(p0, p1, t);
        // Unlike the forward run, this one also stops at a triangle without a new vertex, so it
        // does not wrap round vertexes the strip already covers.
        while (next != -1 && !isMarked(s, next) && !usesOnlyKnownVertexes(next, all)) {
            const int added = next;
            step(s, list, backward, p0, p1, next);
            all.push_back(added);
        }
        // The backward run was gathered outwards from the start, so it is reversed to stand before
        // the forward one in strip order.
        s.triangles.assign(backward.rbegin(), backward.rend());
        s.triangles.insert(s.triangles.end(), forward.begin(), forward.end());
    }

    bool usesOnlyKnownVertexes(int t, const std::vector<int>& triangles) const
    {
        const Triangle& tri = pool[static_cast<size_t>(t)];
        for (int v : tri.v) {
            bool known = false;
            for (int o : triangles)
                known = known || has(pool[static_cast<size_t>(o)], v);
            if (!known)
                return false;
        }
        return true;
    }

    bool sharesEdgeWith(const Candidate& s, int t) const
    {
        const Triangle& tri = pool[static_cast<size_t>(t)];
        for (int k = 0; k < 3; ++k) {
            const int o = otherTriangle(tri.v[k], tri.v[(k + 1) % 3], t);
            if (o != -1 && o != t && belongs(s, o))
                return true;
        }
        return false;
    }

    // Looks for the next strip's start round the vertex that this strip's start edge ran towards.
    // An edge qualifies when one side is free and the other holds a triangle outside this strip,
    // so open edges are passed over.
    bool findContinuation(const Candidate& s, Candidate& next) const
    {
        const Edge& start = m_edges[static_cast<size_t>(s.startEdge)];
        const int v = s.towardsEnd2 ? start.end2 : start.end1;
        for (int e = m_heads[static_cast<size_t>(v)]; e != -1;) {
            const Edge& edge = m_edges[static_cast<size_t>(e)];
            int found = -1;
            if (edge.first != -1 && !belongs(s, edge.first) && edge.second != -1 && !isMarked(s, edge.second))
                found = edge.second;
            else if (edge.second != -1 && !belongs(s, edge.second) && edge.first != -1 && !isMarked(s, edge.first))
                found = edge.first;
            if (found != -1) {
                next.startTriangle = found;
                next.startEdge = e;
                // With v = 3 and edge 3-8, a triangle touching the strip starts as 3 8 and the
                // following search turns round 8; otherwise it starts as 8 3 and the search stays
                // at 3.
                next.towardsEnd2 = sharesEdgeWith(s, found) ? edge.end1 == v : edge.end2 == v;
                return true;
            }
            e = edge.end1 == v ? edge.next1 : edge.next2;
        }
        return false;
    }

    // Picks the triangle with the most open sides, the earliest on a tie. A closed mesh has no
    // open side and gives -1.
    int findBorderTriangle() const
    {
        int best = -1, bestCount = 0;
        for (int t = 0; t < m_triangleCount; ++t) {
            const Triangle& tri = pool[static_cast<size_t>(t)];
            int count = 0;
            for (int k = 0; k < 3; ++k) {
                const int e = findEdge(tri.v[k], tri.v[(k + 1) % 3]);
                count += e != -1 && m_edges[static_cast<size_t>(e)].second == -1;
            }
            if (count > bestCount)
                best = t, bestCount = count;
        }
        return best;
    }

    int chooseResetTriangle()
    {
        const int n = m_triangleCount;
        if (n == 0)
            return -1;
        int start = -1;
        if (m_firstReset) {
            start = findBorderTriangle();
            m_firstReset = false;
        }
        // m_reset is a fraction of the triangle list: with 101 triangles, 0.1 starts the search at
        // 10. It moves on by a tenth per call, and past 1 goes back to 0.05, which spreads the
        // starts over the mesh.
        if (start == -1)
            start = static_cast<int>(static_cast<float>(n - 1) * m_reset);
        m_reset += 0.1f;
        if (m_reset > 1.0f)
            m_reset = 0.05f;
        // The search wraps round the end, so -1 comes back only when every triangle has its final
        // strip.
        for (int i = 0; i < n; ++i) {
            const int t = (start + i) % n;
            if (pool[static_cast<size_t>(t)].stripId == -1)
                return t;
        }
        return -1;
    }

    // Each round either makes at least one strip final or finds no start left, so the loop ends.
    // Trial marks of losing experiments stay in the pool but match nothing later, as experiment
    // ids are not reused.
    void findStrips()
    {
        bool done = false;
        while (!done) {
            std::vector<std::vector<Candidate>> experiments;
            std::set<int> taken;
            for (int sample = 0; sample < c_samples; ++sample) {
                const int t = chooseResetTriangle();
                if (t == -1) {
                    done = true;
                    break;
                }
                // Nothing becomes final while samples are drawn, so two samples can land on the
                // same triangle; the second is skipped.
                if (!taken.insert(t).second)
                    continue;
                const Triangle& tri = pool[static_cast<size_t>(t)];
                for (int k = 0; k < 3; ++k)
                    for (bool towards : {true, false}) {
                        Candidate c;
                        c.startTriangle = t;
                        c.startEdge = findEdge(tri.v[k], tri.v[(k + 1) % 3]);
                        c.towardsEnd2 = towards;
                        c.stripId = m_nextStripId++;
                        c.experimentId = m_nextExperimentId++;
                        experiments.push_back({c});
                    }
            }
            if (experiments.empty())
                break;
            for (auto& experiment : experiments) {
                grow(experiment[0]);
                Candidate next;
                // Each added strip marks at least its start triangle, so the free ones run out.
                // The shared experiment id keeps the strips of one experiment from overlapping.
                while (findContinuation(experiment.back(), next)) {
                    next.stripId = m_nextStripId++;
                    next.experimentId = experiment[0].experimentId;
                    next.triangles.clear();
                    next.degenerate = 0;
                    experiment.push_back(next);
                    grow(experiment.back());
                }
            }
            // The score is the mean count of real triangles per strip: one strip of 12 with 2
            // degenerate and one of 4 with none give (10 + 4) / 2 = 7. The earliest experiment
            // wins a tie.
            size_t best = 0;
            float bestScore = -1.0f;
            for (size_t i = 0; i < experiments.size(); ++i) {
                float sum = 0.0f;
                for (const Candidate& c : experiments[i])
                    sum += static_cast<float>(static_cast<int>(c.triangles.size()) - c.degenerate);
                const float score = sum / static_cast<float>(experiments[i].size());
                if (score > bestScore)
                    best = i, bestScore = score;
            }
            for (Candidate& c : experiments[best]) {
                c.experimentId = -1;
                for (int t : c.triangles)
                    mark(c, t);
                m_strips.push_back(std::move(c));
            }
        }
    }

    // Counts the sides with another triangle across them: 3 inside the mesh, 0 for a triangle on
    // its own.
    int neighbourCount(int t) const
    {
        const Triangle& tri = pool[static_cast<size_t>(t)];
        int count = 0;
        for (int k = 0; k < 3; ++k)
            count += otherTriangle(tri.v[k], tri.v[(k + 1) % 3], t) != -1;
        return count;
    }

    // Cuts the strips into pieces of c non-degenerate triangles.
    std::vector<std::vector<int>> split() const
    {
        // With c = 10, a strip of 25 real triangles gives pieces of 10, 10 and 5, while 23 gives
        // 10 and 13: a rest of fewer than four joins the last full piece.
        const int c = m_cache;
        std::vector<std::vector<int>> pieces;
        for (const Candidate& strip : m_strips) {
            const std::vector<int>& tris = strip.triangles;
            const int size = static_cast<int>(tris.size());
            const auto degenerate = [&](int i) { return isDegenerate(pool[static_cast<size_t>(tris[static_cast<size_t>(i)])]); };
            int k = 0;
            for (int i = 0; i < size; ++i)
                k += !degenerate(i);
            if (k <= c) {
                pieces.push_back(tris);
                continue;
            }
            const int divisions = k / c;
            int left = k % c;
            int degenerateCount = 0;
            int at = 0;
            for (int j = 0; j < divisions; ++j) {
                std::vector<int> piece;
                bool first = true;
                at = j * c + degenerateCount;
                const bool smallRest = j == divisions - 1 && left > 0 && left < 4;
                // Each degenerate triangle met moves the limit up by one, so the piece still gets
                // c real ones. Those ahead of its first real triangle are dropped, since there is
                // nothing yet to turn.
                while (at < (j + 1) * c + degenerateCount && at < size) {
                    if (degenerate(at)) {
                        ++degenerateCount;
                        const bool last = at + 1 == (j + 1) * c + degenerateCount;
                        if ((!last || smallRest) && !first)
                            piece.push_back(tris[static_cast<size_t>(at)]);
                        ++at;
                    } else {
                        piece.push_back(tris[static_cast<size_t>(at++)]);
                        first = false;
                    }
                }
                if (smallRest) {
                    for (int taken = 0; taken < left && at < size; ++at) {
                        degenerate(at) ? ++degenerateCount : ++taken;
                        piece.push_back(tris[static_cast<size_t>(at)]);
                    }
                    left = 0;
                }
                pieces.push_back(std::move(piece));
            }
            // A rest of four or more becomes a piece of its own, again without leading degenerate
            // triangles.
            if (left != 0) {
                std::vector<int> piece;
                bool first = true;
                for (int taken = 0; taken < left && at < size; ++at) {
                    if (!degenerate(at)) {
                        ++taken;
                        first = false;
                        piece.push_back(tris[static_cast<size_t>(at)]);
                    } else if (!first) {
                        piece.push_back(tris[static_cast<size_t>(at)]);
                    }
                }
                pieces.push_back(std::move(piece));
            }
        }
        return pieces;
    }

    // The first triangle of a piece turned as the strip output starts it.
    Triangle orientedFirst(const std::vector<int>& piece, bool orderingTest) const
    {
        // The vertex missing from the second triangle has to come first, so that the other two
        // form the edge over which the strip goes on.
        Triangle t = pool[static_cast<size_t>(piece[0])];
        if (piece.size() >= 2) {
            const Triangle& second = pool[static_cast<size_t>(piece[1])];
            int u = -1;
            for (int v : t.v)
                if (!has(second, v)) {
                    u = v;
                    break;
                }
            if (u == t.v[1])
                std::swap(t.v[0], t.v[1]);
            else if (u == t.v[2])
                std::swap(t.v[0], t.v[2]);
        }
        if (piece.size() >= 3) {
            const Triangle& second = pool[static_cast<size_t>(piece[1])];
            const Triangle& third = pool[static_cast<size_t>(piece[2])];
            // Before a degenerate a b a the strip must read u a b, so b has to stand last.
            if (isDegenerate(second)) {
                if (t.v[1] == second.v[1])
                    std::swap(t.v[1], t.v[2]);
            } else {
                // A strip's third triangle starts at the last vertex of its first. For 0 1 2, then
                // 1 2 3, then 1 3 4 that is vertex 1, so the first turns to 0 2 1 and the strip
                // reads 0 2 1 3 4.
                int shared = -1, count = 0;
                for (int v : t.v)
                    if (has(third, v))
                        shared = v, ++count;
                if (count == 1 && shared == t.v[1]) {
                    // The ordering test reads just v[0] and v[1], so a copy gives it the same
                    // answer as the swap.
                    if (orderingTest)
                        t.v[1] = t.v[2];
                    else
                        std::swap(t.v[1], t.v[2]);
                }
            }
        }
        return t;
    }

    // Tells whether the piece, started the way join starts it, keeps the winding of its first
    // triangle.
    bool firstWindsForward(const std::vector<int>& piece) const
    {
        const Triangle t = orientedFirst(piece, true);
        return windsForward(pool[static_cast<size_t>(piece[0])], t.v[0], t.v[1]);
    }

    void splitAndOrder()
    {
        std::vector<std::vector<int>> pieces;
        for (auto& piece : split()) {
            if (static_cast<int>(piece.size()) < m_minLength)
                loose.insert(loose.end(), piece.begin(), piece.end());
            else if (!piece.empty())
                pieces.push_back(std::move(piece));
        }
        // Comes before the early return, because every piece may have gone to the loose list.
        orderLoose();
        VertexCache cache(m_cache);
        std::vector<bool> visited(pieces.size(), false);
        if (pieces.empty())
            return;
        // The first piece is the one whose triangles have the fewest neighbours on average, which
        // favours the rim of an open mesh.
        size_t first = 0;
        float lowest = 10000.0f;
        for (size_t i = 0; i < pieces.size(); ++i) {
            float sum = 0.0f;
            for (int t : pieces[i])
                sum += static_cast<float>(neighbourCount(t));
            const float mean = sum / static_cast<float>(pieces[i].size());
            if (mean < lowest)
                lowest = mean, first = i;
        }
        // Winding alternates from triangle to triangle, so a piece of odd length flips the winding
        // wanted next and an even one keeps it.
        bool wantForward = pieces[first].size() % 2 == 0;
        const auto output = [&](size_t i) {
            visited[i] = true;
            for (int t : pieces[i])
                cache.addMissing(pool[static_cast<size_t>(t)]);
            ordered.push_back(pieces[i]);
        };
        output(first);
        for (;;) {
            float bestRate = -1.0f;
            size_t best = 0;
            for (size_t i = 0; i < pieces.size(); ++i) {
                if (visited[i])
                    continue;
                int hits = 0;
                for (int t : pieces[i])
                    for (int v : pool[static_cast<size_t>(t)].v)
                        hits += cache.contains(v);
                // Dividing by the length keeps long pieces from winning by size alone: 6 hits over
                // 4 triangles rate 1.5. On an equal rate a piece with the wanted winding takes
                // over, since winding decides whether join repeats an index.
                const float rate = static_cast<float>(hits) / static_cast<float>(pieces[i].size());
                if (rate > bestRate)
                    bestRate = rate, best = i;
                else if (rate == bestRate && firstWindsForward(pieces[i]) == wantForward)
                    best = i;
            }
            // An unvisited piece rates at least 0, so a negative rate means that none is left.
            if (bestRate < 0.0f)
                break;
            output(best);
            if (pieces[best].size() % 2 == 1)
                wantForward = !wantForward;
        }
    }

    // Repeatedly takes the triangle with the most vertexes in the simulated cache, the earliest on
    // a tie. Each turn scans the whole list, so the time grows with the square of its length.
    void orderLoose()
    {
        VertexCache cache(m_cache);
        std::vector<int> out;
        std::vector<bool> visited(loose.size(), false);
        for (size_t n = 0; n < loose.size(); ++n) {
            int best = -1, bestHits = -1;
            for (size_t i = 0; i < loose.size(); ++i) {
                if (visited[i])
                    continue;
                int hits = 0;
                for (int v : pool[static_cast<size_t>(loose[i])].v)
                    hits += cache.contains(v);
                if (hits > bestHits)
                    best = static_cast<int>(i), bestHits = hits;
            }
            visited[static_cast<size_t>(best)] = true;
            cache.addMissing(pool[static_cast<size_t>(loose[static_cast<size_t>(best)])]);
            out.push_back(loose[static_cast<size_t>(best)]);
        }
        loose = std::move(out);
    }

    int m_cache;
    int m_minLength;
    std::vector<int> m_heads;
    std::vector<Edge> m_edges;
    std::vector<Candidate> m_strips;
    int m_triangleCount = 0;
    int m_nextStripId = 0;
    int m_nextExperimentId = 0;
    float m_reset = 0.0f;
    bool m_firstReset = true;

public:
    // Strip mode: the pieces as one index list; -1 ends each strip when not stitching.
    std::vector<int> join(bool stitch, int& separate) const
    {
        std::vector<int> out;
        separate = 0;
        size_t length = 0; // without the -1 markers
        for (size_t i = 0; i < ordered.size(); ++i) {
            const std::vector<int>& piece = ordered[i];
            const Triangle original = pool[static_cast<size_t>(piece[0])];
            const Triangle t = orientedFirst(piece, false);
            const bool forward = windsForward(original, t.v[0], t.v[1]);
            const auto emit = [&](int v) {
                out.push_back(v);
                ++length;
            };
            // In a strip every second triangle is drawn reversed, so doubling the first index
            // flips the winding: the triangle 0 1 2 turned to 0 2 1 is written 0 0 2 1.
            if (i == 0 || !stitch) {
                if (!forward)
                    emit(t.v[0]);
            } else {
                // Links to the previous piece, with a third copy if the piece would start on the
                // wrong parity. After 0 1 2, a forward 5 6 7 gives 0 1 2 2 5 5 5 6 7, where 5 6 7
                // starts at the even place 6.
                emit(t.v[0]);
                if ((length % 2 == 0) != forward)
                    emit(t.v[0]);
            }
            emit(t.v[0]);
            emit(t.v[1]);
            emit(t.v[2]);
            Triangle previous = t;
            for (size_t k = 1; k < piece.size(); ++k) {
                const Triangle& tri = pool[static_cast<size_t>(piece[k])];
                int u = -1;
                for (int v : tri.v)
                    if (!has(previous, v)) {
                        u = v;
                        break;
                    }
                // A new vertex pushes out the oldest of the last three, as in strip drawing. A
                // degenerate triangle brings none, so its repeated vertex is written, and the next
                // triangle is compared with the degenerate one.
                if (u != -1) {
                    emit(u);
                    previous = Triangle{{previous.v[1], previous.v[2], u}};
                } else {
                    emit(tri.v[2]);
                    previous = tri;
                }
            }
            if (!stitch) {
                out.push_back(-1);
                ++separate;
            } else if (i + 1 < ordered.size()) {
                // Repeating the last index is the first half of the link; the last piece has no
                // follower and needs none.
                emit(previous.v[2]);
            }
        }
        if (stitch && !ordered.empty())
            separate = 1;
        return out;
    }
};

} // namespace

// These settings hold for all later generateStrips calls and are not locked, so they must not
// change while another thread is generating strips.
void setStripListsOnly(bool listsOnly) { s_listsOnly = listsOnly; }
void setStripCacheSize(int32_t size) { s_cacheSize = size; }
void setStripStitching(bool stitch) { s_stitch = stitch; }
void setStripMinLength(int32_t length) { s_minLength = length; }

// Null input or fewer than three indexes give no groups. Otherwise strips come first and the loose
// triangles last, as a group of kind 0; in lists-only mode a single group of kind 0 holds
// everything.
std::vector<StripGroup> generateStrips(const uint16_t* indexes, uint32_t count)
{
    std::vector<StripGroup> groups;
    if (indexes == nullptr || count < 3)
        return groups;
    std::vector<uint16_t> copy(indexes, indexes + count);
    // Sizes the per-vertex edge table, so one large index costs memory even when few vertexes are
    // used.
    const int maxIndex = *std::max_element(copy.begin(), copy.end());
    Stripifier builder(s_cacheSize, s_minLength, maxIndex);
    builder.run(copy);
    const auto write = [&](std::vector<uint16_t>& out, int t) {
        for (int v : builder.pool[static_cast<size_t>(t)].v)
            out.push_back(static_cast<uint16_t>(v));
    };
    if (s_listsOnly) {
        StripGroup list;
        list.kind = 0;
        for (const auto& piece : builder.ordered)
            for (int t : piece)
                if (!isDegenerate(builder.pool[static_cast<size_t>(t)]))
                    write(list.indexes, t);
        // The degenerate triangles of removed pieces would draw nothing: they are left out too.
        for (int t : builder.loose)
            if (!isDegenerate(builder.pool[static_cast<size_t>(t)]))
                write(list.indexes, t);
        // Added even when empty, as happens when the whole input is degenerate.
        groups.push_back(std::move(list));
        return groups;
    }
    int separate = 0;
    const std::vector<int> joined = builder.join(s_stitch, separate);
    StripGroup strip;
    // Without stitching each -1 closes a group, so nothing is left over at the end. Stitched
    // output carries no marker, and its single strip is added after the loop.
    for (int v : joined) {
        if (v == -1) {
            groups.push_back(std::move(strip));
            strip = StripGroup();
            continue;
        }
        strip.indexes.push_back(static_cast<uint16_t>(v));
    }
    if (!strip.indexes.empty())
        groups.push_back(std::move(strip));
    if (!builder.loose.empty()) {
        StripGroup list;
        list.kind = 0;
        for (int t : builder.loose)
            write(list.indexes, t);
        groups.push_back(std::move(list));
    }
    return groups;
}

// Numbers vertexes in the order the groups first use them: 7 2 7 5 becomes 0 1 0 2. One table
// serves all groups, so a vertex keeps its number across them. The table is not returned; the
// caller has to put the vertexes in the same order.
std::vector<StripGroup> remapStripIndexes(const std::vector<StripGroup>& groups, uint32_t vertexCount)
{
    std::vector<int> table(vertexCount, -1);
    int nextIndex = 0;
    std::vector<StripGroup> out;
    for (const StripGroup& group : groups) {
        StripGroup copy;
        copy.kind = group.kind;
        for (uint16_t v : group.indexes) {
            // An index beyond the table is passed through unchanged and uses up no new number.
            if (v >= vertexCount) {
                copy.indexes.push_back(v);
                continue;
            }
            if (table[v] == -1)
                table[v] = nextIndex++;
            copy.indexes.push_back(static_cast<uint16_t>(table[v]));
        }
        out.push_back(std::move(copy));
    }
    return out;
}

} // namespace tovi::kov2::geom
