/*
 * Starts the engine modules and a headless renderer for a test program, stops them in the opposite
 * order, and runs console lines in between.
 */
#include "support/StartedEngine.h"

#include "Engine/Core/RefPtr.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/Win32FileSystem.h"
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
    // The renderer goes first, while the modules are still up.
    if (rend::renderer != nullptr)
        rend::renderer->shutdown();
    shutdownEngineModules();
}

void StartedEngineOnDisk::SetUp()
{
    // The base start-up must come first, as io::fileManager is used right after it.
    StartedEngine::SetUp();
    RefPtr<Win32FileSystem> disk(new Win32FileSystem());
    io::fileManager->setBaseSystem(disk.get());
}

std::string runConsole(const std::string& lines)
{
    std::string result;
    // The added newline ends the last line, so callers can leave it out.
    io::mainConsole->execute(lines + "\n", result, EFQuietErrors);
    return result;
}

} // namespace halvo::test
