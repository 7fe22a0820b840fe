/*
 * Finds and follows a bot's path in two stages: a strategic search gives coarse waypoints, then
 * local searches lengthen a list of map cells towards the next waypoint and at last the goal.
 * requestPath validates start and goal and fills a cache, updatePath moves that cache through its
 * states one budgeted step per call, and the searches are handed the cache to add their points to.
 * updatePathProgress drops points the bot has passed, and getNextPathPoint picks the one to steer
 * at and gives the path up after too long without progress. The caches share one search handle,
 * one set of obstacle circles and one pair of obstruction counters, so switching caches ends a
 * running search.
 */
#include "AIBot/BotPathPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "AIBot/Waypoint.h"
#include "AIUtils/ReportLimiter.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/Random.h"

namespace tovi::tw {

using kov2::DebugMessage;
using kov2::Vec2;
using kov2::Vec3;

namespace {

const char* const c_botPathPlannerSource = "AIBot\\BotPathCache";

// Past this many steps without progress the blocked flag is set; past the
// second the path fails.
constexpr uint32_t c_blockedAfter = 150;
constexpr uint32_t c_failAfter = 400;

// The y of the result holds the world z, which is why later code pairs a Vec2's y with z values.
Vec2 flat(const Vec3& v) { return {v.x, v.z}; }

float flatDistanceSquared(const Vec3& a, const Vec3& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Whether the segment from a to b passes through the circle.
bool segmentHitsCircle(const Vec2& a, const Vec2& b, const ObstacleCircle& c)
{
    // Measures the centre in the segment's own frame: along is its distance from a in the
    // segment's direction, across its distance from the line. From (0,0) to (10,0), a circle at
    // (12,1) with radius 3 has along 12 and across 1, and hits because 12 is below 10 + 3.
    const float dx = b.x - a.x, dz = b.y - a.y;
    const float length = std::sqrt(dx * dx + dz * dz);
    // A segment without length has no direction to divide by and counts as no hit.
    if (length <= 0.0f)
        return false;
    const float ux = dx / length, uz = dz / length;
    const float cx = c.x - a.x, cz = c.z - a.y;
    const float along = cx * ux + cz * uz;
    const float across = std::fabs(cx * uz - cz * ux);
    return across < c.radius && along > -c.radius && along < length + c.radius;
}

} // namespace

// ---- the cache ----

void PathCache::appendPoint(const ai::MapPos& position)
{
    // The state decides which list a search result belongs to, so it must not change while a
    // search is still adding points.
    if (state == SStrategic) {
        mStrategic.push_back(position);
        return;
    }
    // A search hands its start first: it is the point the path already ends at.
    if (!mLocal.empty() && mLocal.back().x == position.x && mLocal.back().z == position.z)
        return;
    // The height is dropped, as cellsOf does for start cells, so that cells from both sources
    // compare alike.
    mLocal.push_back(ai::MapPos(position.x, 0, position.z));
}

// Goal and start fields keep their old values; with the state at SNone, isPathCompatible returns
// before it reads them.
void PathCache::clear()
{
    mStrategic.clear();
    mLocal.clear();
    state = SNone;
    mAimingPos = 0;
    progress = 0;
    flags = 0;
}

// Begins a new path in the strategic state. Clearing the flags also drops replan, blocked and aim
// marks left by the path before.
void PathCache::setup(const std::vector<ai::MapPos>& starts, const ai::MapPos& goal, const ai::MapPos& start,
                      const ai::MapPos& valid, float x, float z, float radius)
{
    mStrategic.clear();
    mLocal.clear();
    state = SStrategic;
    mAimingPos = 0;
    progress = 0;
    // The start points are already part of the local path: the bot walks them in order, and the
    // first local search goes on from the last one.
    mLocal.assign(starts.begin(), starts.end());
    goalCell = goal;
    validStart = start;
    validGoal = valid;
    previous = starts.empty() ? start : starts.back();
    goalX = x;
    goalZ = z;
    flags = 0;
    goalRadius = radius;
}

// Prepares a path for new start points. The waypoint that the last local search reached goes back
// to the front, so the next search aims at it again from the new start; comparing with the front
// keeps it from being entered twice. A complete path has no waypoints left and merely becomes
// local again, which makes the next search head for the goal.
void PathCache::restartStrategic()
{
    if (state == SLocal && (flags & FAimValid) != 0) {
        if (mStrategic.empty() || mStrategic.front() != aimPoint)
            mStrategic.push_front(aimPoint);
    }
    else if (state == SComplete)
        state = SLocal;
}

// Starts must not be empty, because getNextPathPoint reads the front of the list right afterwards.
// A resolveStart that succeeded gives at least the bot's own position.
void PathCache::setLocalPath(const std::vector<ai::MapPos>& starts)
{
    mLocal.assign(starts.begin(), starts.end());
    mAimingPos = 0;
    progress = 0;
}

// ---- the planner ----

BotPathPlanner::BotPathPlanner(IBotPathBody& body, IBotPathQueries& queries) : m_body(body), m_queries(queries)
{
    m_starts.reserve(4);
}

// Hands a search still held back to m_queries, which must therefore outlive the planner.
BotPathPlanner::~BotPathPlanner() { releaseSearch(); }

// A handle of -1 means that no search is held, so calling this again releases nothing twice.
void BotPathPlanner::releaseSearch()
{
    if (m_searchHandle != -1)
        m_queries.releaseResource(m_searchHandle);
    m_searchHandle = -1;
}

// Finding no free search is not a path failure: the callers return true with noFreeSearch set, and
// the state stays as it was, so the next update tries again.
bool BotPathPlanner::claimSearch(bool& noFreeSearch)
{
    if (m_queries.requireResource(m_searchHandle))
        return true;
    m_searchHandle = -1;
    noFreeSearch = true;
    return false;
}

// Returns false in every case, so that a failing step can end with it directly. The points stay in
// the lists, but SNone marks them as no longer usable.
bool BotPathPlanner::dropPath(PathCache& c)
{
    c.state = PathCache::SNone;
    releaseSearch();
    return false;
}

// The one search handle works for the active cache, so a change of kind must release it first.
// Selecting the kind that is already active leaves a running search alone.
void BotPathPlanner::selectCache(int32_t kind)
{
    if (kind != m_activeCache && m_searchHandle != -1)
        releaseSearch();
    if (kind >= 0 && kind <= 3) {
        m_active = &m_caches[cacheIndex(kind)];
    }
    else if (kind == PCAvoid) {
        DebugMessage(kov2::DTAssert, c_botPathPlannerSource, __LINE__, "false") << "Avoid cache selected";
        // Remembered only on the way in. Selecting avoid a second time would otherwise store avoid
        // as its own predecessor, and switchBackFromAvoid could not find the way back.
        if (m_activeCache != PCAvoid) {
            m_avoidOverriddenCache = m_activeCache;
            m_avoidOverridden = m_active;
        }
        m_active = &m_caches[3];
    }
    m_activeCache = kind;
}

// Forgets every path but keeps the known obstacles and their circles.
void BotPathPlanner::resetPathCaches()
{
    for (PathCache& c : m_caches)
        c.clear();
    // The remembered smoothing answer belongs to cells that have just been cleared.
    m_smoothed = Smoothed();
    selectCache(PCStrategic);
    // selectCache releases the search only when the kind changes, so a search of the strategic
    // cache itself has to be released here.
    releaseSearch();
    m_obstructionA = 0;
    m_obstructionB = 0;
}

// Fills state and tells whether a path can be worked on at all. updatePath leaves the cache's
// state alone when this fails, so the path can go on once the information is back.
bool BotPathPlanner::bodyForPath(BotPathBodyState& state)
{
    if (!m_body.getState(state)) {
        DebugMessage(kov2::DTAssert, c_botPathPlannerSource, __LINE__, "botInfo") << "Information not available";
        return false;
    }
    if (!state.hasMobile) {
        DebugMessage(kov2::DTAssert, c_botPathPlannerSource, __LINE__, "mobile") << "Failed to get mobile plugin for bot";
        return false;
    }
    // A vehicle the pathfinding does not know: reported once per bot, no search.
    uint32_t times = 0;
    if (!m_queries.knowsVehicle(state.vehicle)) {
        if (AI::reportLimiter().raise(m_body.getBotIndex(), RCUnknownPathVehicle, times))
            DebugMessage(kov2::DTWarning, c_botPathPlannerSource, __LINE__)
                << "Vehicle <" << state.vehicle << "> is not used (bot " << m_body.getName() << ", " << times
                << " times)";
        return false;
    }
    AI::reportLimiter().clear(m_body.getBotIndex(), RCUnknownPathVehicle);
    return true;
}

std::vector<ai::MapPos> BotPathPlanner::cellsOf(const std::vector<Vec3>& starts)
{
    std::vector<ai::MapPos> cells;
    cells.reserve(starts.size());
    for (const Vec3& s : starts) {
        ai::MapPos c = m_queries.toCell(s);
        c.y = 0;
        cells.push_back(c);
    }
    return cells;
}

// Starts a path or keeps a compatible one. False means that no path was set up for this goal; the
// searching itself is left to later updatePath calls.
bool BotPathPlanner::requestPath(const Vec3& goal, int32_t kind, float radius)
{
    // Both shared kinds use the same cache, so from here on they are one.
    if (kind == PCSharedDirect)
        kind = PCShared;
    if (kind != PCStrategic && kind != PCLocal && kind != PCShared) {
        DebugMessage(kov2::DTAssert, c_botPathPlannerSource, __LINE__, "false")
            << "Invalid pathfindingcache is used: " << kind;
        return false;
    }
    BotPathBodyState state;
    if (!m_body.getState(state)) {
        DebugMessage(kov2::DTAssert, c_botPathPlannerSource, __LINE__, "botInfo") << "Information not available";
        return false;
    }
    // Registered before resolveStart, which looks through the known obstacles for one the bot has
    // to get away from.
    if (const uint32_t link = m_body.getControlLinkHandle(); link != 0)
        addPotentialObstacle(link);
    // Even if this gives up halfway, m_starts keeps the points found so far, beginning with the
    // bot's position, and startPath goes on from the last of them.
    resolveStart(m_starts);
    return startPath(cache(kind), m_starts, goal, kind, radius);
}

// Collects the points that lead a soldier away from an obstacle he stands against; other bots, or
// a soldier with none in reach, get just their own position. The last point is where the search
// will begin. On false the list may be partly filled.
bool BotPathPlanner::resolveStart(std::vector<Vec3>& starts)
{
    starts.clear();
    BotPathBodyState state;
    if (!m_body.getState(state))
        return false;
    starts.push_back(state.position);
    if (!state.soldier || m_obstacles.empty())
        return true;
    // The geometry below is worked out for the front point F. Subtracting this offset turns a
    // place for the front into a place for the bot's position.
    const Vec3 o = state.front - state.position;
    const Vec3 F = state.front;
    const float b = state.radius;
    const bool valid = m_queries.isValidPosition(state.vehicle, flat(state.position));

    bool found = false;
    float best = std::numeric_limits<float>::max();
    ObstacleDescription obstacle;
    for (const auto& [handle, record] : m_obstacles) {
        ObstacleDescription d;
        if (!m_body.describeObstacle(handle, d) || d.soldier)
            continue;
        // Looks for the nearest obstacle, soldiers left out, whose radius grown by the bot's own
        // reaches the front point.
        const float reach = b + record.radius;
        const float d2 = F.vectorTo(record.centre).lengthSquared();
        if (d2 < reach * reach && d2 < best) {
            best = d2;
            obstacle = d;
            // Centre and radius come from the record, matching the reach test above, while the
            // directions are those the obstacle has now.
            obstacle.centre = record.centre;
            obstacle.radius = record.radius;
            found = true;
        }
    }
    if (!found)
        return true;
    const Vec3& O = obstacle.centre;
    // The distance to get clear, one unit more than touching: a bot radius of 0.5 and an obstacle
    // radius of 3 give 4.5.
    const float R = b + obstacle.radius + 1.0f;
    Vec2 u(obstacle.forward.x, obstacle.forward.z);
    float length = std::sqrt(u.x * u.x + u.y * u.y);
    if (length < 0.00001f)
        return false;
    u = Vec2(u.x / length, u.y / length);
    Vec2 a = u;
    // A naval obstacle is left along its forward axis, others sideways. The side axis is turned
    // round when it points away from the side the bot's front is already on.
    if (!obstacle.naval) {
        a = Vec2(obstacle.side.x, obstacle.side.z);
        length = std::sqrt(a.x * a.x + a.y * a.y);
        if (length < 0.00001f)
            return false;
        a = Vec2(a.x / length, a.y / length);
        if (a.x * (F.x - O.x) + a.y * (F.z - O.z) < 0.0f)
            a = Vec2(-a.x, -a.y);
    }
    // Slides the front point along dir until it is R from the obstacle's centre, measured in that
    // direction. With the centre at (0,0), R 4.5, dir (1,0) and the front at (2,1), along is 2.5
    // and the result (4.5,1).
    const auto frontCandidate = [&](const Vec2& dir) {
        const float along = dir.x * (O.x + R * dir.x - F.x) + dir.y * (O.z + R * dir.y - F.z);
        return Vec3(F.x + dir.x * along, 0.0f, F.z + dir.y * along);
    };
    Vec3 P = frontCandidate(a);
    Vec3 C(P.x - o.x, 0.0f, P.z - o.z);
    // On valid ground the way out must be walkable from where the bot stands: sideways is tried
    // first, then the forward axis, and if both are barred there is no start.
    if (valid && !obstacle.naval) {
        if (!m_queries.isPathStartWalkable(state.vehicle, flat(state.position), flat(C))) {
            P = frontCandidate(u);
            C = Vec3(P.x - o.x, 0.0f, P.z - o.z);
            if (!m_queries.isPathStartWalkable(state.vehicle, flat(state.position), flat(C)))
                return false;
        }
        starts.push_back(C);
        return true;
    }
    // Reached from invalid ground or beside a naval obstacle: the first step out is taken without
    // a walk test, and what follows looks for valid ground to end on.
    starts.push_back(C);
    if (m_queries.isValidPosition(state.vehicle, flat(C)))
        return true;
    ai::MapPos nearest;
    m_queries.findNearestValidStrategic(state.vehicle, m_queries.toCell(Vec3(P.x, 0.0f, P.z)), nearest);
    const Vec3 Q = m_queries.toWorld(nearest);
    // Valid ground this close to the obstacle's centre would lead straight back into it.
    if (flatDistanceSquared(Q, O) < R * R)
        return false;
    const Vec2 v(O.x - P.x, O.z - P.z), q(Q.x - P.x, Q.z - P.z);
    // v points from the exit to the obstacle and q to the valid ground. A dot product of zero or
    // more means the target is not behind the bot's back, so the way first turns aside, at right
    // angles to v and to the side where q lies.
    if (v.x * q.x + v.y * q.y >= 0.0f) {
        Vec2 n(v.y, -v.x);
        if (n.x * q.x + n.y * q.y < 0.0f)
            n = Vec2(-n.x, -n.y);
        const float nl = std::sqrt(n.x * n.x + n.y * n.y);
        if (nl > 0.0f)
            n = Vec2(n.x / nl, n.y / nl);
        const Vec3 side(P.x + R * n.x - o.x, 0.0f, P.z + R * n.y - o.z);
        starts.push_back(side);
        if (m_queries.isValidPosition(state.vehicle, flat(side)))
            return true;
        const float vl = std::sqrt(v.x * v.x + v.y * v.y), ql = std::sqrt(q.x * q.x + q.y * q.y);
        // When q points within about 30 degrees of the obstacle, one more point leads past it.
        // With the obstacle at (0,0), exit (4.5,0), R 4.5, no front offset and valid ground at
        // (-10,3), the side point is (4.5,4.5), the cosine about 0.98, and the added point
        // (-4.5,4.5).
        if (vl > 0.0f && ql > 0.0f && (q.x * v.x + q.y * v.y) / (vl * ql) > 0.86602f)
            starts.push_back(Vec3(side.x + 2.0f * R * v.x / vl, 0.0f, side.z + 2.0f * R * v.y / vl));
    }
    Vec2 T;
    // Ends the list on a valid point of the line towards Q, so that the search does not have to
    // begin off valid ground.
    if (!m_queries.findValidOnLine(state.vehicle, flat(starts.back()), flat(Q), T))
        return false;
    starts.push_back(Vec3(T.x, 0.0f, T.y));
    return true;
}

// All checks of bot, goal and start come before the first change to the cache, so a false return
// leaves the earlier path and any running search as they were.
bool BotPathPlanner::startPath(PathCache& c, const std::vector<Vec3>& starts, const Vec3& goal, int32_t kind,
                               float radius)
{
    BotPathBodyState state;
    if (!bodyForPath(state))
        return false;
    ai::MapPos validGoal;
    const ai::MapPos goalCell = m_queries.toCell(Vec3(goal.x, 0.0f, goal.z));
    // The goal itself must be valid; it is not moved to nearby ground when it is not.
    if (!m_queries.isValidPosition(state.vehicle, flat(goal)) ||
        !m_queries.findValidCell(state.vehicle, goalCell, validGoal))
        return false;
    Vec3 S = starts.empty() ? state.position : starts.back();
    ai::MapPos validStart;
    const bool startValid = m_queries.isValidCell(state.vehicle, m_queries.toCell(S));
    // Off valid ground the nearest valid cell around the bot comes first: the
    // last valid position may be far behind it (where it spawned).
    const bool nearValid = !startValid && m_queries.findValidCell(state.vehicle, m_queries.toCell(S), validStart);
    if (!startValid && !nearValid) {
        Vec3 last;
        if (!m_body.getLastValidPosition(last)) {
            DebugMessage(kov2::DTInfo, c_botPathPlannerSource, __LINE__)
                << "Bot: " << m_body.getName() << " with object (" << S.x << "/" << S.y << "/" << S.z
                << ") is spawn on a invalid pathfinding position";
            return false;
        }
        S = last;
    }
    // With nearValid set, validStart is already filled. Otherwise it is looked up here, from the
    // start itself or from the last valid position.
    if (!nearValid && !m_queries.findValidCell(state.vehicle, m_queries.toCell(S), validStart))
        return false;
    // A path that still fits keeps its points, and only the goal data is renewed. The replan flag
    // rules this out, since the points were found before the obstacles changed.
    if ((c.flags & PathCache::FReplan) == 0 && isPathCompatible(c, validGoal, goal)) {
        selectCache(kind);
        c.goalCell = goalCell;
        c.validGoal = validGoal;
        c.goalX = goal.x;
        c.goalZ = goal.z;
        c.goalRadius = radius;
        return true;
    }
    m_pathChanged = true;
    releaseSearch();
    // The new path gets the full number of steps before it counts as blocked or failed;
    // m_obstructionB goes on counting across requests.
    m_obstructionA = 0;
    selectCache(kind);
    std::vector<ai::MapPos> cells = cellsOf(starts);
    // The local search runs from the last local point: from an invalid start
    // it would fail, so the way first leads to the valid start.
    if (!startValid && (cells.empty() || cells.back() != validStart))
        cells.push_back(validStart);
    c.setup(cells, goalCell, validStart, validGoal, goal.x, goal.z, radius);
    if (!m_queries.isValidCell(state.vehicle, c.mLocal.back()))
        DebugMessage(kov2::DTAssert, c_botPathPlannerSource, __LINE__,
                     "pathfinding->isValidPosition(vehicleId,path->mLocal.back())");
    return true;
}

// Tells whether the cached path can serve the new goal. While the strategic stage runs, a
// strategically connected goal is enough; once local points are being laid, the valid goal cell
// must be the same and the bot must be able to rejoin the path at its front point. As a side
// effect that rejoining sets the aim back to the front.
bool BotPathPlanner::isPathCompatible(PathCache& c, const ai::MapPos& validGoal, const Vec3&)
{
    if (c.state == PathCache::SNone)
        return false;
    BotPathBodyState state;
    if (!m_body.getState(state) || !state.hasMobile)
        return false;
    const bool same = validGoal == c.validGoal;
    if (!same && !m_queries.isStrategicallyConnected(state.vehicle, validGoal, c.validGoal))
        return false;
    if (c.state == PathCache::SStrategic)
        return true;
    if (!same)
        return false;
    if (c.mLocal.empty() || c.mAimingPos < 0 || size_t(c.mAimingPos) >= c.mLocal.size()) {
        DebugMessage(kov2::DTAssert, c_botPathPlannerSource, __LINE__,
                     "path->mAimingPos >= 0 && path->mAimingPos < path->mLocal.size()");
        return false;
    }
    const Vec3 first = m_queries.toWorld(c.mLocal.front());
    // The limit is a squared distance, so the front point may be up to 8 units away: offsets of 6
    // and 5 give 61 and pass, 6 and 6 give 72 and fail.
    if (m_queries.isValidPosition(state.vehicle, flat(state.position)) &&
        flatDistanceSquared(state.position, first) <= 64.0f) {
        c.mAimingPos = 0;
        return m_queries.isPathStartWalkable(state.vehicle, flat(state.position), flat(first));
    }
    return false;
}

// Falls back to the strategic cache if avoid was stored as its own predecessor, which would
// otherwise leave the bot in avoid for good.
void BotPathPlanner::switchBackFromAvoid()
{
    if (m_avoidOverriddenCache == PCAvoid)
        DebugMessage(kov2::DTAssert, c_botPathPlannerSource, __LINE__, "mAvoidOveriddenCache != PCAvoid");
    selectCache(m_avoidOverriddenCache == PCAvoid ? PCStrategic : m_avoidOverriddenCache);
}

// Does one step for the active cache. True means that the path is still alive, not that it is
// finished: it is also returned while a search goes on or none is free. False means that there is
// no path or that it cannot be worked on now.
bool BotPathPlanner::updatePath(double budget, bool& searching, bool& noFreeSearch)
{
    searching = false;
    noFreeSearch = false;
    // Must come before the step, because localStep hands the circles rebuilt here to the search.
    updatePotentialObstacles();
    PathCache& c = active();
    c.budget = budget;
    switch (c.state) {
    case PathCache::SStrategic: {
        if (m_activeCache == PCAvoid)
            DebugMessage(kov2::DTAssert, c_botPathPlannerSource, __LINE__, "mActiveCache != PCAvoid");
        BotPathBodyState state;
        if (!bodyForPath(state))
            return false;
        return strategicStep(c, state.vehicle, searching, noFreeSearch);
    }
    case PathCache::SLocal: {
        BotPathBodyState state;
        if (!bodyForPath(state))
            return false;
        return localStep(c, state.vehicle, searching, noFreeSearch);
    }
    case PathCache::SComplete:
        // An avoid path with just its last point left has done its work, and the cache it replaced
        // takes over again.
        if (m_activeCache == PCAvoid && isOnLastLeg())
            switchBackFromAvoid();
        return true;
    default:
        if (m_activeCache == PCAvoid) {
            switchBackFromAvoid();
            // After the switch the active cache is the one avoid had replaced. It is given up as
            // well, so a new request is needed.
            active().state = PathCache::SNone;
        }
        return false;
    }
}

// Runs over as many calls as the budget demands. The handle tells the calls apart: the one that
// claims it passes continues as false, later ones pass true.
bool BotPathPlanner::strategicStep(PathCache& c, int32_t vehicle, bool& searching, bool& noFreeSearch)
{
    bool continues = true;
    if (m_searchHandle == -1) {
        // Connected areas need no waypoints. The list stays empty, and the local search heads for
        // the goal at once.
        if (m_queries.isStrategicallyConnected(vehicle, c.validStart, c.validGoal)) {
            c.state = PathCache::SLocal;
            return true;
        }
        if (!claimSearch(noFreeSearch))
            return true;
        continues = false;
    }
    if (!m_queries.strategicSearch(m_searchHandle, vehicle, c.validStart, c.validGoal, 0.01f, c.budget, c, searching,
                                   continues)) {
        DebugMessage(kov2::DTInfo, c_botPathPlannerSource, __LINE__) << "Strategic search failed";
        searching = false;
        return dropPath(c);
    }
    // The search is unfinished and its handle stays held for the next update.
    if (searching)
        return true;
    releaseSearch();
    // The first waypoint is where the bot stands; a lone last one is the goal's own area.
    if (!c.mStrategic.empty())
        c.mStrategic.pop_front();
    // Two waypoints A and B thus leave an empty list and a direct local search to the goal, while
    // A, B and C leave B and C.
    if (c.mStrategic.size() == 1)
        c.mStrategic.pop_front();
    c.state = PathCache::SLocal;
    return true;
}

// Each finished search lengthens the local path from its last point to the next waypoint, or to
// the goal when none is left, which completes the path. Target and limit are stored in the cache
// when the search is claimed, so the calls that continue it work with the same values.
bool BotPathPlanner::localStep(PathCache& c, int32_t vehicle, bool& searching, bool& noFreeSearch)
{
    bool continues = true;
    if (m_searchHandle == -1) {
        // Enough points ahead: the next search waits until the bot used some.
        if (c.mLocal.size() > 1 && int32_t(c.mLocal.size()) >= m_queries.getLookAheadLength(vehicle))
            return true;
        if (!claimSearch(noFreeSearch))
            return true;
        continues = false;
        m_obstacleChanged = false;
        // The new search takes the present circles into account, which settles the replan request.
        c.flags &= ~uint32_t(PathCache::FReplan);
        if (!c.mStrategic.empty()) {
            // A waypoint only has to be approached, and the limit must exceed the largest obstacle
            // circle, or a waypoint inside one could not be reached. A random value of 0.5 gives
            // 17; a circle of radius 20 raises that to 20, and the limit becomes 21.
            float limit = 10.0f + 14.0f * kov2::sharedRandom.nextFloat();
            for (const ObstacleCircle& circle : m_circles)
                limit = std::max(limit, circle.radius);
            c.localLimit = limit + 1.0f;
            c.localTarget = m_queries.toLocalCell(vehicle, c.mStrategic.front());
        }
        else {
            c.localLimit = c.goalRadius;
            c.localTarget = c.goalCell;
        }
    }
    if (c.mLocal.empty())
        c.mLocal.push_back(c.validStart);
    const ai::MapPos from = c.mLocal.back();
    if (!m_queries.localSearch(m_searchHandle, vehicle, from, c.localTarget, c.localLimit, c.budget, c, searching,
                               continues, m_circles.empty() ? nullptr : &m_circles)) {
        DebugMessage(kov2::DTInfo, c_botPathPlannerSource, __LINE__) << "Local search really failed";
        searching = false;
        return dropPath(c);
    }
    if (searching)
        return true;
    releaseSearch();
    if (!c.mStrategic.empty()) {
        // Kept after it leaves the list, so that restartStrategic can put it back if the local
        // path is rebuilt.
        c.aimPoint = c.mStrategic.front();
        c.flags |= PathCache::FAimValid;
        c.mStrategic.pop_front();
    }
    else {
        c.state = PathCache::SComplete;
    }
    m_pathChanged = true;
    if (!m_queries.isValidCell(vehicle, c.mLocal.back()))
        DebugMessage(kov2::DTAssert, c_botPathPlannerSource, __LINE__,
                     "pathfinding->isValidPosition(mobile->getVehicleNumber(), mActiveCachePath->mLocal.back())");
    return true;
}

float BotPathPlanner::getArrivalRadius()
{
    if (m_arrivalRadius > 0.0f)
        return m_arrivalRadius;
    BotPathBodyState state;
    if (!m_body.getState(state) || !state.hasPhysical)
        return 0.0f;
    m_arrivalRadius = std::max(0.5f, state.radius - state.frontOffset) * 0.99f;
    return m_arrivalRadius;
}

// Works in two passes over all caches: the first grades each front point as reached (1), passed
// (2) or neither (0), the second drops the graded ones. Returns whether the active path's front
// point was reached or passed, even if the point then stays.
bool BotPathPlanner::updatePathProgress()
{
    BotPathBodyState state;
    if (!m_body.getState(state) || !state.hasPhysical)
        return false;
    const Vec3 F = state.front;
    const float r = state.radius;
    m_arrivalRadius = std::max(0.5f, r - state.frontOffset) * 0.99f;
    for (PathCache& c : m_caches) {
        c.progress = 0;
        if (c.state == PathCache::SNone || c.mLocal.empty())
            continue;
        const Vec3 w = m_queries.toWorld(c.mLocal.front());
        if (r * r > (F.z - w.z) * (F.z - w.z) + (F.x - w.x) * (F.x - w.x)) {
            c.progress = 1;
            continue;
        }
        int32_t i = c.mAimingPos;
        if (i == 0) {
            if (c.mLocal.size() < 2)
                continue;
            i = 1;
        }
        if (size_t(i) >= c.mLocal.size())
            continue;
        const Vec3 n = m_queries.toWorld(c.mLocal[size_t(i)]);
        // Passed means that the bot's front is level with or beyond the point, seen in the
        // direction of the next one. With the point at (0,0), the next at (10,0) and the front at
        // (1,5), the sum is 10, so it is passed although 5 units aside.
        if ((n.z - w.z) * (F.z - w.z) + (n.x - w.x) * (F.x - w.x) >= 0.0f)
            c.progress = 2;
    }
    // Read before the second pass sets the grades back to 0.
    const bool moved = m_active->progress != 0;
    for (PathCache& c : m_caches) {
        // The last point is never dropped, so a path in use keeps a point to steer at.
        if (c.progress == 0 || c.mLocal.size() <= 1)
            continue;
        // While the bot still steers at the front point, going past it is not enough: it has to
        // come within its radius of it.
        if (c.progress == 2 && &c == m_active && c.mAimingPos == 0) {
            c.progress = 0;
            continue;
        }
        c.previous = c.mLocal.front();
        c.mLocal.pop_front();
        // The list has moved up by one, so the index must follow to mean the same cell.
        if (c.mAimingPos > 0)
            --c.mAimingPos;
        c.progress = 0;
    }
    return moved;
}

// A blocked path does not count as being on its last leg, even with one point left.
bool BotPathPlanner::isOnLastLeg() const
{
    const PathCache& c = active();
    return c.state == PathCache::SComplete && c.mLocal.size() == 1 && (c.flags & PathCache::FBlocked) == 0;
}

// Chooses where to steer now and keeps the count of steps without progress. A false return means
// there is nothing to follow, even if point has been written.
bool BotPathPlanner::getNextPathPoint(bool& onLastLeg, Vec3& point)
{
    onLastLeg = false;
    PathCache& c = active();
    if (c.state == PathCache::SNone)
        return false;
    BotPathBodyState state;
    if (!m_body.getState(state)) {
        DebugMessage(kov2::DTAssert, c_botPathPlannerSource, __LINE__, "info") << "Failed to get information about bot";
        return false;
    }
    if (c.mLocal.empty()) {
        DebugMessage(kov2::DTAssert, c_botPathPlannerSource, __LINE__, "!mActiveCachePath->mLocal.empty()");
        return false;
    }
    // At a lower level of detail the bot follows the path point by point, without line tests or
    // obstruction counting.
    if (state.lodLevel > 0) {
        c.mAimingPos = 0;
        onLastLeg = isOnLastLeg();
        point = m_queries.toWorld(c.mLocal.front());
        return true;
    }
    // Obstacles have changed, so the local part is rebuilt from the bot's present place. A path
    // still in its strategic stage is left out; its local search has not begun.
    if (!m_obstacles.empty() && c.state != PathCache::SStrategic && (c.flags & PathCache::FReplan) != 0) {
        if (!resolveStart(m_starts)) {
            c.state = PathCache::SNone;
            DebugMessage(kov2::DTInfo, c_botPathPlannerSource, __LINE__) << "Failed to resolve starting point";
            return false;
        }
        c.restartStrategic();
        c.setLocalPath(cellsOf(m_starts));
        m_obstacleChanged = false;
        c.flags &= ~uint32_t(PathCache::FReplan);
        // A search still running was extending the points that have just been replaced.
        releaseSearch();
    }
    if (!state.hasMobile) {
        DebugMessage(kov2::DTAssert, c_botPathPlannerSource, __LINE__, "mobile") << "Failed to get mobile plugin for bot";
        return false;
    }
    if (!state.hasPhysical) {
        DebugMessage(kov2::DTAssert, c_botPathPlannerSource, __LINE__, "physical")
            << "Failed to get physical plugin for bot";
        return false;
    }
    const Vec3 P = state.position;
    m_pathChanged = false;
    c.mAimingPos = 0;
    bool stuck = false;
    const bool ownCellValid = m_queries.isValidCell(state.vehicle, m_queries.toCell(P));
    if (ownCellValid) {
        // The last index worth testing: a look-ahead of 5 with 3 points left gives 2.
        const int32_t k = std::min(m_queries.getLookAheadLength(state.vehicle), int32_t(c.mLocal.size())) - 1;
        bool qualified = false;
        if (k < 0) {
            DebugMessage(kov2::DTAssert, c_botPathPlannerSource, __LINE__, "lookAhead >= 0")
                << "Smoothing error: " << k;
        }
        else {
            const int32_t chosen = smoothedPoint(c, state, k);
            if (chosen >= 0) {
                c.mAimingPos = chosen;
                qualified = true;
            }
            if (!qualified)
                m_pathChanged = true;
        }
        // No point can be reached in a straight line. While a search runs this is not counted,
        // since more points may still come.
        if (!qualified && m_searchHandle == -1) {
            ++m_obstructionA;
            ++m_obstructionB;
            stuck = true;
        }
    }
    point = m_queries.toWorld(c.mLocal[size_t(c.mAimingPos)]);
    bool blocked = stuck;
    if (!ownCellValid && m_searchHandle == -1) {
        // Off the map's valid cells the bot steers at the front point without
        // a line test; that point may lie up a face it cannot climb. Counting
        // these frames (instead of the goal-distance update, which starts the
        // counters again far from the goal) fails such a path in time, and a
        // new request leads the bot back onto valid ground.
        ++m_obstructionA;
        ++m_obstructionB;
        blocked = m_obstructionA > c_blockedAfter;
    }
    else if (!blocked && m_searchHandle == -1) {
        updateObstruction(flatDistanceSquared(P, Vec3(c.goalX, 0.0f, c.goalZ)), state);
        blocked = m_obstructionA > c_blockedAfter;
    }
    // Has to be settled before isOnLastLeg below, which reads the flag.
    if (blocked)
        c.flags |= PathCache::FBlocked;
    else
        c.flags &= ~uint32_t(PathCache::FBlocked);
    // Step 400 still passes, and the next one gives the path up.
    if (m_obstructionA <= c_failAfter) {
        onLastLeg = isOnLastLeg();
        return true;
    }
    return dropPath(c);
}

// Returns an index into the local path from 0 to k, or -1 if no line to any of these points is
// free.
int32_t BotPathPlanner::smoothedPoint(const PathCache& c, const BotPathBodyState& state, int32_t k)
{
    // The line tests see whole cells: while the bot stays in its cell and
    // the path ahead is the same, the last answer holds (not with obstacle
    // circles, which are tested from the exact front point).
    const ai::MapPos here = m_queries.toCell(state.position);
    const size_t count = size_t(k) + 1;
    Smoothed& last = m_smoothed;
    // The counts are compared before the cells, so std::equal does not read past what was stored
    // in the last answer.
    const bool same = m_circles.empty() && last.cache == &c && last.cell == here && last.count == count &&
                      std::equal(c.mLocal.begin(), c.mLocal.begin() + std::ptrdiff_t(count), last.ahead.begin());
    if (same)
        return last.chosen;
    const Vec3 P = state.position;
    const Vec2 F = flat(state.front);
    const uint32_t level = m_queries.getSearchLevel(state.vehicle);
    // The farthest point (beyond the bot's radius) whose line keeps the
    // bot's body on walkable cells wins; without one the bot, near an edge,
    // follows the path itself: the nearest point beyond its radius whose line
    // is walkable (the farthest such point when all lie within its radius).
    // Steering along a line that grazes a blocked cell, a walking soldier's
    // turns carry him over its corner, off a ramp's edge onto a face he
    // slides down.
    int32_t chosen = -1, nearest = -1, farthest = -1;
    for (int32_t i = k; i >= 0 && chosen < 0; --i) {
        const Vec3 Q = m_queries.toWorld(c.mLocal[size_t(i)]);
        if (!m_queries.isLineWalkable(state.vehicle, flat(P), flat(Q), level))
            continue;
        bool clear = true;
        const float dx = Q.x - F.x, dz = Q.z - F.y;
        // Points less than one unit from the front skip the circle test, so a bot already inside a
        // circle can still be given a point close by.
        if (!m_circles.empty() && dx * dx + dz * dz >= 1.0f)
            for (const ObstacleCircle& circle : m_circles)
                if (segmentHitsCircle(F, flat(Q), circle)) {
                    clear = false;
                    break;
                }
        if (!clear)
            continue;
        // The loop runs from far to near: farthest keeps the first hit, while nearest is
        // overwritten until the loop ends. If the lines to 3, 2 and 1 are walkable and beyond the
        // radius but just 2 has clear sides, 2 is chosen; with no clear sides it is 1.
        if (farthest < 0)
            farthest = i;
        if (flatDistanceSquared(P, Q) <= state.radius * state.radius)
            continue;
        nearest = i;
        if (isLineClearOfSides(state.vehicle, flat(P), flat(Q), state.radius, level))
            chosen = i;
    }
    if (chosen < 0)
        chosen = nearest >= 0 ? nearest : farthest;
    last.cache = &c;
    last.cell = here;
    last.count = count;
    // A look-ahead longer than the store could not be compared next time, so the answer is marked
    // as belonging to no cache.
    if (count <= last.ahead.size())
        std::copy(c.mLocal.begin(), c.mLocal.begin() + std::ptrdiff_t(count), last.ahead.begin());
    else
        last.cache = nullptr;
    last.chosen = chosen;
    return chosen;
}

// Tests the two lines that run beside the middle one at the bot's radius; the caller has tested
// the middle itself. From (0,0) to (10,0) with radius 2 they run at z 2 and z -2.
bool BotPathPlanner::isLineClearOfSides(int32_t vehicle, const Vec2& from, const Vec2& to, float radius,
                                        uint32_t level)
{
    const float dx = to.x - from.x, dz = to.y - from.y;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length <= 0.0f || radius <= 0.0f)
        return true;
    const Vec2 side(-dz / length * radius, dx / length * radius);
    return m_queries.isLineWalkable(vehicle, Vec2(from.x + side.x, from.y + side.y), Vec2(to.x + side.x, to.y + side.y),
                                    level) &&
           m_queries.isLineWalkable(vehicle, Vec2(from.x - side.x, from.y - side.y), Vec2(to.x - side.x, to.y - side.y),
                                    level);
}

// Counts from the next waypoint of the active cache. An index out of range is reported and gives a
// default Vec3, so callers should check the length first.
Vec3 BotPathPlanner::getStrategicPathPoint(int32_t index)
{
    if (index < 0 || index >= getStrategicPathLength()) {
        DebugMessage(kov2::DTAssert, c_botPathPlannerSource, __LINE__,
                     "iPosition >= 0 && iPosition < getStrategicPathLength()");
        return Vec3();
    }
    return m_queries.toWorld(active().mStrategic[size_t(index)]);
}

Vec3 BotPathPlanner::getLocalPathPoint(int32_t index)
{
    if (index < 0 || index >= getLocalPathLength()) {
        DebugMessage(kov2::DTAssert, c_botPathPlannerSource, __LINE__,
                     "iPosition >= 0 && iPosition < getLocalPathLength()");
        return Vec3();
    }
    return m_queries.toWorld(active().mLocal[size_t(index)]);
}

// ---- potential obstacles and obstruction ----

void BotPathPlanner::markReplan()
{
    // Marks the first three caches and leaves out the last one, which avoid uses. The flag keeps
    // startPath from reusing a path and makes getNextPathPoint rebuild its local part.
    m_obstacleChanged = true;
    for (size_t i = 0; i < 3; ++i)
        m_caches[i].flags |= PathCache::FReplan;
}

// True means that the obstacle is known, whether new or not. A known one keeps its first time and
// centre, and updatePotentialObstacles judges its age by that time.
bool BotPathPlanner::addPotentialObstacle(uint32_t handle)
{
    if (m_obstacles.count(handle) != 0)
        return true;
    ObstacleDescription d;
    if (!m_body.describeObstacle(handle, d))
        return false;
    BotPathBodyState state;
    if (!m_body.getState(state) || !state.hasPhysical)
        return false;
    Obstacle& record = m_obstacles[handle];
    record.time = m_body.getTime();
    record.radius = d.radius;
    record.centre = d.centre;
    record.outlineRadius = d.outlineRadius;
    record.outline = d.outline;
    markReplan();
    // The circles are added at once, so a local search need not wait for the next rebuild. Growing
    // them by the bot's radius lets the bot be treated as a point: 0.5 and an outline radius of 1
    // give 1.5.
    for (const Vec2& p : record.outline)
        m_circles.push_back({p.x, p.y, state.radius + record.outlineRadius});
    return true;
}

// Appends to the list without clearing it first.
void BotPathPlanner::getPotentialObstacles(std::vector<uint32_t>& handles) const
{
    for (const auto& entry : m_obstacles)
        handles.push_back(entry.first);
}

// Drops obstacles that no longer matter, rebuilds the circles from the rest, and marks the
// waypoint unreachable if one of them covers it. If the bot's state is not available, obstacles
// and circles stay as they were.
void BotPathPlanner::updatePotentialObstacles()
{
    if (m_obstacles.empty()) {
        m_circles.clear();
        return;
    }
    BotPathBodyState state;
    if (!m_body.getState(state) || !state.hasPhysical || !state.hasMobile)
        return;
    const uint32_t link = m_body.getControlLinkHandle();
    Waypoint* waypoint = m_body.getWaypoint();
    // Reset first, so the mark follows the present obstacles and disappears when the covering one
    // is gone.
    if (waypoint != nullptr)
        waypoint->setUnreachable(0);
    const uint32_t target = m_body.getTargetHandle();
    const uint32_t storedTarget = m_body.getStoredTargetHandle();
    const Vec3 F = state.front;
    const float b = state.radius;
    const float forget = m_body.getObstacleTimeout();
    const float fast = 1.2f * m_body.getObstacleSpeed();
    const float now = m_body.getTime();
    const float farAway = 5.0f * state.maxSpeed + b;
    m_circles.clear();
    for (auto it = m_obstacles.begin(); it != m_obstacles.end();) {
        const uint32_t handle = it->first;
        Obstacle& record = it->second;
        bool keep = false;
        float speed = 0.0f;
        // The control link's object stays whatever its speed or age. Others go when they are the
        // target, have no speed to report, move too fast, or are both old and far away. A speed
        // setting of 5 makes 6 the limit; a top speed of 10 and a radius of 1 make anything beyond
        // 51 far.
        if (link != 0 && handle == link)
            keep = true;
        else if (m_body.getObstacleSpeed(handle, speed) && handle != target)
            keep = !(speed > fast) && !(now - record.time > forget &&
                                        F.vectorTo(record.centre).lengthSquared() > farAway * farAway);
        if (!keep) {
            // Paths are planned anew only when the stored target goes; after other removals they
            // stay as they are.
            if (handle == storedTarget)
                markReplan();
            // erase gives the next entry, which is why the loop header does not advance the
            // iterator itself.
            it = m_obstacles.erase(it);
            continue;
        }
        for (const Vec2& p : record.outline) {
            const ObstacleCircle circle{p.x, p.y, b + record.outlineRadius};
            m_circles.push_back(circle);
            if (state.air || waypoint == nullptr || waypoint->isUnreachable() != 0)
                continue;
            Vec3 goal;
            if (!waypoint->getGoal(goal)) {
                waypoint->setUnreachable(1);
                continue;
            }
            // The waypoint is out of reach when its whole area lies inside the circle. A circle of
            // 6 and a waypoint radius of 2 leave 4: a goal 3 from the centre is covered, one at 5
            // is not. A circle smaller than the waypoint's radius covers nothing.
            const float over = circle.radius - waypoint->getRadius();
            const float dx = goal.x - circle.x, dz = goal.z - circle.z;
            if (over >= 0.0f && over * over > dx * dx + dz * dz)
                waypoint->setUnreachable(1);
        }
        ++it;
    }
}

// Looks up the body state for callers that have none at hand; without one the counters stay as
// they are.
void BotPathPlanner::updateObstruction(float distanceSquared)
{
    BotPathBodyState state;
    if (m_body.getState(state))
        updateObstruction(distanceSquared, state);
}

void BotPathPlanner::updateObstruction(float distanceSquared, const BotPathBodyState& state)
{
    if (!state.hasMobile)
        return;
    const float r = getArrivalRadius();
    // Counts the steps in which the bot is within its arrival radius of the goal and either slow
    // or hardly turning. Any other step sets both counters back to 0, so the limits apply to an
    // unbroken run.
    if (r * r > distanceSquared && (state.speed < 1.0f || state.angularY < 0.1f)) {
        ++m_obstructionA;
        ++m_obstructionB;
    }
    else {
        m_obstructionA = 0;
        m_obstructionB = 0;
    }
}

} // namespace tovi::tw
