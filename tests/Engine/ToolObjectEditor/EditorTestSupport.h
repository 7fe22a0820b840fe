// What the editor's test files share.
#pragma once

#include <gtest/gtest.h>

#include "Engine/Math/Vector.h"

namespace editortest {

inline void expectNear(const tovi::kov2::Vec3& actual, const tovi::kov2::Vec3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace editortest
