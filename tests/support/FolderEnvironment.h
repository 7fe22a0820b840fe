// A test folder's global environment (the engine started before its first
// test), made and set up only when the test program runs that folder's tests
// (--folder=<folder>, support/main/TestMain.cpp). Folders that each start the
// engine their own way then share one test program: one link, not one each.
//
//     [[maybe_unused]] const bool g_engine = halvo::test::addFolderEnvironment<EngineEnvironment>(__FILE__);
#pragma once

#include <gtest/gtest.h>

namespace halvo::test {

using EnvironmentFactory = ::testing::Environment* (*)();

// Lists the environment of the folder that holds <file>; true, for a static's initialiser.
bool addFolderEnvironment(const char* file, EnvironmentFactory make);

template <class Environment>
bool addFolderEnvironment(const char* file)
{
    return addFolderEnvironment(file, []() -> ::testing::Environment* { return new Environment; });
}

} // namespace halvo::test
