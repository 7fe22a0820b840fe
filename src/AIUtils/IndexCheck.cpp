/*
 * Reports a bad index itself, so callers only branch on the answer.
 */
#include "AIUtils/IndexCheck.h"

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw::AI {

bool isTableIndex(int64_t index, size_t count, const char* source, const char* what)
{
    // The sign is tested first because the cast would turn -1 into a huge unsigned value.
    if (index >= 0 && static_cast<uint64_t>(index) < count)
        return true;
    kov2::DebugMessage(kov2::DTWarning, source, __LINE__) << "Error: " << what << " " << index
                                                          << " is outside the table";
    return false;
}

} // namespace tovi::tw::AI
