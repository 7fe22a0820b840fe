/*
 * Keeps the passes that draw a view in a list sorted by slot and runs them in that order, each
 * slot under its own profiler section. Registrations put passes in and take them out; the registry
 * holds bare pointers, so a pass must be removed before it dies. A draw walks the list by index,
 * so changes made meanwhile are held back (additions queued, removals blanked) and settled by
 * compact when the outermost draw ends. Object slots run with the sun's lighting set, the others
 * without it.
 */
#include "Engine/Rend/ViewPass.h"

#include <algorithm>

#include "Engine/Core/Profiler.h"
#include "Engine/Rend/FrameScopes.h"

namespace tovi::kov2::rend {

namespace {

// The profiler's timer of each slot's section and of the object slots'.
unsigned s_slotTimers[c_viewSlotCount];
unsigned s_objectsTimer = Profiler::NoTimerId;
bool s_slotTimersSet = false;

// The array starts as zeros, so it is filled with NoTimerId before the first pointer into it is
// handed out.
unsigned* slotTimer(ViewSlot slot)
{
    if (!s_slotTimersSet) {
        std::fill(std::begin(s_slotTimers), std::end(s_slotTimers), Profiler::NoTimerId);
        s_slotTimersSet = true;
    }
    return &s_slotTimers[size_t(slot)];
}

// A pass that calls the function it was given.
class FunctionViewPass : public IViewPass {
public:
    explicit FunctionViewPass(ViewPassRegistration::DrawFunction draw) : m_draw(std::move(draw)) {}
    void draw(const ViewPassFrame& frame) override
    {
        // An empty function is allowed: its pass keeps its place in the slot and draws nothing.
        if (m_draw)
            m_draw(frame);
    }

private:
    ViewPassRegistration::DrawFunction m_draw;
};

} // namespace

// Records into whatever state frame is on top, so the caller opens a scope first, as
// drawObjectSlots does; otherwise the lighting would stay on for later drawing. Does nothing while
// frameStatesBound() is false.
void applySunLighting(const ViewPassFrame& frame)
{
    if (!frameStatesBound())
        return;
    States::setAmbient(frame.ambientColor);
    States::setLight(0, frame.sunLight);
    States::setLightingEnable(true);
    States::setLightEnable(0, true);
    States::setSpecularEnable(true);
}

// Gives a slot's profiler name and the frame flag that decides whether its section is timed; a
// null flag means always. The flag gates the timing only: the slot's passes are called either way
// and must check the frame themselves.
ViewPassRegistry::Section ViewPassRegistry::sectionOf(ViewSlot slot)
{
    switch (slot) {
    case ViewSlot::Sky:
        return {"Sky", &ViewPassFrame::drawSky};
    case ViewSlot::OpaqueMeshes:
        return {"StandardMeshOpaque", nullptr};
    case ViewSlot::TerrainLand:
        return {"Terrain", &ViewPassFrame::drawTerrain};
    case ViewSlot::Shadows:
        return {"Shadows", &ViewPassFrame::shadowsOn};
    case ViewSlot::Water:
        return {"Terrain_Water", &ViewPassFrame::drawTerrain};
    case ViewSlot::TranslucentMeshes:
        return {"StandardMeshTransparent", nullptr};
    case ViewSlot::Trees:
        return {"Trees", nullptr};
    case ViewSlot::Weather:
        return {"Weather", &ViewPassFrame::drawTranslucent};
    case ViewSlot::TranslucentSorter:
        return {"Translucent", &ViewPassFrame::drawTranslucent};
    case ViewSlot::LensFlares:
        return {"LensFlares", &ViewPassFrame::drawSky};
    case ViewSlot::FirstPerson:
        return {"StandardMeshFov", &ViewPassFrame::drawObjects};
    default:
        return {nullptr, nullptr};
    }
}

// Keeps m_entries sorted by slot, which the binary searches here and in drawSlots rely on.
void ViewPassRegistry::insert(const Entry& entry)
{
    // After the slot's last pass: a slot keeps its passes in the order they came.
    auto at = std::upper_bound(m_entries.begin(), m_entries.end(), entry.slot,
                               [](ViewSlot slot, const Entry& each) { return slot < each.slot; });
    m_entries.insert(at, entry);
}

void ViewPassRegistry::add(ViewSlot slot, IViewPass& pass)
{
    if (slot >= ViewSlot::Count)
        return;
    // Inserting now would shift the entries under the running index, and a pass could be drawn
    // twice. A queued pass is first drawn by the next outermost draw.
    if (m_drawing > 0)
        m_added.push_back({slot, &pass});
    else
        insert({slot, &pass});
}

void ViewPassRegistry::remove(IViewPass& pass)
{
    // Cleared in both cases, so that a pass added and removed within one draw never reaches the
    // list.
    std::erase_if(m_added, [&pass](const Entry& entry) { return entry.pass == &pass; });
    if (m_drawing > 0) {
        // The draw walks the list by index: the entry stays, empty, until it ends.
        for (Entry& entry : m_entries)
            if (entry.pass == &pass)
                entry.pass = nullptr;
        return;
    }
    std::erase_if(m_entries, [&pass](const Entry& entry) { return entry.pass == &pass; });
}

// Runs only with no draw in progress, since it moves entries. The queue is merged in the order of
// arrival, which keeps passes of one slot in the order they were added.
void ViewPassRegistry::compact()
{
    std::erase_if(m_entries, [](const Entry& entry) { return entry.pass == nullptr; });
    std::vector<Entry> added;
    added.swap(m_added);
    for (const Entry& entry : added)
        insert(entry);
}

void ViewPassRegistry::drawSlots(const ViewPassFrame& frame, ViewSlot first, ViewSlot last)
{
    size_t index = size_t(std::lower_bound(m_entries.begin(), m_entries.end(), first,
                                           [](const Entry& each, ViewSlot slot) { return each.slot < slot; }) -
                          m_entries.begin());
    // The index carries on from slot to slot, so the list is walked once. Each slot's section
    // opens even if the slot has no pass.
    for (size_t slot = size_t(first); slot <= size_t(last); ++slot) {
        const Section section = sectionOf(ViewSlot(slot));
        const bool open = section.name != nullptr && (section.when == nullptr || frame.*section.when);
        FrameSection timer(open ? section.name : nullptr, open ? slotTimer(ViewSlot(slot)) : nullptr);
        // The entry is read again for each pass, so one that an earlier pass removed during this
        // draw is skipped.
        for (; index < m_entries.size() && size_t(m_entries[index].slot) == slot; ++index)
            if (IViewPass* pass = m_entries[index].pass)
                pass->draw(frame);
    }
}

void ViewPassRegistry::drawObjectSlots(const ViewPassFrame& frame, ViewSlot first, ViewSlot last)
{
    if (!frame.drawObjects)
        return;
    // Opened before the lighting is set and alive until the function returns, so it spans both the
    // sun's states and the passes.
    FrameStateScope lit;
    applySunLighting(frame);
    drawSlots(frame, first, last);
}

void ViewPassRegistry::draw(const ViewPassFrame& frame)
{
    // A count rather than a flag: a pass may start a nested draw, and only the outermost one,
    // which brings it back to 0, may compact the list.
    ++m_drawing;
    drawSlots(frame, ViewSlot(0), ViewSlot(size_t(c_firstObjectSlot) - 1));
    {
        FrameSection objects(frame.drawObjects ? "Objects" : nullptr, frame.drawObjects ? &s_objectsTimer : nullptr);
        // The object slots are split around Sky, so that Sky draws outside the sun-lit scopes and
        // still runs when drawObjects is off. Its time counts towards "Objects" when that section
        // is open.
        drawObjectSlots(frame, c_firstObjectSlot, ViewSlot(size_t(ViewSlot::Sky) - 1));
        drawSlots(frame, ViewSlot::Sky, ViewSlot::Sky);
        drawObjectSlots(frame, ViewSlot(size_t(ViewSlot::Sky) + 1), c_lastObjectSlot);
    }
    drawSlots(frame, ViewSlot(size_t(c_lastObjectSlot) + 1), ViewSlot(c_viewSlotCount - 1));
    if (--m_drawing == 0)
        compact();
}

// Passes must not add or remove passes from this call: outside a draw that changes the list at
// once, under this loop's iterators.
void ViewPassRegistry::releaseDeviceObjects()
{
    for (const Entry& entry : m_entries)
        if (entry.pass != nullptr)
            entry.pass->releaseDeviceObjects();
}

// One element per live pass in drawing order, so a slot with two passes appears twice; passes
// still queued by a running draw are not listed.
std::vector<ViewSlot> ViewPassRegistry::slots() const
{
    std::vector<ViewSlot> out;
    for (const Entry& entry : m_entries)
        if (entry.pass != nullptr)
            out.push_back(entry.slot);
    return out;
}

// Created on first use, so registrations made during static initialisation find it, and never
// deleted, so those destroyed at exit can still remove their passes.
ViewPassRegistry& viewPasses()
{
    static ViewPassRegistry* const s_registry = new ViewPassRegistry();
    return *s_registry;
}

ViewPassRegistration::ViewPassRegistration(ViewSlot slot, IViewPass& pass, ViewPassRegistry& registry)
    : m_registry(&registry), m_pass(&pass)
{
    registry.add(slot, pass);
}

ViewPassRegistration::ViewPassRegistration(ViewSlot slot, DrawFunction draw, ViewPassRegistry& registry)
    : m_registry(&registry), m_owned(std::make_unique<FunctionViewPass>(std::move(draw)))
{
    // The registry keeps the address of the heap object, which stays the same when the
    // registration is moved.
    m_pass = m_owned.get();
    registry.add(slot, *m_pass);
}

ViewPassRegistration::ViewPassRegistration(ViewPassRegistration&& other) noexcept
    : m_registry(other.m_registry), m_pass(other.m_pass), m_owned(std::move(other.m_owned))
{
    // Cleared so that a reset of the moved-from object doesn't remove the pass that now belongs
    // here.
    other.m_registry = nullptr;
    other.m_pass = nullptr;
}

ViewPassRegistration& ViewPassRegistration::operator=(ViewPassRegistration&& other) noexcept
{
    if (this != &other) {
        // Takes the pass held so far out of its registry before the pointers are overwritten. On
        // self-assignment this would drop the very pass to keep, hence the test above.
        reset();
        m_registry = other.m_registry;
        m_pass = other.m_pass;
        m_owned = std::move(other.m_owned);
        other.m_registry = nullptr;
        other.m_pass = nullptr;
    }
    return *this;
}

// The pass leaves the registry before m_owned frees it, or the list would keep a dangling pointer.
// With the pointers nulled, a second call does nothing.
void ViewPassRegistration::reset()
{
    if (m_registry != nullptr && m_pass != nullptr)
        m_registry->remove(*m_pass);
    m_registry = nullptr;
    m_pass = nullptr;
    m_owned.reset();
}

} // namespace tovi::kov2::rend
