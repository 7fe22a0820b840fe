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

} // namespace tovi::tw::AI
