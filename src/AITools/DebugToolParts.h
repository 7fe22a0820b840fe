// What both AI debug tools keep alike: the host player (by id, looked up at
// each use), the fire button's press edge, a stopwatch, and the queries
// they put to the terrain.
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Math/Vector.h"

namespace tovi::kov2::io {
class PlayerInput;
}
namespace tovi::kov2::world {
class IObject;
class IPlayer;
} // namespace tovi::kov2::world

namespace tovi::tw::AI {

// The host as a player id: the player may leave at any frame.
class DebugToolHost {
public:
    void set(kov2::world::IPlayer* player);
    kov2::world::IPlayer* get() const;
    // The host's camera object, or null.
    kov2::world::IObject* cameraObject() const;

private:
    int32_t m_playerId = -1;
};

// The fire button's press: set when it is down now and was not at the
// last sample.
class FireEdge {
public:
    void sample(const kov2::io::PlayerInput& input);
    // A button held as the tool starts must be let go first.
    void arm()
    {
        m_last = true;
        m_pressed = false;
    }
    bool pressed() const { return m_pressed; }
    void clear() { m_pressed = false; }

private:
    bool m_last = true;
    bool m_pressed = false;
};

class Stopwatch {
public:
    void start();
    void stop();
    // The last start-to-stop span.
    double seconds() const { return m_seconds; }

private:
    uint64_t m_started = 0;
    double m_seconds = 0.0;
};

// The first hit of the segment from start along direction with the
// terrain's ground; false without a terrain or a hit.
bool castAtTerrain(const kov2::Vec3& start, const kov2::Vec3& direction, kov2::Vec3& hit);
// The terrain's ground height at (x, z); 0 without a terrain.
float groundHeight(float x, float z);
// "x/y/z", as the console writes positions.
std::string vectorText(const kov2::Vec3& v);

} // namespace tovi::tw::AI
