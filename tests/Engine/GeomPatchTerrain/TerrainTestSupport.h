// The engine started once for the terrain tests, height map files written
// by the tests, console lines and a terrain template made from a script.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Io/Console.h"
#include "support/StartedEngine.h"
#include "support/TestSupport.h"

namespace halvo::test {

// A 16-bit ".raw" image of side x side samples given by a function of (x, z).
std::string heightMapBytes(int side, const std::function<uint16_t(int, int)>& sample);

} // namespace halvo::test
