// The trace of one scene entry: its light samples block after block, in
// batches of as many samples as the visibility tiles hold for all lights;
// per batch one tile per sample and light, one read-back, the brightness
// of every sample, and a progress screen.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/FxVisual/IFont.h"
#include "Engine/Geom/ILightSampling.h"
#include "Engine/Geom/IStandardMeshRenderer.h"
#include "Engine/Io/System.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/RendWin32/IWindow.h"
#include "Engine/ToolRayTracer/LightShading.h"
#include "Engine/ToolRayTracer/RayTracer.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2 {

namespace {

const char* const c_rayTracerTraceSource = "Engine\\ToolRayTracer\\RayTracerTrace";
constexpr float c_pi = 3.14159265358979f;
constexpr float c_viewNear = 0.001f;
const Vec3 c_up(0.0f, 1.0f, 0.0f);

// A plain function, as it is registered by address; it therefore reaches the tracer through the
// singleton. It only raises the flag, and the batch loop decides when to stop.
int abortListener(void*, uint32_t message, uintptr_t, intptr_t)
{
    if (message == rend::WMChar && rayTracer != nullptr)
        rayTracer->requestAbort();
    return 0;
}

// Compares exactly, without a tolerance. A matrix that is off by a rounding error merely takes the
// transforming path, so the test can cost time but not change the result.
bool isIdentity(const Mat4& m)
{
    const Mat4& one = Mat4::identity();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.m[r][c] != one.m[r][c])
                return false;
    return true;
}

// The view from p towards dir. Looking straight up or down the usual up
// axis gives no right axis: the view turns about that axis instead.
Mat4 viewFrom(const Vec3& p, const Vec3& dir)
{
    Mat4 camera;
    // A cosine above 0.9999 means dir lies within about 0.8 degrees of the vertical, where its
    // cross product with c_up is too short to give a reliable right axis. The test needs dir to be
    // a unit vector.
    if (std::fabs(dot(dir, c_up)) > 0.9999f) {
        camera.setIdentity();
        camera.setRow(0, Vec3(0.0f, 0.0f, 1.0f));
        camera.setRow(1, Vec3(1.0f, 0.0f, 0.0f));
        camera.setRow(2, dir);
        camera.setRow(3, p);
        return camera;
    }
    camera.setLookAt(p, p + dir, c_up);
    return camera;
}

// Has to run before the tile's drawing state changes or the tile ends, so that meshes the standard
// mesh renderer still holds land in the tile they belong to. Without that renderer there is
// nothing to flush.
void flushMeshes()
{
    if (geom::standardMeshRenderer != nullptr)
        geom::standardMeshRenderer->drawAll();
}

unsigned wholeSeconds(double seconds)
{
    // Written as a negated comparison so that NaN ends here too; converting NaN, a negative or an
    // oversized double to unsigned would be undefined. 59.9 becomes 59.
    if (!(seconds > 0.0))
        return 0;
    return seconds >= double(UINT_MAX) ? UINT_MAX : unsigned(seconds);
}

} // namespace

// The state of one trace, made for a single run() followed by finish(). The counters start at zero
// here and are not reset, and the entry, lamps, sampling and viewport are only referred to, so
// they must outlive the object.
class RayTracer::Trace {
public:
    Trace(RayTracer& tracer, TraceEntry& entry, const std::vector<TraceEntry>& lamps, geom::ILightSampling& sampling,
          const int32_t* viewport)
        : m_tracer(tracer), m_entry(entry), m_lamps(lamps), m_sampling(sampling), m_viewport(viewport)
    {
    }

    // False when a batch failed.
    bool run();
    void finish();

private:
    bool prepareViews();
    bool batch(int32_t n);
    void visibility(size_t light, int32_t i, int32_t n);
    void drawOccluders(RayTracerLight& light, int32_t i);
    bool shade(int32_t n);
    void progress(int32_t n);

