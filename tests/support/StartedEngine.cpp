#include "support/StartedEngine.h"

#include "Engine/Io/Console.h"
#include "Engine/Rend/IRenderer.h"
#include "TWMainNewRend/EngineStart.h"

using namespace tovi::kov2;

namespace halvo::test {

void StartedEngine::SetUp()
{
    // As on a dedicated server: the null renderer, whatever display the
    // test runs beside.
    rend::setHeadless(true);
    registerEngineModules();
    if (rend::renderer != nullptr)
        rend::renderer->init(nullptr, nullptr);
}

void StartedEngine::TearDown()
{
    if (rend::renderer != nullptr)
        rend::renderer->shutdown();
    shutdownEngineModules();
}

std::string runConsole(const std::string& lines)
{
    std::string result;
    io::mainConsole->execute(lines + "\n", result, EFQuietErrors);
    return result;
}

} // namespace halvo::test
