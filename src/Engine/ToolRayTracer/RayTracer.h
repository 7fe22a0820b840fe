/*
 * The light-map ray tracer: bakes the lighting of light-mapped geometry
 * (patch terrain, light-mapped standard meshes) on the renderer. For every
 * light sample of a traced object and every light it draws one small tile
 * of the scene as seen from the sample towards the light, occluders black
 * over white, reads the tiles back and takes the occluded fraction; the
 * lights' shares go back to the geometry's light sampling, which writes the
 * light maps when the trace finishes.
 *
 * One tracer per process, the singleton rayTracer, driven by the console
 * object "RayTracer" and by the light-map tool of the command line:
 *
 *     rayTracer->init();                             // tiles; no lights, no scene
 *     rayTracer->createLight();                      // the defaults below
 *     rayTracer->getLastLight()->direction = ...;    // or RayTracer.light.direction
 *     rayTracer->traceObject("track");               // or traceAllObjects()
 *
 * Lights are directional unless they are lamps: objects whose template name
 * begins with "lamp:" (LampName.h) found beside or below the traced object
 * light it for that trace. The scene of possible occluders is gathered by
 * the first trace that needs shadows and kept until init. A key pressed in
 * the game window during a trace stops it before its next batch; a
 * progress screen is drawn between batches with the font the render
 * set-up hands over.
 *
 * The process without a renderer traces with CpuRayTracer instead.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/FxVisual/IFont.h"
#include "Engine/Math/Vector.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/ToolRayTracer/TraceScene.h"
#include "Engine/ToolRayTracer/VisibilityTiles.h"

namespace tovi::kov2::geom {
class ILightSampling;
class ILightSamplingSource;
} // namespace tovi::kov2::geom
namespace tovi::kov2::rend {
class IWindow;
}
namespace tovi::kov2::world {
class IObject;
}

namespace tovi::kov2 {

struct RayTracerLight {
    // Lamps only: where it stands and how far it reaches.
    Vec3 position{1360.0f, 118.0f, 700.0f};
    float radius = 10.0f;
    bool isLamp = false;
    // Unit vector from the surface towards the light.
    Vec3 direction{0.0f, 0.0f, 1.0f};
    // 0 makes the light a pure shadow caster.
    float intensity = 1.0f;
    // How strongly occlusion darkens; 0 draws no tiles for the light.
    float shadowIntensity = 1.0f;
    // Opening angle (degrees) and far plane of the visibility view.
    float fov = 2.0f;
    float viewDistance = 75.0f;
    // The traced object occludes itself; other objects occlude.
    bool selfShadowing = true;
    bool objectShadows = true;
    float softness = 0.0f;
    // Made for each shadowed trace.
    RefPtr<rend::IRenderView> view;
};

class RayTracer final : public RefCounted<IBase> {
public:
    static constexpr uint32_t c_classId = c_classIdRayTracer;
    static constexpr const char* c_classIdentifier = "tovi.kov2.tool.RayTracer";
    // Objects farther from the origin are left out; bounding radii are cut here.
    static constexpr float c_maxDistance = 10000.0f;
    static constexpr float c_maxRadius = 20000.0f;

    using MessagePump = std::function<void()>;

    // What the last trace did, for its log lines and the benchmark.
    struct TraceStats {
        uint64_t samples = 0;
        uint64_t occludersDrawn = 0;
        uint32_t maxOccluders = 0;
        double seconds = 0.0;
    };

    RayTracer();

    // Every traceable object of the object manager, in id order, but those
    // named in the ignore sets; stops after the object a key press aborts.
    bool traceAllObjects();
    // The named object (the active one); false when it does not exist,
    // makes no scene entry or its trace fails.
    bool traceObject(const std::string& name);
    bool traceActiveObject();
    bool traceObject(world::IObject* object);

    // Makes the tiles' textures when missing, empties the lights and drops
    // the scene.
    void init();
    // Appends a light with the defaults of RayTracerLight.
    void createLight();
    std::vector<RayTracerLight>& getLights() { return m_lights; }
    // The light the light.* commands address; null while there is none.
    RayTracerLight* getLastLight() { return m_lights.empty() ? nullptr : &m_lights.back(); }

    // The names traceAllObjects skips. Removing answers whether the name was there.
    void addIgnoreObject(const std::string& name) { m_ignoreObjects.insert(name); }
    bool removeIgnoreObject(const std::string& name) { return m_ignoreObjects.erase(name) != 0; }
    void addIgnoreObjectTemplate(const std::string& name) { m_ignoreTemplates.insert(name); }
    bool removeIgnoreObjectTemplate(const std::string& name) { return m_ignoreTemplates.erase(name) != 0; }

    // Settings. A setter refuses a value outside its range (false, with a
    // Warning and a console error) and keeps the old one.
    float getAmbientIntensity() const { return m_ambientIntensity; }
    bool setAmbientIntensity(float value);
    // Below 0: off; else samples farther from the camera get the ambient light.
    float getShadowsNearCamera() const { return m_shadowsNearCamera; }
    bool setShadowsNearCamera(float value);
    bool getOnlyNearest() const { return m_onlyNearest; }
    void setOnlyNearest(bool value) { m_onlyNearest = value; }
    // The first block traced, from 1.
    uint32_t getStartLightmap() const { return m_startLightmap; }
    bool setStartLightmap(uint32_t value);
    // The tile side in pixels, 1 to 512.
    uint32_t getBlockSize() const { return m_blockSize; }
    bool setBlockSize(uint32_t value);
    float getSampleOffset() const { return m_sampleOffset; }
    bool setSampleOffset(float value);

    // The last light's settings, checked as the settings above.
    static bool setLightDirection(RayTracerLight& light, const Vec3& direction);
    static bool setLightIntensity(RayTracerLight& light, float value);
    static bool setLightShadowIntensity(RayTracerLight& light, float value);
    static bool setLightFov(RayTracerLight& light, float degrees);
    static bool setLightViewDistance(RayTracerLight& light, float value);
    static bool setLightSoftness(RayTracerLight& light, float value);

    // The progress screen's font; a reference is kept.
    void setFont(fx::IFont* font);
    fx::IFont* getFont() const { return m_font.get(); }
    // The game window, whose character messages abort a trace, and the
    // game's message pump, run once a batch.
    void setWindow(rend::IWindow* window, MessagePump pump);
    // Stops the trace in progress before its next batch.
    void requestAbort() { m_abort = true; }
    // Lets go of everything made on the renderer, before it shuts down.
    void releaseDeviceObjects();

    // The scene. makeEntry: the record of an active, static object with a
    // geometry, near enough to the origin; false for any other.
    bool makeEntry(world::IObject* object, TraceEntry& entry) const;
    void gatherObjects();
    TraceScene& getScene() { return m_scene; }
    // The lamps beside and below the object: appends a lamp light each
    // (the caller trims them) and their records.
    void collectLamps(world::IObject* first, std::vector<TraceEntry>& lamps);
    // Off: every gathered object is drawn for every sample (the benchmark's
    // comparison).
    void setUseQuadtree(bool use) { m_useQuadtree = use; }

    // Traces one record: its samples, block after block, batch after batch.
    bool traceEntry(TraceEntry& entry);
    // The first block whose box (its height unbounded) holds the point.
    static int32_t findNearestBlock(const Vec3& point, geom::ILightSampling& sampling);
    const TraceStats& getLastStats() const { return m_stats; }

private:
    ~RayTracer() override;

    class Trace;
    friend class Trace;

    bool traceChecked(world::IObject* object);
    bool isTraceable(world::IObject* object) const;
    void gatherObject(world::IObject* object);
    geom::ILightSamplingSource* lightSamplingOf(const TraceEntry& entry) const;
    geom::IDrawContext* drawContext();

    float m_ambientIntensity = 0.0f;
    float m_shadowsNearCamera = -1.0f;
    bool m_onlyNearest = false;
    uint32_t m_startLightmap = 1;
    uint32_t m_blockSize = 16;
    float m_sampleOffset = 0.05f;
    std::vector<RayTracerLight> m_lights;
    std::set<std::string> m_ignoreObjects;
    std::set<std::string> m_ignoreTemplates;
    TraceScene m_scene;
    VisibilityTiles m_tiles;
    RefPtr<geom::IDrawContext> m_context;
    RefPtr<fx::IFont> m_font;
    rend::IWindow* m_window = nullptr;
    MessagePump m_pump;
    bool m_abort = false;
    bool m_useQuadtree = true;
    // The objects of the traceAllObjects in progress (a single trace shows 1).
    uint32_t m_progressIndex = 0;
    uint32_t m_progressTotal = 0;
    TraceStats m_stats;
};

// The singleton "RayTracer"; null until engine start made it.
extern RayTracer* rayTracer;

} // namespace tovi::kov2
