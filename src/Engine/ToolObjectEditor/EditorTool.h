/*
 * What the tools with edit modes (the object editor, the object assembler)
 * share besides their modes: the selection held by id, the view they work
 * through, the lines of a clickable list, the screen cursor in pixels, the
 * frame's modifier keys and typed characters, and the way they draw their
 * markers and crosshair:
 *
 *     ObjectSelection m_selection;                 // survives deleted objects
 *     Selection live = m_selection.live();         // this call's objects
 *     ToolView m_view;                             // the last drawn view
 *     m_view.placeAt(camera);                      // before any frame
 *     EditorDrawFrame frame(*view);                // the editors' states, popped at the end
 *     drawBoxMarker(object, marker);
 *
 * Nothing here keeps a raw object pointer past the call that hands it out.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Tool/ITool.h"
#include "Engine/ToolObjectEditor/EditModifier.h"
#include "Engine/World/ObjectRef.h"

namespace tovi::kov2 {

namespace io {
class IInputDevice;
class IAnalogInputDevice;
} // namespace io

struct GizmoBlock;

// Selected objects by id, in selection order; an object freed by any means
// drops out at the next live().
class ObjectSelection {
public:
    // The live objects; the dead ones are dropped for good.
    Selection live();
    void assign(const Selection& selection);
    void clear() { m_objects.clear(); }

private:
    std::vector<world::ObjectRef> m_objects;
};

// The view a tool acts through: the one it was last drawn with, or, before
// any frame (a client without a renderer), one placed at the camera object
// it is handed. Null before either.
class ToolView {
public:
    rend::IRenderView* get() const { return m_view.get(); }
    // Nothing once a frame has been drawn: the drawn view is the better one.
    void placeAt(world::IObject* camera);
    void keepDrawn(rend::IRenderView& drawn);
    // An input sample's view: placed at the camera when no frame was drawn yet.
    rend::IRenderView* forInput(world::IObject* camera)
    {
        placeAt(camera);
        return get();
    }
    // The view the frame is drawn with (kept for the input), null when none.
    rend::IRenderView* forDrawing();

private:
    InterfacePtr<rend::IRenderView> m_view;
    bool m_drawn = false;
};

// One line of a tool's list: its rectangle in pixels and its object.
struct ListEntry {
    float x0, y0, x1, y1;
    world::ObjectRef object;
};
// The object of the last entry holding the pixel; null when none does.
world::IObject* entryAt(const std::vector<ListEntry>& entries, uint32_t pixelX, uint32_t pixelY);

// The cursor in [-1, 1] as pixels from the top-left corner of the renderer's
// screen (0 without a renderer).
void cursorPixels(float x, float y, uint32_t& pixelX, uint32_t& pixelY);

// The modifier flags the keyboard holds: V, Alt, Ctrl, Shift (EditModifier.h).
int keyboardFlags(io::IInputDevice& keyboard);
// The input device manager's mouse with its axes, null without one.
io::IAnalogInputDevice* toolMouse();

// Hands each character typed since the last call to the handler.
template <class Handler>
void forEachTypedChar(Handler handler)
{
    if (char (*read)() = toolHooks().readTypedChar)
        for (char c = read(); c != 0; c = read())
            handler(c);
}

// While it lives, the render states are those the editors draw in: no
// culling, no texture, the diffuse colour, no depth test, no lighting, the
// view's projection and view matrices. Nothing outside a frame of the
// renderer's state stack.
class EditorDrawFrame {
public:
    explicit EditorDrawFrame(rend::IRenderView& view);
    ~EditorDrawFrame();
    EditorDrawFrame(const EditorDrawFrame&) = delete;
    EditorDrawFrame& operator=(const EditorDrawFrame&) = delete;

private:
    bool m_framed;
};

// The box-corner marker round the object: its geometry's bounding box, else
// its bounding sphere.
void drawBoxMarker(world::IObject* object, const GizmoBlock& marker);
// The crosshair at the cursor's view-space point.
void drawCrosshair(const GizmoBlock& crosshair, rend::IRenderView& view, float cursorX, float cursorY);

} // namespace tovi::kov2
