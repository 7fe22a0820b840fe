/*
 * Runs A* searches over map positions that can pause when a time budget is spent and go on in a
 * later call. Starting a search copies the caller's search object and opens the start node; rounds
 * then pop the cheapest open node, expand it and close it until the goal, a limit or the deadline
 * stops them. Open nodes sit in a hash table and a heap, closed ones in a second table and a
 * linked list. A found path stays readable through the parent links until the nodes are reset.
 */
#include "AIPathFinding/AStar.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "AIPathFinding/AIInterfaces.h"
#include "AIUtils/CheckPointer.h"
#include "AIUtils/MemoryPool.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/Random.h"

namespace tovi::tw {

using kov2::DebugMessage;

namespace {

constexpr const char* c_aStarSource = "AIPathFinding\\AStar";
// A budget no search spends: searchToEnd runs to the end in one call.
constexpr double c_unlimitedBudget = 10000000.0;

// 28 chunks of 4096 nodes: 114688 nodes for all engines together.
AI::MemoryPool s_searchNodePool(int32_t(sizeof(SearchNode)), 4096, 28);

void assertValid(const SearchNode* node, const char* expression)
{
    if (!node->mPos.isValid())
        DebugMessage(kov2::DTAssert, c_aStarSource, __LINE__, expression) << node->mPos;
}

// mPos.y takes no part, and nodes at the same x and z stay distinct when their unique values
// differ.
bool sameIdentity(const SearchNode* a, const SearchNode* b)
{
    return a->mPos.x == b->mPos.x && a->mPos.z == b->mPos.z && a->mUniqueValue == b->mUniqueValue;
}

// Budgets are real time in the AI's frame. Without the AI's clock time
// stands still: only a budget of 0 or less runs out.
double now()
{
    IAITimer* timer = IAITimer::getInstance();
    return timer != nullptr ? timer->getElapsedTime() : 0.0;
}

bool searchLogOn()
{
    IAIPathfinding* facade = IAIPathfinding::getInstance();
    return facade != nullptr && facade->getPathfindingDebugLevel() != 0;
}

// Step costs are whole sixteenths: the float truncated toward zero, kept
// within what sums of path costs can hold.
int32_t stepCostOf(float cost)
{
    // NaN is the one float unequal to itself; casting it to an integer is undefined, so it costs
    // 0.
    if (!(cost == cost))
        return 0;
    // The bounds are plus and minus 1073741824, which int32_t can hold, so an infinite cost casts
    // without overflow; 22.9 becomes 22.
    return int32_t(std::clamp(cost, -1048576.0f * 1024.0f, 1048576.0f * 1024.0f));
}

} // namespace

// --- nodes and the open queue ---------------------------------------------------

bool SearchNode::isBefore(const SearchNode* a, const SearchNode* b)
{
    if (a->mTotal != b->mTotal)
        return a->mTotal < b->mTotal;
    // Equal totals are decided by a coin toss, so the same pair can compare differently on two
    // calls. The heap below accepts either answer, but std::sort and its like need a consistent
    // order.
    return kov2::sharedRandom.nextFloat() < 0.5f;
}

void PriQueue::place(SearchNode* node, size_t slot)
{
    m_heap[slot] = node;
    node->mQueueIndex = int32_t(slot);
}

// Parents slide down into the hole until the node fits. From slot 5 the parents are 2, then 1, the
// root; index 0 is left to mean not queued.
void PriQueue::moveUp(SearchNode* node, size_t slot)
{
    while (slot > 1 && SearchNode::isBefore(node, m_heap[slot / 2])) {
        place(m_heap[slot / 2], slot);
        slot /= 2;
    }
    place(node, slot);
}

bool PriQueue::isInQueue(const SearchNode* node) const
{
    return node->mQueueIndex != 0 && size_t(node->mQueueIndex) < m_heap.size() && m_heap[size_t(node->mQueueIndex)] == node;
}

void PriQueue::push(SearchNode* node)
{
    if (node == nullptr) {
        DebugMessage(kov2::DTAssert, c_aStarSource, __LINE__, "t");
        return;
    }
    if (isInQueue(node)) {
        moveUp(node, size_t(node->mQueueIndex));
        return;
    }
    m_heap.push_back(node);
    moveUp(node, m_heap.size() - 1);
}

// Sifts toward the root and not away from it, so it suits a total that has dropped or stayed
// equal; a raised one would leave the node too high.
void PriQueue::update(SearchNode* node)
{
    if (!isInQueue(node)) {
        DebugMessage(kov2::DTAssert, c_aStarSource, __LINE__, "isInQueue(t)");
        return;
    }
    moveUp(node, size_t(node->mQueueIndex));
}

SearchNode* PriQueue::top() const
{
    if (empty()) {
        DebugMessage(kov2::DTAssert, c_aStarSource, __LINE__, "!empty()");
        return nullptr;
    }
    return m_heap[1];
}

void PriQueue::pop()
{
    if (empty()) {
        DebugMessage(kov2::DTAssert, c_aStarSource, __LINE__, "!empty()");
        return;
    }
    m_heap[1]->mQueueIndex = 0;
    // The last node fills the gap at the root. With totals 3, 5, 4, 9 in slots 1 to 4, 3 leaves
    // and 9 comes off the end; 4, the lesser child, rises to slot 1 and 9 settles in slot 3.
    SearchNode* moving = m_heap.back();
    m_heap.pop_back();
    moving->mQueueIndex = 0;
    if (m_heap.size() <= 1)
        return;
    // Sift the last node down from the top; the hole moves with it.
    size_t hole = 1;
    for (;;) {
        size_t child = hole * 2;
        if (child >= m_heap.size())
            break;
        if (child + 1 < m_heap.size() && SearchNode::isBefore(m_heap[child + 1], m_heap[child]))
            ++child;
        if (!SearchNode::isBefore(m_heap[child], moving))
            break;
        place(m_heap[child], hole);
        hole = child;
    }
    place(moving, hole);
}

// --- the path ring ----------------------------------------------------------------

PathRingBuffer::PathRingBuffer(int32_t capacity)
    : m_capacity(std::max(capacity, 1)), m_positions(size_t(m_capacity))
{
}

// Adding the capacity lifts a negative remainder: capacity 8, head 6 and tail 2 give -4, then 4
// entries. Equal head and tail mean empty.
int32_t PathRingBuffer::getCount() const { return ((m_tail - m_head) % m_capacity + m_capacity) % m_capacity; }

// An index outside the entries yields m_spare, so a write there leaves the ring's entries
// unchanged; appendPath makes use of this.
ai::MapPos& PathRingBuffer::at(int32_t index)
{
    if (index < 0 || index >= getCount())
        return m_spare;
    return m_positions[size_t((m_head + index) % m_capacity)];
}

// --- the engine -------------------------------------------------------------------

AI::MemoryPool& AStar::getSearchNodePool() { return s_searchNodePool; }

AStar::AStar()
{
    mOpenPriQueue.reserve(4001);
    m_nodes.reserve(c_nodeLimit);
    // The trailing () sets the buckets to null, which matters because reset returns before
    // clearing them while the engine has no nodes.
    m_openHash = AI::checkPointer(new (std::nothrow) SearchNode*[c_hashSize]());
    m_closedHash = AI::checkPointer(new (std::nothrow) SearchNode*[c_hashSize]());
    reset();
}

AStar::~AStar()
{
    for (SearchNode* node : m_nodes)
        s_searchNodePool.deallocate(node, sizeof(SearchNode));
    delete[] m_openHash;
    delete[] m_closedHash;
    delete m_activeSearch;
}

// A path has to be read before this runs, as its nodes go back to the pool. m_activeSearch is left
// alone, because startSearch calls this after storing the new copy.
void AStar::reset()
{
    m_resultNode = mStartNode = mGoalNode = nullptr;
    std::fill(std::begin(mNewNodes), std::end(mNewNodes), nullptr);
    if (m_nodeCount == 0)
        return;
    m_closedHead = nullptr;
    if (m_openHash != nullptr)
        std::fill(m_openHash, m_openHash + c_hashSize, nullptr);
    if (m_closedHash != nullptr)
        std::fill(m_closedHash, m_closedHash + c_hashSize, nullptr);
    for (SearchNode* node : m_nodes)
        s_searchNodePool.deallocate(node, sizeof(SearchNode));
    m_nodes.clear();
    m_nodeCount = 0;
    mOpenPriQueue.clear();
}

// Null means that this engine has reached its own limit or that the shared pool has no block left.
// Recording the node in m_nodes lets reset and the destructor return it.
SearchNode* AStar::newNode()
{
    if (m_nodeCount >= c_nodeLimit)
        return nullptr;
    void* block = s_searchNodePool.allocate(sizeof(SearchNode));
    if (block == nullptr)
        return nullptr;
    SearchNode* node = new (block) SearchNode();
    ++m_nodeCount;
    m_nodes.push_back(node);
    return node;
}

int32_t AStar::hashOf(const ai::MapPos& pos)
{
    // 64-bit arithmetic keeps large coordinates from overflowing, and abs folds negative
    // remainders into range: (2, 3) sums to 127, (-2, -3) to -127, and both reach the same bucket.
    const int64_t sum = int64_t(pos.x) * 17 + int64_t(pos.z) * 31;
    return int32_t(std::abs(sum % c_hashSize));
}

SearchNode* AStar::findIn(SearchNode* const* buckets, const SearchNode* key) const
{
    for (SearchNode* node = buckets[hashOf(key->mPos)]; node != nullptr; node = node->mHashLink)
        if (sameIdentity(node, key))
            return node;
    return nullptr;
}

// A node has one mHashLink, so it must leave one table before it joins the other.
void AStar::addTo(SearchNode** buckets, SearchNode* node)
{
    SearchNode*& bucket = buckets[hashOf(node->mPos)];
    node->mHashLink = bucket;
    bucket = node;
}

bool AStar::removeFrom(SearchNode** buckets, SearchNode* node)
{
    // Walking the links lets the head and a middle entry be cut out alike. The bucket is worked
    // out from mPos again, so a node's x and z must not change while it is in a table.
    for (SearchNode** link = &buckets[hashOf(node->mPos)]; *link != nullptr; link = &(*link)->mHashLink)
        if (*link == node) {
            *link = node->mHashLink;
            node->mHashLink = nullptr;
            return true;
        }
    return false;
}

void AStar::open(SearchNode* node)
{
    addTo(m_openHash, node);
    mOpenPriQueue.push(node);
}

void AStar::close(SearchNode* node)
{
    node->mClosedPrev = nullptr;
    node->mClosedNext = m_closedHead;
    if (m_closedHead != nullptr)
        m_closedHead->mClosedPrev = node;
    m_closedHead = node;
    addTo(m_closedHash, node);
}

void AStar::unclose(SearchNode* node)
{
    if (node->mClosedPrev != nullptr)
        node->mClosedPrev->mClosedNext = node->mClosedNext;
    else if (m_closedHead == node)
        m_closedHead = node->mClosedNext;
    else
        DebugMessage(kov2::DTAssert, c_aStarSource, __LINE__, "node");
    if (node->mClosedNext != nullptr)
        node->mClosedNext->mClosedPrev = node->mClosedPrev;
    node->mClosedPrev = node->mClosedNext = nullptr;
    if (!removeFrom(m_closedHash, node))
        DebugMessage(kov2::DTAssert, c_aStarSource, __LINE__, "hashNode");
}

bool AStar::searchToEnd(AStarSearch* searchObject)
{
    bool timedOut = false;
    return search(searchObject, false, timedOut, c_unlimitedBudget);
}

// True with timedOut set means the search is pending, true without it that the goal was reached,
// and false that there is no result. When continuing, searchObject is ignored and the stored copy
// is used.
bool AStar::search(AStarSearch* searchObject, bool continueSearch, bool& timedOut, double budget)
{
    if (IAITimer::getInstance() == nullptr)
        DebugMessage(kov2::DTAssert, c_aStarSource, __LINE__, "timer") << "No timer available";
    timedOut = false;
    // The budget counts from this call: 0.003 seconds into the frame, a budget of 0.002 ends at
    // 0.005. The clock starts over with each AI frame, so a deadline cannot be kept for a later
    // one.
    const double deadline = now() + budget;
    if (!continueSearch) {
        if (!startSearch(searchObject))
            return false;
    } else if (m_activeSearch == nullptr) {
        // Nothing timed out before: there is no search to go on with.
        DebugMessage(kov2::DTAssert, c_aStarSource, __LINE__, "mActiveSearch") << "No search to continue";
        return false;
    }
    const Stop stop = runRounds(deadline);
    timedOut = stop == Stop::TimedOut;
    return finish(stop);
}

bool AStar::startSearch(AStarSearch* searchObject)
{
    delete m_activeSearch;
    m_activeSearch = searchObject != nullptr ? searchObject->clone() : nullptr;
    reset();
    // A copy or hash table that could not be had was reported by the allocation check: nothing runs.
    if (m_activeSearch == nullptr || m_openHash == nullptr || m_closedHash == nullptr) {
        delete m_activeSearch;
        m_activeSearch = nullptr;
        return false;
    }
    if (m_activeSearch->getDirectionCount() > c_maxDirections) {
        // The candidate slots would overflow: no search with that many directions runs.
        DebugMessage(kov2::DTWarning, c_aStarSource, __LINE__, "mNoDirections <= 256")
            << "A search of " << m_activeSearch->getDirectionCount() << " directions cannot run; at most "
            << c_maxDirections;
        delete m_activeSearch;
        m_activeSearch = nullptr;
        return false;
    }
    mGoalNode = newNode();
    mStartNode = newNode();
    if (mGoalNode == nullptr || mStartNode == nullptr) {
        delete m_activeSearch;
        m_activeSearch = nullptr;
        reset();
        return false;
    }
    m_activeSearch->initGoalNode(mGoalNode);
    assertValid(mGoalNode, "mGoalNode->mPos.isValid()");
    m_activeSearch->initStartNode(mStartNode);
    assertValid(mStartNode, "mStartNode->mPos.isValid()");
    mStartNode->mEstimate = m_activeSearch->heuristic(mStartNode);
    mStartNode->mTotal = mStartNode->mEstimate;
    // Set here and not in runRounds, so the allowance spans all calls of a continued search.
    m_iterationsLeft = std::min(m_activeSearch->getIterationLimit(), c_nodeLimit);
    mNoDirections = std::max(m_activeSearch->getDirectionCount(), 0);
    std::fill(mNewNodes, mNewNodes + mNoDirections, nullptr);
    m_resultNode = mStartNode;
    open(mStartNode);
    return true;
}

AStar::Stop AStar::runRounds(double deadline)
{
    for (;;) {
        // Time is checked between rounds, when the last expanded node has been closed, so the
        // search can resume from here. A budget of 0 stops before the first round.
        if (!(now() < deadline))
            return Stop::TimedOut;
        if (mOpenPriQueue.empty())
            return Stop::QueueEmpty;
        // The decrement comes first, so a limit of 3 expands at most two nodes and stops in the
        // third round.
        if (--m_iterationsLeft <= 0)
            return Stop::IterationsOut;
        SearchNode* current = mOpenPriQueue.top();
        mOpenPriQueue.pop();
        if (!removeFrom(m_openHash, current))
            DebugMessage(kov2::DTAssert, c_aStarSource, __LINE__, "hashNode != 0");
        assertValid(current, "node->mPos.isValid()");
        m_resultNode = current;
        // The goal is tested when popped, not when first found, so a cheaper way to it can still
        // replace its parent while it waits in the queue.
        if (m_activeSearch->isGoal(current))
            return Stop::GoalReached;
        if (!expandNode(current))
            return Stop::AllocationFailed;
        close(current);
    }
}

// The search must find a node in each slot it may fill. startSearch begins with the full direction
// count, so the first round fills them all; afterwards only slots below the previous count can be
// empty, the part refilled here.
bool AStar::expandNode(SearchNode* current)
{
    // Slots the last expansion consumed are refilled; the others still hold
    // unused nodes.
    for (int32_t i = 0; i < mNoDirections; ++i)
        if (mNewNodes[i] == nullptr && (mNewNodes[i] = newNode()) == nullptr)
            return false;
    const int32_t count = m_activeSearch->expand(current, mNewNodes, m_stepCosts);
    // Slots from count up were filled by earlier rounds and stay filled.
    mNoDirections = std::clamp(count, 0, m_activeSearch->getDirectionCount());
    for (int32_t i = 0; i < mNoDirections; ++i)
        relax(current, mNewNodes[i], m_stepCosts[i]);
    return true;
}

// The candidate is a reference because a new place keeps the node and empties the slot, while a
// known place leaves it for reuse.
void AStar::relax(SearchNode* current, SearchNode*& candidate, float stepCost)
{
    assertValid(candidate, "mNewNodes[dir]->mPos.isValid()");
    SearchNode* node = findIn(m_openHash, candidate);
    const bool isOpen = node != nullptr;
    const bool isClosed = !isOpen && (node = findIn(m_closedHash, candidate)) != nullptr;
    if (node == nullptr)
        node = candidate;
    assertValid(node, "newNode->mPos.isValid()");
    // From a cost of 32, a step of 22.6 arrives at 54. An open node at 54 takes the new parent, a
    // closed node at 54 stays as it is, and a closed node at 60 is reopened.
    const int32_t cost = current->mCost + stepCostOf(stepCost);
    // An open node takes an equally cheap path's parent; a closed one is
    // reopened only for a cheaper path, else equal staircases on open ground
    // would expand the closed set again and again.
    const bool better = (!isOpen && !isClosed) || (isOpen && node->mCost >= cost) || (isClosed && node->mCost > cost);
    if (!better)
        return;
    node->mParent = current;
    node->mCost = cost;
    node->mEstimate = candidate->mEstimate;
    node->mTotal = cost + candidate->mEstimate;
    node->mUniqueValue = candidate->mUniqueValue;
    if (isOpen) {
        mOpenPriQueue.update(node);
    } else if (isClosed) {
        // Leaving the closed table has to come first, as open reuses the node's hash link.
        unclose(node);
        open(node);
    } else {
        candidate = nullptr; // the node is the search's now
        open(node);
    }
}

// A timeout keeps the search and its nodes for continuing, a reached goal keeps the nodes so that
// the path can be read, and the other stops drop both.
bool AStar::finish(Stop stop)
{
    if (stop == Stop::TimedOut)
        return true;
    delete m_activeSearch;
    m_activeSearch = nullptr;
    const bool logging = searchLogOn();
    if (logging)
        DebugMessage(kov2::DTDebug, c_aStarSource, __LINE__) << "Pathfinding: Used " << m_nodeCount << " searchNodes";
    if (stop == Stop::GoalReached)
        return true;
    if (logging) {
        if (m_nodeCount == c_nodeLimit)
            DebugMessage(kov2::DTDebug, c_aStarSource, __LINE__) << "Nodespool exhausted, Iterations left: " << m_iterationsLeft;
        if (m_iterationsLeft == 0)
            DebugMessage(kov2::DTDebug, c_aStarSource, __LINE__) << "Iterations ran out, Nodespool: "
                                                            << c_nodeLimit - m_nodeCount;
        if (stop == Stop::AllocationFailed)
            DebugMessage(kov2::DTDebug, c_aStarSource, __LINE__) << "Allocation failure: " << m_nodeCount;
    }
    reset();
    return false;
}

std::vector<SearchNode*> AStar::collectPath()
{
    std::vector<SearchNode*> path;
    // A parent chain never holds more nodes than the engine does.
    for (SearchNode* node = m_resultNode; node != nullptr && int32_t(path.size()) <= m_nodeCount; node = node->mParent)
        path.push_back(node);
    std::reverse(path.begin(), path.end());
    return path;
}

// A path longer than maxCount is cut at the far end, so the start is kept and the result node is
// missing. The nodes stay, so the path can be read again.
int32_t AStar::getPath(ai::MapPos* positions, int32_t maxCount, int32_t* uniqueValues)
{
    if (m_resultNode == nullptr) {
        DebugMessage(kov2::DTAssert, c_aStarSource, __LINE__, "node != 0");
        return 0;
    }
    const std::vector<SearchNode*> path = collectPath();
    const int32_t count = std::min(int32_t(path.size()), maxCount);
    if (count <= 0) {
        DebugMessage(kov2::DTAssert, c_aStarSource, __LINE__, "length > 0");
        return count;
    }
    for (int32_t i = 0; i < count; ++i) {
        positions[i] = path[size_t(i)]->mPos;
        if (uniqueValues != nullptr)
            uniqueValues[i] = path[size_t(i)]->mUniqueValue;
    }
    return count;
}

int32_t AStar::appendPath(PathRingBuffer& ring)
{
    if (m_resultNode == nullptr) {
        DebugMessage(kov2::DTAssert, c_aStarSource, __LINE__, "node != 0");
        return 0;
    }
    const std::vector<SearchNode*> path = collectPath();
    const int32_t length = int32_t(path.size());
    // The ring holds at most capacity - 1 entries: a full ring would read as empty.
    const int32_t growth = std::min(length, ring.m_capacity - 1 - ring.getCount());
    ring.m_tail = (ring.m_tail + growth) % ring.m_capacity;
    const int32_t filled = ring.getCount();
    // Indexes count back from the end so that the path's last point comes last. With capacity 8, 3
    // entries and 6 points, growth is 4 and filled 7: the points take indexes 1 to 6, over the two
    // newest old entries. A path longer than filled starts at negative indexes, and those first
    // points go to m_spare.
    for (int32_t i = 0; i < length; ++i)
        ring.at(filled - length + i) = path[size_t(i)]->mPos;
    return length;
}

int32_t AStar::visitPath(PathVisitor& visitor)
{
    const std::vector<SearchNode*> path = collectPath();
    // The unique value travels in y, in place of the node's own y.
    for (const SearchNode* node : path)
        visitor.visit(ai::MapPos(node->mPos.x, node->mUniqueValue, node->mPos.z));
    // The path can be visited once; the count below comes from the vector, which outlives the
    // nodes it points to.
    reset();
    return int32_t(path.size());
}

int32_t AStar::getVisitedPositions(ai::MapPos* positions, int32_t maxCount, int32_t* uniqueValues)
{
    DebugMessage(kov2::DTAssert, c_aStarSource, __LINE__, "false") << "WQH says: Not implemented correctly";
    int32_t count = 0;
    for (SearchNode* node = m_closedHead; node != nullptr && count < maxCount; node = node->mClosedNext, ++count) {
        positions[count] = node->mPos;
        if (uniqueValues != nullptr)
            uniqueValues[count] = node->mUniqueValue;
    }
    return count;
}

} // namespace tovi::tw
