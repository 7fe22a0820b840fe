/*
 * The sensing debug tool: tests the world queries the AI senses with and
 * shows what the bots sense, in one of its modes (AITools.sensingMode):
 *   0  a fire press casts a ray from the host's camera along its view, as
 *      far as the AI sees, at the terrain and at the objects; the overlay
 *      shows the ray, both query times and what it hit;
 *   1  each update finds the AI objects in a narrow frustum of the camera's
 *      view; the overlay circles them and shows the query's time;
 *   2  the overlay shows every bot's sensing frustum and the enemies and
 *      neutrals it sees, a line from the bot to each.
 * Mode 3 runs no query and shows nothing. The tools module makes the one
 * instance (IAIDebugTool.h). Main thread only.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AITools/DebugToolParts.h"
#include "AITools/IAIDebugTool.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/ObjectRef.h"

namespace tovi::kov2::rend {
class CircleRenderer;
class LineRenderer;
} // namespace tovi::kov2::rend

namespace tovi::tw {

class AIObject;

class ToolDebugSensing final : public kov2::RefCounted<IAIDebugTool> {
public:
    static constexpr uint32_t c_classId = 0x07C1C300;
    static constexpr const char* c_classIdentifier = "tovi.tw.ai.ToolDebugSensing";

    enum Mode { RayTest = 0, FrustumQuery = 1, BotSensing = 2 };

    ToolDebugSensing();
    ~ToolDebugSensing() override;
    ToolDebugSensing(const ToolDebugSensing&) = delete;
    ToolDebugSensing& operator=(const ToolDebugSensing&) = delete;

    uint32_t getClassId() override { return c_classId; }
    void setPlayer(kov2::world::IPlayer* host) override { m_host.set(host); }
    void setActive(bool active) override;
    void handleInput(float frameTime, kov2::io::PlayerInput& input, kov2::io::GameInput& gameInput,
                     kov2::world::IObject* camera) override;
    void update(float frameTime) override;
    // The overlay: texts through the font and shapes in world space.
    void draw(kov2::fx::IFont* font, kov2::world::IObject* camera) override;
    bool isActive() const { return m_active; }

    int32_t getMode() const { return m_mode; }
    void setMode(int32_t mode) { m_mode = mode; }

    // The last ray test: its drawn line (none before the first), what it hit.
    const std::vector<kov2::Vec3>& getRayLine() const { return m_rayLine; }
    kov2::world::IObject* getHitObject() const { return m_hitObject.get(); }
    const kov2::Vec3& getHitPosition() const { return m_hitPosition; }
    bool hasHit() const { return m_hit; }
    // The objects the last frustum query found (those still alive).
    std::vector<kov2::world::IObject*> getFoundObjects() const;

private:
    void rayTest();
    void frustumQuery();
    void drawRayTest(kov2::fx::IFont& drawer);
    void drawFrustumQuery(kov2::fx::IFont& drawer);
    void drawBotSensing();
    // The red circle around the physical part's box and the cyan one of the AI object's radius.
    void drawAIObject(AIObject& object);
    // Facing the host's camera.
    void drawCircle(const kov2::Vec3& centre, float radius, uint32_t colour);

    bool m_active = false;
    int32_t m_mode = RayTest;
    AI::DebugToolHost m_host;
    AI::FireEdge m_fire;
    AI::Stopwatch m_watch;
    kov2::Vec3 m_eye{0.0f, 0.0f, 0.0f};
    std::unique_ptr<kov2::rend::CircleRenderer> m_circles;
    std::unique_ptr<kov2::rend::LineRenderer> m_lines;

    std::vector<kov2::Vec3> m_rayLine;
    kov2::world::ObjectRef m_hitObject;
    kov2::Vec3 m_hitPosition{0.0f, 0.0f, 0.0f};
    // The object query gives the hit face's normal where the blind data
    // would stand.
    kov2::Vec3 m_hitBlindData{0.0f, 0.0f, 0.0f};
    bool m_hit = false;
    double m_terrainTime = 0.0;
    double m_objectTime = 0.0;

    std::vector<kov2::world::ObjectRef> m_found;
    double m_frustumTime = 0.0;
};

} // namespace tovi::tw
