/*
 * Logs the one error behind checkPointer, which keeps the logging header out of the template.
 */
#include "AIUtils/CheckPointer.h"

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw::AI {

void reportFailedAllocation()
{
    kov2::DebugMessage(kov2::DTError, "AIUtils\\checkPointer", __LINE__, "") << "AI::Allocation failed";
}

} // namespace tovi::tw::AI