    RayTracer& m_tracer;
    TraceEntry& m_entry;
    const std::vector<TraceEntry>& m_lamps;
    geom::ILightSampling& m_sampling;
    const int32_t* m_viewport;
    std::vector<geom::LightSampleRecord> m_records;
    // One value per light and sample, indexed like the tiles: light * n + sample. It is filled
    // while the tiles are drawn and used when they have been read back.
    std::vector<float> m_cosines;
    // Points into the scene's entries, so the scene must not be regathered while a trace runs.
    std::vector<const TraceEntry*> m_occluders;
    // The sample the occluder list was found for, -1 for none.
    int32_t m_occludersOf = -1;
    bool m_anyShadows = false;
    bool m_identity = true;
    bool m_drewTile = false;
    Vec3 m_camera;
    int32_t m_block = 0;
    int32_t m_blockCount = 0;
    uint64_t m_total = 0;
    uint64_t m_left = 0;
    double m_start = 0.0;
    double m_batchStart = 0.0;
    // Summed over tiles: a sample that draws 3 occluders for each of two lights adds 6.
    // m_maxOccluders is the highest count of a single tile.
    uint64_t m_occludersDrawn = 0;
    uint32_t m_maxOccluders = 0;
};

// Gives each light, appended lamps included, a fresh view. Only what stays the same for the whole
// trace is set here; camera matrix and far plane follow per tile.
bool RayTracer::Trace::prepareViews()
{
    RayTracer& t = m_tracer;
    for (RayTracerLight& light : t.m_lights) {
        light.view.reset(classManager != nullptr ? static_cast<rend::IRenderView*>(classManager->createInstance(
                                                       rend::c_classIdRenderView, rend::IRenderView::c_iid, nullptr))
                                                 : nullptr);
        if (light.view.get() == nullptr) {
            DebugMessage(DTAssert, c_rayTracerTraceSource, __LINE__, "lightIt->view != 0") << "lightIt->view != 0";
            return false;
        }
        // The light's angle is in degrees, the view takes radians: the default 2 becomes about
        // 0.035. The aspect of 1 below fits the square tiles.
        light.view->setFov(light.fov * c_pi / 180.0f);
        light.view->setNear(c_viewNear);
        light.view->setAspect(1.0f);
    }
    return true;
}

bool RayTracer::Trace::run()
{
    RayTracer& t = m_tracer;
    // One light with either kind of shadow is enough to turn on the tile work for the batch;
    // without any, the scene, the views and the progress screen are all left out.
    m_anyShadows = std::any_of(t.m_lights.begin(), t.m_lights.end(),
                               [](const RayTracerLight& l) { return l.selfShadowing || l.objectShadows; });
    t.m_tiles.setBlockSize(t.m_blockSize);
    if (m_anyShadows) {
        if (!t.m_scene.hasTree())
            t.gatherObjects();
        // Runs for each shadowed trace, also when the scene was gathered by an earlier one,
        // because entries whose live flag is unset are passed over as occluders.
        t.m_scene.markLive();
        // A trace before init still gets its tiles.
        if (!t.m_tiles.hasTarget())
            t.m_tiles.create();
        t.drawContext();
        if (!prepareViews())
            return false;
    }
    // Asked for only when needed: a world without one makes it on the first ask.
    world::IObject* camera = (t.m_onlyNearest || t.m_shadowsNearCamera >= 0.0f) && world::objectManager != nullptr
                                 ? world::objectManager->getCamera()
                                 : nullptr;
    m_camera = camera != nullptr ? camera->getAbsolutePosition() : Vec3();
    m_blockCount = m_sampling.getBlockCount();
    if (t.m_onlyNearest) {
        // The camera is moved by the entry's position because the blocks are searched relative to
        // the object. An index at or past the block count leaves the total at 0 and the loop below
        // without a pass.
        m_block = findNearestBlock(m_camera - m_entry.position, m_sampling);
        m_total = m_block < m_blockCount ? uint64_t(std::max(m_sampling.getBlockInfo(m_block).sampleCount, 0)) : 0;
    } else {
        // Turns the setting, counted from 1, into an index: 3 starts at block 2. The lower bound
        // keeps 0 from wrapping round, the upper one keeps the cast to a signed number in range.
        m_block = int32_t(std::min<uint32_t>(std::max(t.m_startLightmap, 1u) - 1, uint32_t(INT32_MAX)));
        for (int32_t b = m_block; b < m_blockCount; ++b)
            m_total += uint64_t(std::max(m_sampling.getBlockInfo(b).sampleCount, 0));
    }
    m_left = m_total;
    m_identity = isIdentity(m_entry.matrix);
    m_start = io::getTime();
    // Every light has a tile per sample of the batch.
    const int32_t batchSize = t.m_tiles.getTileCount() / int32_t(t.m_lights.size());
    // The division needs at least one light, which traceEntry ensures. With 1024 tiles and 3
    // lights a batch would hold 341 samples and leave one tile over; with more lights than tiles
    // it holds none, and no sample is traced. The buffer is sized once, so its address stays the
    // same for all getSamples calls.
    m_records.assign(size_t(std::max(batchSize, 0)), geom::LightSampleRecord());
    for (; m_block < m_blockCount; ++m_block) {
        DebugMessage(DTDebug, c_rayTracerTraceSource, __LINE__)
            << "Started lightsampling of block " << m_block + 1 << "/" << m_blockCount;
        int64_t remaining = m_sampling.getBlockInfo(m_block).sampleCount;
        while (remaining > 0) {
            const int32_t n = batchSize > 0 ? m_sampling.getSamples(m_block, batchSize, m_records.data()) : 0;
            // An empty answer ends the block even if samples remain by its count; otherwise the
            // loop would never finish.
            if (n <= 0)
                break;
            // An abort is not a failure: true is returned and the results stored so far stay. The
            // flag is tested before the pump, so a key delivered by the pump takes effect after
            // the batch that follows it.
            if (t.m_abort)
                return true;
            if (t.m_pump)
                t.m_pump();
            m_batchStart = io::getTime();
            if (!batch(std::min(n, batchSize)))
                return false;
            remaining -= n;
        }
        // Catches an abort raised during the block's last batch, which the loop above no longer
        // tests.
        if (t.m_abort || t.m_onlyNearest)
            break;
    }
    return true;
}

