#include "AIKnowledge/IAIEnvironment.h"

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

IAIEnvironment* IAIEnvironment::s_instance = nullptr;

namespace {
AI::EnvironmentFactory s_environmentFactory = nullptr;
} // namespace

void AI::setEnvironmentFactory(EnvironmentFactory factory) { s_environmentFactory = factory; }
AI::EnvironmentFactory AI::getEnvironmentFactory() { return s_environmentFactory; }

IAIEnvironment::IAIEnvironment()
{
    if (s_instance != nullptr)
        kov2::DebugMessage(kov2::DTAssert, "AIKnowledge\\IAIEnvironment", __LINE__, "!instance")
            << "Only one instance allowed";
    s_instance = this;
}

IAIEnvironment::~IAIEnvironment()
{
    if (s_instance == this)
        s_instance = nullptr;
}

} // namespace tovi::tw
