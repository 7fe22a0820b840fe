/*
 * Edit modes of the object editor: each mode is told of the editor's mouse
 * moves, button presses, key codes and frames, with the current selection
 * and the player's view, and acts on the selected objects:
 *
 *     std::unique_ptr<EditModifier> move = makeMoveModifier();
 *     move->init();
 *     move->key('x', selection, view);                  // the x handle
 *     move->rightButton(true, 0, settings, selection, view);
 *     move->mouseMove(0.1f, 0.0f, 0, selection, view);  // drags along x
 *
 * The selection holds the live objects of this call, first selected first
 * (the pivot and reference of the modes); a mode may change it. An operation
 * that needs the view (picking, gizmos, rays, screen points) does nothing
 * without one. Modes that keep an object past the call keep its ObjectRef.
 *
 * Modifier flags: 1 Alt, 2 Ctrl, 4 Shift, 8 V held, 16 the left button held
 * for 0.2 s. Nudge codes, from scripts only: 1013 +y, 1014 -y, 1015 +x,
 * 1016 -x, 1017 +z, 1018 -z, each a step of the mode's sensitivity.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/ToolObjectEditor/EditorRoutines.h"

namespace tovi::kov2 {

namespace fx {
class IFont;
}
namespace rend {
class IRenderView;
}

using Selection = std::vector<world::IObject*>;

enum EditModifierFlags : int {
    EMFAlt = 1,
    EMFCtrl = 2,
    EMFShift = 4,
    EMFV = 8,
    EMFHeld = 16,
};

// The first nudge code and how many there are.
constexpr uint32_t c_firstNudgeCode = 1013;
constexpr uint32_t c_nudgeCodes = 6;
// The world axis and sign of a nudge code; false for any other code.
bool nudgeDirection(uint32_t code, Vec3& direction);

class EditModifier {
public:
    virtual void init() {}
    virtual ~EditModifier() = default;
    // Clears the transient state; the mode's hotkey calls it.
    virtual void reset() {}
    // The mode's markers and texts; text may be null (nothing is written).
    virtual void render(Selection&, fx::IFont*, rend::IRenderView*) {}
    // Cursor space, unclamped.
    virtual void mouseMove(float, float, int, Selection&, rend::IRenderView*) {}
    virtual void leftButton(bool, int, const EditorSettings&, Selection&, rend::IRenderView*) {}
    virtual void rightButton(bool, int, const EditorSettings&, Selection&, rend::IRenderView*) {}
    virtual void key(uint32_t, Selection&, rend::IRenderView*) {}
    virtual void setSensitivity(float) {}
    // Shown after "Edit mode: ".
    virtual std::string getName() const = 0;
    virtual uint32_t getHotkey() const = 0;
};

// How a Select mode picks: the object editor's selects the root of what it
// hits and makes a lone selection the active object; the box takes objects
// with and without collision.
struct SelectOptions {
    bool pickRoot = true;
    bool makeActive = true;
    bool boxNoCollision = true;
};

// The eight modes, in the editor's order.
std::unique_ptr<EditModifier> makeSelectModifier(SelectOptions options = {});
std::unique_ptr<EditModifier> makeMoveModifier();
std::unique_ptr<EditModifier> makeRotateModifier();
std::unique_ptr<EditModifier> makeScaleModifier();
std::unique_ptr<EditModifier> makeLinkModifier();
std::unique_ptr<EditModifier> makeDeleteModifier();
std::unique_ptr<EditModifier> makeCreationModifier();
std::unique_ptr<EditModifier> makeReplaceModifier();

// Shared by the modes: the depth of the first selected object in the view
// times the gizmo factor, so that a gizmo keeps its size on the screen.
float gizmoScale(world::IObject* first, rend::IRenderView& view, float factor);
// The first selected object's absolute matrix with its axes scaled by d.
Mat4 gizmoMatrix(world::IObject* first, float d);
// The camera-facing frame: the camera's axes scaled by size, at position.
Mat4 cameraFacingMatrix(rend::IRenderView& view, float size, const Vec3& position);
// Draws in view space (view matrix identity) inside a frame of its own.
void drawInViewSpace(const struct GizmoBlock& block, const Mat4& world);
// Removes the object from the selection; true when it was there.
bool removeFromSelection(Selection& selection, world::IObject* object);

} // namespace tovi::kov2