// Takes n samples through a fixed order: draw the tiles of all lights, close the tile batch, read
// back and shade, then store. n times the number of lights must not exceed the tile count.
bool RayTracer::Trace::batch(int32_t n)
{
    RayTracer& t = m_tracer;
    if (m_anyShadows)
        t.m_tiles.beginBatch();
    for (int32_t i = 0; i < n; ++i)
        m_records[size_t(i)].tracerFlag = false;
    m_drewTile = false;
    m_cosines.assign(t.m_lights.size() * size_t(n), 0.0f);
    for (size_t l = 0; l < t.m_lights.size(); ++l) {
        // The next light looks in another direction, so an occluder list found for the previous
        // one must not be reused.
        m_occludersOf = -1;
        for (int32_t i = 0; i < n; ++i)
            visibility(l, i, n);
    }
    m_left -= std::min<uint64_t>(m_left, uint64_t(n));
    if (m_anyShadows)
        progress(n);
    // The flag marks samples that already have their final intensity. If that holds for the whole
    // batch, reading the tiles back would gain nothing.
    const bool allDone =
        std::all_of(m_records.begin(), m_records.begin() + n, [](const geom::LightSampleRecord& r) { return r.tracerFlag; });
    if (!allDone && !shade(n))
        return false;
    m_sampling.storeResults();
    return true;
}

