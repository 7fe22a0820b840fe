/*
 * The engine started once for a test program, as a dedicated server has it:
 * every module registered and initialised, the renderer started without a
 * device. A test program registers it (or an environment derived from it)
 * as a global test environment; runConsole then runs lines through the
 * main console. Only programs that link the whole engine may use it.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace halvo::test {

class StartedEngine : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

// The same with the disk under the file manager, as the application's
// start-up gives it: names resolve from the working folder.
class StartedEngineOnDisk : public StartedEngine {
public:
    void SetUp() override;
};

// Runs console lines; what they printed.
std::string runConsole(const std::string& lines);

} // namespace halvo::test
