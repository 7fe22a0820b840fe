/*
 * Keeps what the editor tool needs from one frame to the next and draws its markers.
 * ObjectSelection stores references and turns them into the raw pointers that edit modes work on,
 * while ToolView keeps a view of its own that follows the last one drawn, with a camera object
 * standing in before that. The input helpers convert cursor positions and keys into pixels and
 * modifier flags. Markers set no render states beyond their matrices, so an EditorDrawFrame held
 * around them supplies the rest and restores the old ones when it ends.
 */
#include "Engine/ToolObjectEditor/EditorTool.h"

#include "Engine/Io/Input.h"
#include "Engine/Io/InputDevice.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/StageValues.h"
#include "Engine/Rend/States.h"
#include "Engine/ToolObjectEditor/EditorGizmos.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2 {

using namespace rend::stage;

// ---- ObjectSelection ----

Selection ObjectSelection::live()
{
    // Filters and compacts in one pass: dead and removed objects also leave the stored list, and
    // the order of the rest is kept, so the first live object becomes the pivot.
    Selection live;
    std::vector<world::ObjectRef> kept;
    for (const world::ObjectRef& ref : m_objects) {
        world::IObject* object = ref.get();
        if (object == nullptr || object->isRemoved())
            continue;
        live.push_back(object);
        kept.push_back(ref);
    }
    m_objects = std::move(kept);
    return live;
}

void ObjectSelection::assign(const Selection& selection)
{
    // The incoming list holds plain pointers, so clearing the references first does not disturb
    // it. Nulls are dropped, but duplicates and order are kept.
    m_objects.clear();
    for (world::IObject* object : selection)
        if (object != nullptr)
            m_objects.emplace_back(object);
}

// ---- ToolView ----

void ToolView::placeAt(world::IObject* camera)
{
    // Once a real view has been copied, the camera object no longer has a say; m_drawn is not
    // cleared here or in keepDrawn.
    if (m_drawn || camera == nullptr)
        return;
    if (!m_view && !m_view.createInstance(rend::c_classIdRenderView))
        return;
    // Where the camera object stands: before any drawn frame no camera has
    // computed a view of its own to repeat.
    m_view->setCameraMatrix(camera->getAbsoluteMatrix());
}

void ToolView::keepDrawn(rend::IRenderView& drawn)
{
    if (!m_view && !m_view.createInstance(rend::c_classIdRenderView))
        return;
    // When the view being drawn is this one, there is nothing to copy, and m_drawn stays as it
    // was.
    if (m_view.get() == &drawn)
        return;
    m_view->setProjectionType(drawn.getProjectionType());
    m_view->setFov(drawn.getFov());
    m_view->setNear(drawn.getNear());
    m_view->setFar(drawn.getFar());
    m_view->setAspect(drawn.getAspect());
    const int32_t* viewport = drawn.getViewport();
    m_view->setViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    m_view->setCameraMatrix(*drawn.getCameraMatrix());
    m_drawn = true;
}

rend::IRenderView* ToolView::forDrawing()
{
    // Callers get the renderer's current view, which may be null, and not the kept copy; the copy
    // is only refreshed on the way.
    rend::IRenderView* drawn = rend::renderView;
    if (drawn != nullptr)
        keepDrawn(*drawn);
    return drawn;
}

// ---- Lists, cursor and input ----

world::IObject* entryAt(const std::vector<ListEntry>& entries, uint32_t pixelX, uint32_t pixelY)
{
    const float x = float(pixelX), y = float(pixelY);
    world::IObject* found = nullptr;
    // There is no early exit, so the last matching entry wins where rectangles overlap. Edges
    // count as inside, and an entry whose object is gone does not hide an earlier one beneath it.
    for (const ListEntry& entry : entries)
        if (entry.x0 <= x && x <= entry.x1 && entry.y0 <= y && y <= entry.y1)
            if (world::IObject* object = entry.object.get())
                found = object;
    return found;
}

void cursorPixels(float x, float y, uint32_t& pixelX, uint32_t& pixelY)
{
    const rend::DisplayMode* display = rend::renderer != nullptr ? rend::renderer->getDisplayMode() : nullptr;
    const float width = display != nullptr ? float(display->width) : 0.0f;
    const float height = display != nullptr ? float(display->height) : 0.0f;
    // Maps -1..1 to pixels, with y flipped because pixel rows count downwards. On an 800 by 600
    // display, (0, 0) gives (400, 300) and (-1, 1) gives (0, 0); without a display mode both
    // results are 0.
    pixelX = uint32_t(width / 2.0f * (x + 1.0f));
    pixelY = uint32_t(height / 2.0f * (y - 1.0f) * -1.0f);
}