// Works out the light's cosine for one sample and draws its tile. Returns early for samples out of
// camera range and for lights that need no tile.
void RayTracer::Trace::visibility(size_t l, int32_t i, int32_t n)
{
    RayTracer& t = m_tracer;
    RayTracerLight& light = t.m_lights[l];
    geom::LightSampleRecord& sample = m_records[size_t(i)];
    // Tiles lie light after light: with n = 100, sample 5 of light 2 has tile 205. shade()
    // computes the same index and must keep to it.
    const int32_t tile = int32_t(l) * n + i;
    // Lifts the point off its surface along the normal, so that the surface does not cover the
    // view. This happens before the transform, so a scaling matrix scales the offset too.
    Vec3 p = sample.position + sample.normal * t.m_sampleOffset;
    if (!m_identity)
        p = m_entry.matrix.transformPoint(p);
    if (t.m_shadowsNearCamera >= 0.0f &&
        distanceSquared(m_camera, p) > t.m_shadowsNearCamera * t.m_shadowsNearCamera) {
        // Compared as squares to save the root: with a limit of 50, a sample 60 away gives 3600 >
        // 2500 and gets the ambient light as its final value. The flag keeps shade() from
        // overwriting it.
        sample.intensity = t.m_ambientIntensity;
        sample.tracerFlag = true;
        return;
    }
    const Vec3 normal = m_identity ? sample.normal : m_entry.matrix.transformVector(sample.normal);
    float& cosine = m_cosines[size_t(tile)];
    cosine = std::clamp(dot(normal, light.direction), 0.0f, 1.0f);
    if (light.shadowIntensity == 0.0f || !m_anyShadows)
        return;
    m_drewTile = true;
    Vec3 dir = light.direction;
    if (light.isLamp) {
        const Vec3 d = light.position - p;
        const float distance = d.length();
        // A sample exactly at the lamp has no direction; straight up stands in and avoids a
        // division by zero.
        dir = distance > 0.0f ? d * (1.0f / distance) : c_up;
        cosine = std::clamp(dot(normal, dir), 0.0f, 1.0f) * lampFalloff(distance, light.radius);
    }
    // The camera and far plane must be set before the occluders are sought, since the search uses
    // this view's frustum.
    light.view->setCameraMatrix(viewFrom(p, dir));
    light.view->setFar(light.viewDistance);
    if (!t.m_tiles.beginTile(tile, *light.view))
        return;
    if (light.objectShadows)
        drawOccluders(light, i);
    if (light.selfShadowing && m_entry.geometry.get() != nullptr)
        m_entry.geometry->render(light.view.get(), t.m_context.get());
    // The occluders have to be drawn before drawLit switches the colour for the lamps.
    flushMeshes();
    if (light.isLamp) {
        // A lamp's own shape counts as lit, not as an occluder.
        t.m_tiles.drawLit();
        for (const TraceEntry& lamp : m_lamps)
            lamp.geometry->render(light.view.get(), t.m_context.get());
        flushMeshes();
    }
    t.m_tiles.endTile();
}

void RayTracer::Trace::drawOccluders(RayTracerLight& light, int32_t i)
{
    RayTracer& t = m_tracer;
    // Neighbouring samples see nearly the same: an odd one takes its even
    // neighbour's list.
    if (i % 2 == 0 || m_occludersOf != i - 1) {
        if (t.m_useQuadtree) {
            t.m_scene.query(*light.view->getFrustum(), m_occluders);
        } else {
            m_occluders.clear();
            for (const TraceEntry& entry : t.m_scene.entries())
                if (entry.live)
                    m_occluders.push_back(&entry);
        }
    }
    m_occludersOf = i;
    uint32_t drawn = 0;
    for (const TraceEntry* occluder : m_occluders) {
        // The traced object is left to the selfShadowing switch in visibility(). Entries with the
        // same nonzero LOD parent are passed over too; 0 means no parent, so two entries with 0 do
        // not match.
        if (occluder->geometry.get() == m_entry.geometry.get() ||
            (m_entry.lodParentId != 0 && occluder->lodParentId == m_entry.lodParentId))
            continue;
        occluder->geometry->render(light.view.get(), t.m_context.get());
        ++drawn;
    }
    m_occludersDrawn += drawn;
    m_maxOccluders = std::max(m_maxOccluders, drawn);
}

