#include "GeomBaseTestSupport.h"

#include "Engine/Io/Console.h"
#include "Engine/Rend/IRenderer.h"
#include "TWMainNewRend/EngineStart.h"

using namespace tovi::kov2;

namespace halvo::test {

namespace {

class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        registerEngineModules();
        // The renderer as a dedicated server has it: started, without a device.
        if (rend::renderer != nullptr)
            rend::renderer->init(nullptr, nullptr);
    }
    void TearDown() override
    {
        if (rend::renderer != nullptr)
            rend::renderer->shutdown();
        shutdownEngineModules();
    }
};

::testing::Environment* const g_engine = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

} // namespace

std::string runConsole(const std::string& lines)
{
    std::string result;
    io::mainConsole->execute(lines + "\n", result, EFQuietErrors);
    return result;
}

} // namespace halvo::test
