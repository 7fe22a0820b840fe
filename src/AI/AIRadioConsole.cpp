// The commands the AI adds to other console objects: AIRadio's
// subscribeToMessage and the side of the active object, Object.aiSide.
#include "AI/AIConsoleMethods.h"
#include "AI/AIObject.h"
#include "AI/AIRadio.h"
#include "AI/AIStreamOperators.h"
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::tw::AI {

namespace {

namespace radioConsole {

using namespace tovi::kov2;

// ---- AIRadio ----

AIRadio* radio() { return AIRadio::getInstance(); }

ConsoleMethodList& radioMethods() { return aiConsoleMethods(ACORadio); }

ConsoleObjectScope s_radioScope(c_aiConsoleObjects[ACORadio].name, c_aiConsoleObjects[ACORadio].access);

// The radio is passed as a function, not an instance, because AISettings::setMaxBotCount creates
// and replaces it later. The defaults repeat those of AIRadio::subscribe and must be kept in step
// with them, as the lambda hands on all three arguments. The result of subscribe is dropped, so a
// refused kind or lifetime shows only as its Warning.
auto s_subscribeToMessage = consoleInstanceCommand(
    radioMethods(), "subscribeToMessage", &radio,
    [](AIRadio& r, ai::RadioMessage message, float lifetime, float gain) { r.subscribe(message, lifetime, gain); },
    consoleDefaults(10.0f, 0.5f));

// ---- Object.aiSide ----

AIObject* activeObjectAI()
{
    // Without an object manager there is no active object, so the property gets a null target.
    if (world::objectManager == nullptr)
        return nullptr;
    return AI::aiObjectOf(world::objectManager->getActiveObject());
}

ConsoleMethodList& objectMethods() { return aiConsoleMethods(ACOObject); }

ConsoleObjectScope s_aiObjectScope(c_aiConsoleObjects[ACOObject].name, c_aiConsoleObjects[ACOObject].access);

auto s_aiSide = consoleInstanceProperty(
    objectMethods(), "aiSide", &activeObjectAI, [](AIObject& ai) { return int(ai.getSide()); },
    [](AIObject& ai, int side) { ai.setSide(side); });

} // namespace radioConsole

} // namespace

} // namespace tovi::tw::AI
