// The engine as the program starts it, and a temporary working folder with
// the default mod, for the tests of the application object and of the game
// it runs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/IFileManager.h"
#include "TWMainNewRend/Setup.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

namespace halvo::test {

// Runs a console line on the main console as typed, without the full error
// report; what it answered.
inline std::string runQuiet(const std::string& line)
{
    std::string result;
    tovi::kov2::io::mainConsole->execute(line + "\n", result, tovi::kov2::EFQuietErrors);
    return result;
}

} // namespace halvo::test

// Test bodies see gtest's own member named Setup.
using AppSetup = tovi::tw::Setup;

// The application's log handler installed for the scope; the previous
// handlers come back after.
class HandlerScope {
public:
    HandlerScope();
    ~HandlerScope();
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    tovi::kov2::DebugHandler m_saved[tovi::kov2::c_debugTypeCount];
    // The handler installs the program's switches too; the one it turns off comes back.
    bool m_receivedTraceWasOn;
};

// io::fileManager over the given base system for the scope.
class FileManagerScope {
public:
    explicit FileManagerScope(tovi::kov2::IFileSystem* base)
        : m_previous(tovi::kov2::io::fileManager), m_manager(new tovi::kov2::FileManager)
    {
        m_manager->setBaseSystem(base);
        base->release();
        tovi::kov2::io::fileManager = m_manager;
    }
    ~FileManagerScope()
    {
        tovi::kov2::io::fileManager = m_previous;
        m_manager->release();
    }

private:
    tovi::kov2::IFileManager* m_previous;
    tovi::kov2::FileManager* m_manager;
};

class SetupTest : public ::testing::Test {
protected:
    // Out of line: a test that uses the fixture links the engine's start-up below.
    SetupTest();

    // The last line the main console printed.
    static std::string lastConsoleLine();
    // A log file of the default mod's "Logs/" folder ("" when missing).
    std::string log(const std::string& name) const;

    halvo::test::TempDir m_dir;
    halvo::test::WorkingFolder m_folder;
};
