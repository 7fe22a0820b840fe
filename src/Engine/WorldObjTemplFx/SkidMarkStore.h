/*
 * The skid-mark store (console object skidMark): the settings of the tyre
 * tracks, the one SkidMark geometry that holds their strips, and the
 * tracks themselves. A windowed client makes the geometry on first use;
 * a dedicated server or a headless client never does, so nothing is drawn
 * there and the effective switch stays off.
 *
 * Tracks are fed from what the client sees: once a frame update() samples
 * every wheel (Spring object) of the world about ten times a second; a
 * wheel on the ground whose slip reaches its ground material's start level
 * lays a track until the slip falls below the stop level. The slip is the
 * larger of the sideways share of the wheel's speed and its change of
 * forward speed (braking, spinning up) in units of 9.81 per second squared.
 * The four trigger levels of a material are, in order: start slip, stop
 * slip, the track's alpha and the least speed that marks the ground.
 *
 *     skidMark.setMaterialTrigLevels 3 0.8 0.2 0.7 0.4
 *     skidMark.enable 0
 */
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "Engine/Core/RefPtr.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::rend {
class IRenderView;
}

namespace tovi::kov2::geom {
class SkidMark;
class SkidMarkInstance;
} // namespace tovi::kov2::geom

namespace tovi::kov2::world {

// One look at a wheel: where it is, how its vehicle faces and the ground under it.
struct WheelSample {
    Vec3 position;
    Vec3 forward{0.0f, 0.0f, 1.0f};
    Vec3 side{1.0f, 0.0f, 0.0f};
    float groundHeight = 0.0f;
    float halfWidth = 0.15f;
    bool onGround = false;
    int32_t material = 0;
};

class SkidMarkStore {
public:
    static constexpr uint32_t c_materialCount = 32;
    // The ring is never made larger than this, whatever the console asks.
    static constexpr uint32_t c_maxSkidMarks = 1024;
    // Wheels are looked at this often (seconds).
    static constexpr double c_sampleInterval = 0.1;

    static SkidMarkStore& instance();

    SkidMarkStore();
    ~SkidMarkStore();

    // Stores the request; the marks stay off without a mark geometry.
    void setEnable(bool on);
    bool getEnable() const { return m_enableRequest; }
    bool isEnabled() const { return m_enabled; }
    // A material above 31 is refused (false, logged).
    bool setMaterialTrigLevels(uint32_t material, const Vec4& levels);
    const Vec4& getMaterialTrigLevels(uint32_t material) const { return m_trigLevels[material % c_materialCount]; }

    void setNumSkidMarks(uint32_t count);
    uint32_t getNumSkidMarks() const { return m_numSkidMarks; }
    // Longest segment of a track before a new pair is laid; non-finite or
    // non-positive values are refused.
    void setPatchSize(float size);
    float getPatchSize() const { return m_patchSize; }
    // Points a track holds before a new one starts.
    void setNumPatches(uint32_t count);
    uint32_t getNumPatches() const { return m_numPatches; }
    void setShowBump(bool on);
    bool getShowBump() const { return m_showBump; }
    void setTexture(const std::string& name);
    void setBumpTexture(const std::string& name);
    void setMaterialExtraWidth(int32_t material, float width);

    // Makes the geometry when a renderer draws; true when one exists.
    bool ensureGeometry();
    geom::SkidMark* getGeometry() const { return m_geometry.get(); }
    // Lets the geometry and every track go (before the renderer does).
    void releaseGeometry();
    // Ends every track (the world was cleared).
    void clearTracks();

    // Samples the world's wheels at the time (seconds).
    void update(double now);
    // One wheel's look, dt seconds after its last one.
    void feedWheel(uint32_t wheelId, const WheelSample& sample, float dt);
    // Draws every track, lit from the sun's direction.
    void draw(rend::IRenderView* view, const Vec3& sunDirection);

    size_t getTrackCount() const { return m_tracks.size(); }
    const std::deque<RefPtr<geom::SkidMarkInstance>>& getTracks() const { return m_tracks; }
    // Whether the wheel is laying a track now.
    bool isMarking(uint32_t wheelId) const;

private:
    struct Wheel {
        RefPtr<geom::SkidMarkInstance> mark;
        Vec3 origin;
        Vec3 lastPosition;
        float lastForwardSpeed = 0.0f;
        float slip = 0.0f;
        bool seen = false;
        bool hasLast = false;
        bool hasSpeed = false;
    };

    void updateEffectiveSwitch();
    void startTrack(Wheel& wheel, const Vec3& left, const Vec3& right, const Vec3& contact, int32_t material,
                    float alpha);

    RefPtr<geom::SkidMark> m_geometry;
    std::deque<RefPtr<geom::SkidMarkInstance>> m_tracks;
    std::map<uint32_t, Wheel> m_wheels;
    bool m_enabled = false;
    bool m_enableRequest = true;
    std::array<Vec4, c_materialCount> m_trigLevels;
    std::array<float, c_materialCount> m_extraWidths{};
    uint32_t m_numSkidMarks = 20;
    float m_patchSize = 0.5f;
    uint32_t m_numPatches = 50;
    bool m_showBump = true;
    std::string m_texture = "tracks";
    std::string m_bumpTexture = "tracksBump";
    double m_lastSample = -1.0;
    uint32_t m_worldGeneration = 0;
};

} // namespace tovi::kov2::world