int keyboardFlags(io::IInputDevice& keyboard)
{
    const bool alt = keyboard.isKeyDown(io::IDKey_LeftAlt) || keyboard.isKeyDown(io::IDKey_RightAlt);
    const bool ctrl = keyboard.isKeyDown(io::IDKey_LeftCtrl) || keyboard.isKeyDown(io::IDKey_RightCtrl);
    const bool shift = keyboard.isKeyDown(io::IDKey_LeftShift) || keyboard.isKeyDown(io::IDKey_RightShift);
    // V with either Shift key gives 8 + 4 = 12. EMFHeld is never set here, as it depends on the
    // mouse button and not on a key.
    return (keyboard.isKeyDown(io::IDKey_V) ? EMFV : 0) | (alt ? EMFAlt : 0) | (ctrl ? EMFCtrl : 0) |
           (shift ? EMFShift : 0);
}

io::IAnalogInputDevice* toolMouse()
{
    io::IInputDevice* mouse = io::inputDevice(io::IDFMouse);
    return mouse != nullptr ? static_cast<io::IAnalogInputDevice*>(mouse->queryInterface(io::IAnalogInputDevice::c_iid))
                            : nullptr;
}

// ---- Drawing ----

EditorDrawFrame::EditorDrawFrame(rend::IRenderView& view) : m_framed(rend::States::getStackDepth() > 0)
{
    using rend::States;
    if (!m_framed)
        return;
    // The destructor pops exactly when this push happened, because both test the flag stored at
    // construction and not the current stack depth.
    States::pushStates();
    States::setCullMode(c_cullNone);
    States::setColorCombine(0, c_opDisable, c_argTexture, c_argDiffuse);
    States::setDepthBufferMode(0);
    States::setLightingEnable(false);
    States::setTexture(0, nullptr);
    States::setProjectionMatrix(*view.getProjectionMatrix());
    States::setViewMatrix(*view.getViewMatrix());
}

EditorDrawFrame::~EditorDrawFrame()
{
    if (m_framed)
        rend::States::popStates();
}

void drawBoxMarker(world::IObject* object, const GizmoBlock& marker)
{
    const Mat4& absolute = object->getAbsoluteMatrix();
    Mat4 matrix = absolute;
    auto* geometry = static_cast<geom::IGeometryInstance*>(
        object->getComponent(world::c_iidGeometry, geom::IGeometryInstance::c_iid));
    const BoundingBox* box = geometry != nullptr ? geometry->getBoundingBox() : nullptr;
    if (box != nullptr) {
        // The marker spans -1 to 1, so half the box's size stretches it to fit. A box from (0, 0,
        // 0) to (4, 2, 2) gives axes scaled by 2, 1 and 1 about the centre (2, 1, 1).
        const Vec3 half = (box->max - box->min) * 0.5f;
        matrix.setRow(0, absolute.getRow(0) * half.x);
        matrix.setRow(1, absolute.getRow(1) * half.y);
        matrix.setRow(2, absolute.getRow(2) * half.z);
        // The centre goes through the unscaled matrix; the rows of the new one already carry the
        // box's size and would scale it twice.
        matrix.setRow(3, absolute.transformPoint(box->getCenter()));
    } else {
        // Without a box the marker becomes a cube about the object's position, with the bounding
        // radius as its half side.
        const float radius = object->getBoundingRadius();
        for (int row = 0; row < 3; ++row)
            matrix.setRow(row, absolute.getRow(row) * radius);
        matrix.setRow(3, object->getAbsolutePosition());
    }
    drawGizmoBlock(marker, matrix);
}

void drawCrosshair(const GizmoBlock& crosshair, rend::IRenderView& view, float cursorX, float cursorY)
{
    Mat4 cursor;
    cursor.setIdentity();
    // The point is already in view space, which is why the draw goes through drawInViewSpace; the
    // camera's view matrix would transform it a second time.
    cursor.setRow(3, screenToViewPoint(view, cursorX, cursorY));
    drawInViewSpace(crosshair, cursor);
}

} // namespace tovi::kov2