bool RayTracer::Trace::shade(int32_t n)
{
    RayTracer& t = m_tracer;
    // Reads back only if a tile was asked for. A failed lock ends the trace before this batch is
    // stored, while earlier batches keep their results.
    if (m_anyShadows && m_drewTile && t.m_tiles.read() == VisibilityTiles::RRLockFailed) {
        DebugMessage(DTError, c_rayTracerTraceSource, __LINE__)
            << "The visibility tiles could not be read: the trace stops, block " << m_block + 1 << " unfinished";
        return false;
    }
    const int32_t tilePixels = t.m_tiles.getTilePixels();
    for (int32_t i = 0; i < n; ++i) {
        geom::LightSampleRecord& sample = m_records[size_t(i)];
        if (sample.tracerFlag)
            continue;
        float value = t.m_ambientIntensity;
        for (size_t l = 0; l < t.m_lights.size(); ++l) {
            const RayTracerLight& light = t.m_lights[l];
            const int32_t tile = int32_t(l) * n + i;
            const int32_t lit = t.m_tiles.litPixels(tile);
            // The covered share of the tile: 192 lit pixels of 256 give a shadow of 0.25.
            const float shadow = 1.0f - float(lit) / float(tilePixels);
            if (shadow < 0.0f || shadow > 1.0f)
                DebugMessage(DTError, c_rayTracerTraceSource, __LINE__) << "Invalid shadow factor value: " << shadow
                                                                        << ", visresult: " << lit
                                                                        << ", blockSize: " << tilePixels;
            // Each light adds to the running value, which starts at the ambient light. Clamping
            // waits until the last light, so intermediate sums are not cut.
            value = addLight(value, t.m_ambientIntensity, {light.intensity, light.shadowIntensity, light.softness},
                             m_cosines[size_t(tile)], shadow);
        }
        sample.intensity = clampBrightness(value);
    }
    t.m_tiles.unlock();
    return true;
}

void RayTracer::Trace::progress(int32_t n)
{
    RayTracer& t = m_tracer;
    // Ends the tile drawing, so it must come before the early return and before shade() reads the
    // tiles.
    t.m_tiles.endBatch();
    rend::IRenderer* renderer = rend::renderer;
    if (renderer == nullptr)
        return;
    renderer->setRenderTarget(nullptr, nullptr);
    renderer->clear(rend::CFTarget | rend::CFDepth, 0, 1.0f, 0);
    renderer->beginFrame();
    renderer->setViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
    // Without a font (a process that loaded none) the screen stays empty.
    if (fx::IFont* font = t.m_font.get()) {
        const double now = io::getTime();
        const uint64_t done = m_total - m_left;
        const double elapsed = now - m_start, batchTime = now - m_batchStart;
        const double rate = elapsed > 0.0 ? double(done) / elapsed : 0.0;
        const double secondsLeft = rate > 0.0 ? double(m_left) / rate : 0.0;
        world::IObject* object = m_entry.object.get();
        char line[512];
        float y = 30.0f;
        // Draws the shared line buffer and moves down by step. The rows start at 30, 70 and 110;
        // without the block row the later ones move up by 40.
        auto draw = [&](float step) {
            font->draw(50.0f, y, line);
            y += step;
        };
        font->setColor(0xFFFFFFFFu);
        font->setScale(2.0f, 2.0f);
        std::snprintf(line, sizeof line, "%.2f%%", m_total > 0 ? double(done) / double(m_total) * 100.0 : 100.0);
        draw(40.0f);
        std::snprintf(line, sizeof line, "Current:%s    %u / %u objects",
                      world::templateNameOf(object).substr(0, 256).c_str(), t.m_progressIndex + 1,
                      t.m_progressTotal == 0 ? 1u : t.m_progressTotal);
        draw(40.0f);
        if (!t.m_onlyNearest) {
            std::snprintf(line, sizeof line, "%d / %d blocks", m_block + 1, m_blockCount);
            draw(40.0f);
        }
        std::snprintf(line, sizeof line, "%llu / %llu samples", (unsigned long long)done, (unsigned long long)m_total);
        draw(40.0f);
        // This rate covers the last batch only, whereas the time left is estimated from the
        // average since the start. The cap keeps the conversion to int in range when a batch takes
        // almost no time.
        std::snprintf(line, sizeof line, "%d samples/sec", batchTime > 0.0 ? int(std::min(n / batchTime, 1e9)) : 0);
        draw(40.0f);
        std::snprintf(line, sizeof line, "%s left", formatDuration(wholeSeconds(secondsLeft)).c_str());
        draw(40.0f);
        font->setColor(0xFF000000u);
        font->setScale(1.0f, 1.0f);
    }
    renderer->endFrame();
    renderer->present();
}

