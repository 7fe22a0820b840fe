/*
 * The open queue of the A* engine: a binary heap of search nodes from slot
 * 1 (slot 0 holds a placeholder), each node keeping its slot in its queue
 * index so that an improved node moves up from where it stands. Equal
 * totals are ordered at random (SearchNode::isBefore).
 */
#pragma once

#include <cstddef>
#include <vector>

namespace tovi::tw {

struct SearchNode;

class PriQueue {
public:
    PriQueue() : m_heap(1, nullptr) {}

    void reserve(size_t count) { m_heap.reserve(count); }
    bool empty() const { return m_heap.size() <= 1; }
    size_t size() const { return m_heap.size() - 1; }
    // Appends and moves up; a node already queued only moves up.
    void push(SearchNode* node);
    // Moves a queued node up after its total fell.
    void update(SearchNode* node);
    SearchNode* top() const;
    void pop();
    // Back to the placeholder alone; the nodes' indexes are not touched.
    void clear() { m_heap.resize(1); }
    bool isInQueue(const SearchNode* node) const;

private:
    void moveUp(SearchNode* node, size_t slot);
    void place(SearchNode* node, size_t slot);

    std::vector<SearchNode*> m_heap;
};

} // namespace tovi::tw
