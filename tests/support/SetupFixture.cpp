/*
 * Registers a global gtest environment that starts the engine modules before the tests and shuts
 * them down afterwards, and implements the setup fixture and the log handler scope. The fixture
 * writes the default mod's init.con before a test body runs.
 */
#include "support/SetupFixture.h"

#include <filesystem>

#include "Engine/Io/Console.h"
#include "TWMainNewRend/EngineStart.h"
#include "TWMainNewRend/LogHandler.h"
#include "TWMultiPlayer/GameEvent.h"

namespace {

class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override { tovi::kov2::registerEngineModules(); }
    void TearDown() override { tovi::kov2::shutdownEngineModules(); }
};

::testing::Environment* const g_engine = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

} // namespace

// m_dir is declared before m_folder, so the temporary folder exists when its path is taken here.
SetupTest::SetupTest() : m_folder(m_dir.path()) { m_dir.writeFile("mods/Halvo/init.con", "Vars.set initRan 1\n"); }

std::string SetupTest::lastConsoleLine()
{
    const auto& lines = tovi::kov2::io::mainConsole->copyOutputLines();
    return lines.empty() ? std::string() : lines.back();
}

std::string SetupTest::log(const std::string& name) const
{
    if (!std::filesystem::exists(m_dir.path() + "/mods/Halvo/Logs/" + name))
        return std::string();
    return m_dir.readFile("mods/Halvo/Logs/" + name);
}

HandlerScope::HandlerScope()
    : m_receivedTraceWasOn(tovi::kov2::isDebugEnabled(tovi::kov2::DTDebug, tovi::tw::c_eventTraceDirectory))
{
    // The handlers must be saved before installLogHandlers runs, or the destructor would restore
    // the ones it installed.
    for (int t = 0; t < tovi::kov2::c_debugTypeCount; ++t)
        m_saved[t] = tovi::kov2::getDebugHandler(t);
    tovi::tw::LogHandler::installLogHandlers();
}

HandlerScope::~HandlerScope()
{
    for (int t = 0; t < tovi::kov2::c_debugTypeCount; ++t)
        tovi::kov2::setDebugHandler(t, m_saved[t]);
    // Nothing is switched if the trace was off at construction.
    if (m_receivedTraceWasOn)
        tovi::kov2::turnOnDebug(tovi::kov2::DTDebug, tovi::tw::c_eventTraceDirectory);
}
