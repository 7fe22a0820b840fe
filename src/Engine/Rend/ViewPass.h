/*
 * View passes: what each subsystem draws into a player's view. A subsystem
 * registers its pass in the frame's slot when it starts and takes it out when
 * it goes; the frame draws the registry once per view, slot by slot, in the
 * order of ViewSlot whatever the order of registration:
 *
 *     class TreePass : public rend::IViewPass {
 *         void draw(const rend::ViewPassFrame& frame) override { ... }
 *     };
 *     TreePass m_pass;
 *     rend::ViewPassRegistration m_registered{rend::ViewSlot::Trees, m_pass};
 *
 *     rend::viewPasses().draw(frame);   // the application, for each view
 *
 * The object slots (ObjectLighting to Trees but the sky) draw only while
 * objects are drawn, in the "Objects" section and a sun-lit render-state
 * frame; the sky between them draws outside that frame, whether or not
 * objects are drawn. A slot
 * with a profiler section opens it whether or not a pass is there, so the
 * profiler's report shows the frame's shape.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Engine/Math/Vector.h"
#include "Engine/Rend/States.h"

namespace tovi::kov2::rend {

class IRenderView;

// The view's slots, in the order the frame draws them.
enum class ViewSlot : uint8_t {
    Fog,
    AIDebug,
    // The meshes take the view's sun before the object drawer queues them.
    ObjectLighting,
    ObjectDrawer,
    OpaqueMeshes,
    Decals,
    TerrainLand,
    Tracks,
    Shadows,
    // At the far plane behind the opaque world, before what is seen
    // through (water, translucent meshes, trees): it shades only the
    // pixels the world leaves open.
    Sky,
    Water,
    TranslucentMeshes,
    Trees,
    RestoreStates,
    Weather,
    TranslucentSorter,
    LensFlares,
    // The depth cleared for the first-person models, then the models.
    FirstPersonDepth,
    FirstPerson,
    Count
};

constexpr size_t c_viewSlotCount = size_t(ViewSlot::Count);

// What the passes of one view read, filled once per view by the application.
struct ViewPassFrame {
    IRenderView* view = nullptr;
    // The game tick's length and the frame's clock, in seconds.
    float tickLength = 1.0f / 30.0f;
    double now = 0.0;
    // The sun light's direction (away from the sun), normalised.
    Vec3 sunDirection{0.0f, -0.70710677f, -0.70710677f};
    // Lit passes: the ambient colour (0x00rrggbb) and the sun as light 0.
    uint32_t ambientColor = 0x00ffffff;
    LightDesc sunLight;
    bool drawSky = true;
    bool drawObjects = true;
    bool drawOpaqueObjects = true;
    bool drawTransparentObjects = true;
    bool drawTrees = true;
    bool drawTerrain = true;
    bool drawTranslucent = true;
    bool shadowsOn = false;
    bool showAIStats = false;
    // The game is paused: the first-person view keeps the world's depth.
    bool paused = false;
};

// Ambient colour, the sun as light 0, lighting, light 0 and specular on;
// nothing before the states are bound to a device.
void applySunLighting(const ViewPassFrame& frame);

class IViewPass {
public:
    virtual ~IViewPass() = default;
    virtual void draw(const ViewPassFrame& frame) = 0;
    // The device goes (lost or shut down): whatever the pass made on it goes too.
    virtual void releaseDeviceObjects() {}
};

class ViewPassRegistry {
public:
    static constexpr ViewSlot c_firstObjectSlot = ViewSlot::ObjectLighting;
    static constexpr ViewSlot c_lastObjectSlot = ViewSlot::Trees;

    // A pass may be added to several slots; within a slot passes draw in the
    // order they came.
    void add(ViewSlot slot, IViewPass& pass);
    // Takes the pass out of every slot; a pass not there is ignored.
    void remove(IViewPass& pass);
    // Every slot in order, each in its profiler section if it has one.
    void draw(const ViewPassFrame& frame);
    void releaseDeviceObjects();
    // The slot of each registered pass, in drawing order.
    std::vector<ViewSlot> slots() const;
    size_t size() const { return slots().size(); }

    // The slot's profiler section and the switch that opens it (null: always);
    // null name for none.
    struct Section {
        const char* name;
        bool ViewPassFrame::*when;
    };
    static Section sectionOf(ViewSlot slot);

private:
    struct Entry {
        ViewSlot slot;
        IViewPass* pass; // null once removed while drawing
    };
    void insert(const Entry& entry);
    void drawSlots(const ViewPassFrame& frame, ViewSlot first, ViewSlot last);
    // Object slots: only while objects are drawn, in a sun-lit state frame.
    void drawObjectSlots(const ViewPassFrame& frame, ViewSlot first, ViewSlot last);
    void compact();

    std::vector<Entry> m_entries;
    // What came or went while the passes were drawing waits for the draw's end.
    std::vector<Entry> m_added;
    int m_drawing = 0;
};

// The process's registry; never destroyed, so a pass may leave it at any time.
ViewPassRegistry& viewPasses();

// A pass in a registry while the registration lives: a pass the subsystem
// keeps, or a function it hands over.
class ViewPassRegistration {
public:
    using DrawFunction = std::function<void(const ViewPassFrame&)>;

    ViewPassRegistration() = default;
    ViewPassRegistration(ViewSlot slot, IViewPass& pass, ViewPassRegistry& registry = viewPasses());
    ViewPassRegistration(ViewSlot slot, DrawFunction draw, ViewPassRegistry& registry = viewPasses());
    ~ViewPassRegistration() { reset(); }
    ViewPassRegistration(ViewPassRegistration&& other) noexcept;
    ViewPassRegistration& operator=(ViewPassRegistration&& other) noexcept;
    ViewPassRegistration(const ViewPassRegistration&) = delete;
    ViewPassRegistration& operator=(const ViewPassRegistration&) = delete;

    // Takes the pass out now.
    void reset();
    bool registered() const { return m_pass != nullptr; }

private:
    ViewPassRegistry* m_registry = nullptr;
    IViewPass* m_pass = nullptr;
    std::unique_ptr<IViewPass> m_owned;
};

} // namespace tovi::kov2::rend
