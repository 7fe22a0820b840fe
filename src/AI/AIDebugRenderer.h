/*
 * The AI's debug display: AI code anywhere posts timed primitives (lines,
 * circles, paths, texts) to the one IAIDebugRenderer; the AI main object's
 * debug drawing draws them each frame and its frame update drops the
 * expired ones. Every primitive is stamped with the AI clock's time; a path
 * posted with lifetime 0 is drawn exactly once.
 *
 *     if (IAIDebugRenderer* debug = IAIDebugRenderer::getInstance())
 *         debug->addPath(points, 0x00FFFF00, 0.2f, 0.0f);
 *
 * Drawing goes through the renderer's vertex blocks; where it gives none
 * (the dedicated server's null renderer) nothing is drawn and the lists
 * keep their bookkeeping. Main thread only.
 */
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Math/Vector.h"

namespace tovi::kov2::fx {
class IFont;
}
namespace tovi::kov2::rend {
class CircleRenderer;
class LineRenderer;
class VertexBlock;
} // namespace tovi::kov2::rend

namespace tovi::tw {

namespace ai {
struct MapPos;
}

namespace AI {
// A unit above the larger of the ground and the water at (x, z); 1 without
// the game's environment. Debug paths and circles are drawn there.
kov2::Vec3 aboveGroundOrWater(float x, float z);
} // namespace AI

class IAIDebugRenderer {
public:
    IAIDebugRenderer();
    virtual ~IAIDebugRenderer();
    IAIDebugRenderer(const IAIDebugRenderer&) = delete;
    IAIDebugRenderer& operator=(const IAIDebugRenderer&) = delete;

    static IAIDebugRenderer* getInstance() { return s_instance; }

    virtual void addLine(const kov2::Vec3& from, const kov2::Vec3& to, uint32_t colour, float lifetime) = 0;
    virtual void addCircle(const kov2::Vec3& centre, float radius, uint32_t colour, float lifetime) = 0;
    virtual void addPath(const std::list<kov2::Vec3>& points, uint32_t colour, float width, float lifetime) = 0;
    virtual void addText(const kov2::Vec3& position, const std::string& text, uint32_t colour, float lifetime) = 0;
    // Empties the line, circle and text lists; the paths stay.
    virtual bool reset() = 0;
    // The texts at their positions on the screen of the current render
    // view, each in its colour, through the drawer.
    virtual void renderTexts(kov2::fx::IFont& drawer) = 0;
    virtual void render() = 0;
    // Drops the expired primitives.
    virtual void update() = 0;

private:
    static IAIDebugRenderer* s_instance;
};

class AIDebugRenderer final : public IAIDebugRenderer {
public:
    static constexpr uint32_t c_ribbonBlocks = 8;
    static constexpr uint32_t c_ribbonBlockVertices = 1024;

    AIDebugRenderer();
    ~AIDebugRenderer() override;

    struct Line {
        kov2::Vec3 from, to;
        uint32_t colour;
        float lifetime, birth;
    };
    struct Path {
        std::list<kov2::Vec3> points;
        uint32_t colour;
        float lifetime, width, birth;
    };
    struct Circle {
        kov2::Vec3 centre;
        float radius;
        uint32_t colour;
        float lifetime, birth;
    };
    struct Text {
        kov2::Vec3 position;
        std::string text;
        uint32_t colour;
        float lifetime, birth;
    };

    void addLine(const kov2::Vec3& from, const kov2::Vec3& to, uint32_t colour, float lifetime) override;
    void addCircle(const kov2::Vec3& centre, float radius, uint32_t colour, float lifetime) override;
    void addPath(const std::list<kov2::Vec3>& points, uint32_t colour, float width, float lifetime) override;
    void addText(const kov2::Vec3& position, const std::string& text, uint32_t colour, float lifetime) override;
    bool reset() override;
    void renderTexts(kov2::fx::IFont& drawer) override;
    void render() override;
    void update() override;
    // Switching off empties the display first.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    const std::vector<Line>& getLines() const { return m_lines; }
    const std::vector<Path>& getPaths() const { return m_paths; }
    const std::vector<Circle>& getCircles() const { return m_circles; }
    const std::vector<Text>& getTexts() const { return m_texts; }

    // The segments a ribbon of that many points draws: 170 at most, a
    // single point one (zero length).
    static int32_t ribbonSegments(size_t points);
    // A flat band of the width along the points, as a triangle list from the
    // next block of a ring of eight (so eight ribbons can be in flight).
    void drawPathRibbon(const std::list<kov2::Vec3>& points, uint32_t colour, float width);
    // Drawn at once, outside the lists: for displays redrawn every frame,
    // which would pile up in the lists while the AI clock stands still.
    void drawPathNow(const std::list<kov2::Vec3>& points, uint32_t colour, float width);
    // A path of map cells drawn at once, each cell's x and z a unit above
    // ground or water, as a ribbon of width 0.2.
    void drawGridPath(const ai::MapPos* cells, uint16_t count, uint32_t colour);
    // Facing the camera, or in the plane of the normal given.
    void drawCircleNow(const kov2::Vec3& centre, float radius, uint32_t colour, const kov2::Vec3* normal = nullptr);

private:
    // The lines' and circles' renderers and the ribbons' blocks, made with
    // the first drawing that has a renderer.
    bool makeDrawers();
    void releaseDrawers();

    std::unique_ptr<kov2::rend::LineRenderer> m_lineRenderer;
    std::unique_ptr<kov2::rend::CircleRenderer> m_circleRenderer;
    std::array<kov2::rend::VertexBlock*, c_ribbonBlocks> m_ribbonRing{};
    uint32_t m_ribbonIndex = 0;
    bool m_ringMade = false;
    bool m_enabled = true;
    std::vector<Line> m_lines;
    std::vector<Path> m_paths;
    std::vector<Circle> m_circles;
    std::vector<Text> m_texts;
};

} // namespace tovi::tw
