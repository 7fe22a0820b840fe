/*
 * Turns a table of fields of view in degrees into radians and turn thresholds once, inside a
 * function-local static, and answers lookups from it.
 */
#include "AIUtils/ViewCones.h"

#include <cmath>

namespace tovi::tw::AI {

namespace {

constexpr float c_degreesToRadians = 3.14159265358979f / 180.0f;
constexpr float c_fieldsOfView[c_viewConeSets][c_viewConesPerSet] = {{100.0f, 60.0f, 30.0f}, {75.0f, 45.0f, 15.0f}};

struct ViewConeTable {
    ViewCone cones[c_viewConeSets][c_viewConesPerSet];

    ViewConeTable()
    {
        for (int set = 0; set < c_viewConeSets; ++set)
            for (int cone = 0; cone < c_viewConesPerSet; ++cone) {
                const float radians = c_fieldsOfView[set][cone] * c_degreesToRadians;
                // The 100 degree cone gets cos(25 degrees), about 0.906, and the 15 degree cone
                // about 0.998: the narrower the cone, the smaller the turn that passes its
                // threshold.
                cones[set][cone] = {radians, std::cos(radians / 4.0f)};
            }
    }
};

// Going through the function, not the reference below, lets another static initialiser read the
// cones early.
const ViewConeTable& table()
{
    static const ViewConeTable cones;
    return cones;
}

// Filled at start-up, before the bots read it.
const ViewConeTable& s_filledAtStartUp = table();

int clamped(int value, int count) { return value < 0 ? 0 : value >= count ? count - 1 : value; }

} // namespace

const ViewCone& getViewCone(int set, int cone)
{
    return table().cones[clamped(set, c_viewConeSets)][clamped(cone, c_viewConesPerSet)];
}

} // namespace tovi::tw::AI