// Called after run() whether it succeeded or not, so the back buffer and the caller's viewport are
// restored after a failed batch too.
void RayTracer::Trace::finish()
{
    RayTracer& t = m_tracer;
    const double elapsed = io::getTime() - m_start;
    const uint64_t samples = m_total;
    DebugMessage(DTInfo, c_rayTracerTraceSource, __LINE__)
        << "Average objects per sample: " << (samples > 0 ? double(m_occludersDrawn) / double(samples) : 0.0);
    DebugMessage(DTInfo, c_rayTracerTraceSource, __LINE__) << "Max objects on sample: " << m_maxOccluders;
    DebugMessage(DTInfo, c_rayTracerTraceSource, __LINE__) << "Time: " << formatDuration(wholeSeconds(elapsed));
    DebugMessage(DTInfo, c_rayTracerTraceSource, __LINE__) << "Samples rendered: " << samples;
    DebugMessage(DTInfo, c_rayTracerTraceSource, __LINE__)
        << "Samples/second: " << (elapsed > 0.0 ? int64_t(double(samples) / elapsed) : 0);
    DebugMessage(DTInfo, c_rayTracerTraceSource, __LINE__) << "Total number shadow pixels: " << 0;
    t.m_stats = {samples, m_occludersDrawn, m_maxOccluders, elapsed};
    if (rend::IRenderer* renderer = rend::renderer) {
        renderer->setRenderTarget(nullptr, nullptr);
        renderer->setViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
        renderer->clear(rend::CFTarget | rend::CFDepth, 0, 1.0f, 0);
        renderer->present();
    }
}

bool RayTracer::traceEntry(TraceEntry& entry)
{
    // Clears a request left from an earlier trace, which would otherwise stop this one before its
    // first batch.
    m_abort = false;
    world::IObject* object = entry.object.get();
    const std::string name = object != nullptr ? object->getName() : std::string();
    DebugMessage(DTDebug, c_rayTracerTraceSource, __LINE__) << "Started to trace object \"" << name << "\"";
    geom::ILightSamplingSource* source = lightSamplingOf(entry);
    if (source == nullptr) {
        DebugMessage(DTWarning, c_rayTracerTraceSource, __LINE__) << "The object doesn't support lightsampling";
        return false;
    }
    if (!source->hasLightSampling()) {
        DebugMessage(DTWarning, c_rayTracerTraceSource, __LINE__) << "The object can't be lightsampled";
        return false;
    }
    // Lamps are appended behind the tracer's own lights and cut off again at this count: with 1
    // own light and 3 lamps, 4 light the trace and the last 3 are erased. Lamps alone are enough
    // to trace with.
    const size_t ownLights = m_lights.size();
    std::vector<TraceEntry> lamps;
    collectLamps(object, lamps);
    // Nothing to divide the tiles among: nothing is traced, and no light map
    // is written.
    if (m_lights.empty()) {
        DebugMessage(DTWarning, c_rayTracerTraceSource, __LINE__)
            << "No light to trace \"" << name << "\" with: RayTracer.light.create makes one";
        return false;
    }
    geom::ILightSampling* sampling = source->createLightSampling();
    if (sampling == nullptr) {
        DebugMessage(DTWarning, c_rayTracerTraceSource, __LINE__) << "Error creating lightsampling!";
        m_lights.erase(m_lights.begin() + ptrdiff_t(ownLights), m_lights.end());
        return false;
    }
    if (m_window != nullptr)
        m_window->addListener(&abortListener);
    // Saved before the tiles change the viewport; the progress screen and finish() both set it
    // back from here.
    int32_t viewport[4] = {0, 0, 0, 0};
    if (rend::renderer != nullptr)
        rend::renderer->getViewport(&viewport[0], &viewport[1], &viewport[2], &viewport[3]);
    Trace trace(*this, entry, lamps, *sampling, viewport);
    const bool traced = trace.run();
    trace.finish();
    m_lights.erase(m_lights.begin() + ptrdiff_t(ownLights), m_lights.end());
    if (m_window != nullptr)
        m_window->removeListener(&abortListener);
    // Released into a variable first, because "traced && release" would skip the release after a
    // failed trace. The result is true only if both went well.
    const bool finished = source->releaseLightSampling(sampling);
    return traced && finished;
}

} // namespace tovi::kov2
