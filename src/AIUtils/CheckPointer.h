/*
 * The AI's allocation check: every allocation the AI makes passes through
 * checkPointer, which reports a null result as the Error "AI::Allocation
 * failed" and hands the pointer back unchanged. Callers must still not use a
 * null result:
 *
 *     Entry* entry = AI::checkPointer(new (std::nothrow) Entry(name));
 *     if (entry == nullptr)
 *         return;
 */
#pragma once

namespace tovi::tw::AI {

void reportFailedAllocation();

template <class T>
T* checkPointer(T* pointer)
{
    if (pointer == nullptr)
        reportFailedAllocation();
    return pointer;
}

// Whether every one of the objects made for one whole was made; when one is
// null, all of them are deleted (in order) and the answer is false.
template <class... T>
bool allMade(T*... pointers)
{
    if (((pointers != nullptr) && ...))
        return true;
    (delete pointers, ...);
    return false;
}

} // namespace tovi::tw::AI
