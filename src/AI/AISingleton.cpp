#include "AI/AISingleton.h"

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw::AI {

// Line 14: where the interface headers report it.
void reportSecondInstance(const char* source, const char* expression, const char* text)
{
    kov2::DebugMessage(kov2::DTAssert, source, 14, expression) << text;
}

} // namespace tovi::tw::AI
