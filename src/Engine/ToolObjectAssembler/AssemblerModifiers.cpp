/*
 * Turns keys, clicks and drags into snap moves and whole-degree turns of selected parts, and
 * repeats each change as typed console lines. Moving and turning share one path: editableParent
 * makes the parent's template active, childIndexOf finds the part's place, and writeToParent
 * writes the lines. The order matters because the "ObjectTemplate" line names no template and acts
 * on the active one. The lines carry values rounded to thousandths, while the part in the world
 * keeps the unrounded ones.
 */
#include "Engine/ToolObjectAssembler/AssemblerModifiers.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/ConsoleTypes.h"
#include "Engine/FxVisual/IFont.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/ToolObject/ObjectTemplateAdm.h"
#include "Engine/ToolObjectAssembler/AssemblerRoutines.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2 {

using world::IObject;

namespace {

// How far a Move drag counts per unit of cursor motion (only its sign
// matters: a step is one snap).
constexpr float c_moveDragUnits = 10.0f;
constexpr float c_coordsX = 300.0f;
constexpr float c_coordsY = 404.0f;
// Twenty units below the coords line, at the same x.
constexpr float c_snapY = 424.0f;

// The parent's template becomes the active one, then the line about the
// part's entry in it is written and the template recorded as modified.
void writeToParent(IObject* parent, const std::string& command, const Vec3& value, int index)
{
    // Not checked for null: callers pass only a parent that editableParent returned, and that one
    // has a template.
    world::IObjectTemplate* parentTemplate = parent->getTemplate();
    executeTypedLine("ObjectTemplate." + command + " " + thousandthsText(value) + " " + std::to_string(index));
    executeTypedLine("objectAssembler.addModifiedTemplate " + parentTemplate->getName());
}

// The parent and its template, when the part has both.
IObject* editableParent(IObject* part)
{
    IObject* parent = part->getParent();
    if (parent == nullptr || parent->getTemplate() == nullptr)
        return nullptr;
    // Changes the active template as a side effect, which writeToParent relies on. When null is
    // returned, the active template is left as it was.
    objectTemplateAdm().setActiveTemplate(parent->getTemplate());
    return parent;
}

class TestModifier final : public EditModifier {
public:
    std::string getName() const override { return "Test"; }
    uint32_t getHotkey() const override { return '4'; }
    void mouseMove(float x, float y, int, Selection&, rend::IRenderView*) override
    {
        m_cursorX = x;
        m_cursorY = y;
    }
    // Computes the cursor's point and changes nothing.
    void leftButton(bool, int, const EditorSettings&, Selection&, rend::IRenderView* view) override
    {
        if (view != nullptr)
            cursorRay(*view, m_cursorX, m_cursorY);
    }

private:
    float m_cursorX = 0.0f, m_cursorY = 0.0f;
};

} // namespace

// Works on the magnitude in double and puts the sign back at the end. 0.0014 gives 1.4 + 0.5 =
// 1.9, cut to 1, so 0.001; -0.0004 gives 0.9, cut to 0, and comes out as plain 0.
float toThousandths(float value)
{
    // The written value must be the part's own: the halves go away from
    // zero on both sides (truncating v * 1000 + 0.5 would put -0.9 at -0.899).
    const double magnitude = std::trunc(std::fabs(double(value)) * 1000.0 + 0.5) / 1000.0;
    // No "-0" on a line.
    return float(value < 0.0f && magnitude > 0.0 ? -magnitude : magnitude);
}

std::string thousandthsText(const Vec3& value)
{
    // Each component is rounded on its own: (1.0996, -0.5, 1.5) becomes the values 1.1, -0.5 and
    // 1.5.
    std::string text;
    ConsoleType<Vec3>::format(text, Vec3(toThousandths(value.x), toThousandths(value.y), toThousandths(value.z)));
    return text;
}

float wholeDegrees(float degrees) { return std::trunc(std::floor(degrees) + 0.5f); }

int childIndexOf(IObject* parent, IObject* part)
{
    int index = 0;
    for (IObject* child = parent->getFirstChild(); child != nullptr && child != part; child = child->getNextSibling())
        ++index;
    return index;
}

// ---- Move ----

void AssemblerMoveModifier::init()
{
    MoveModifier::init();
    // Comes after the base init, so each init starts from the first snap again, whatever '+' and
    // '-' had chosen before.
    m_snapIndex = c_assemblerFirstSnap;
}

void AssemblerMoveModifier::key(uint32_t code, Selection& selection, rend::IRenderView*)
{
    // With nothing selected even the snap keys do nothing.
    if (selection.empty())
        return;
    // The axis keys are tested first, so a code that axisKeyOf claims never reaches the branches
    // below. Choosing an axis also sets m_axisMoving, without which 'l', 'o' and the right-button
    // drag make no step.
    if (const int axis = axisKeyOf(code); axis >= 0) {
        m_axis = unitAxis(axis);
        m_handle = axis;
        m_axisMoving = true;
    } else if (isLetterKey(code, 'c')) {
        // Only the shown handle changes. m_axis and m_axisMoving stay as they were, so 'l' and 'o'
        // go on stepping along the last axis.
        m_handle = 3;
    } else if (code == '+') {
        // The index is held between 0 and c_assemblerSnapCount - 1, so getSnap stays inside the
        // table; at either end the key has no further effect.
        m_snapIndex = std::min(m_snapIndex + 1, c_assemblerSnapCount - 1);
    } else if (code == '-') {
        m_snapIndex = std::max(m_snapIndex - 1, 0);
    } else if (code == 'l' && m_axisMoving) {
        step(selection, -1.0f);
    } else if (code == 'o' && m_axisMoving) {
        step(selection, 1.0f);
    }
}

void AssemblerMoveModifier::mouseMove(float x, float y, int, Selection& selection, rend::IRenderView*)
{
    // dragAmount is given no coordinates, so the new cursor has to be stored before it is asked.
    storeCursor(x, y);
    if (m_rightDown && m_axisMoving)
        step(selection, dragAmount() * m_sensitivity * c_moveDragUnits);
}

void AssemblerMoveModifier::leftButton(bool pressed, int, const EditorSettings&, Selection& selection,
                                       rend::IRenderView* view)
{
    // Recorded before the early returns, so a release is noticed even when the selection is empty
    // or there is no view.
    m_leftDown = pressed;
    if (!pressed || selection.empty() || view == nullptr)
        return;
    // A press disarms the axis until a handle is hit, so a click beside the gizmo stops further
    // steps. Only the first selected part is tested for a handle, though a step moves the whole
    // selection.
    m_axisMoving = m_freeMoving = false;
    const int handle = pickHandle(selection.front(), *view);
    if (handle < 0)
        return;
    // The centre only shows as picked: parts move along one axis at a time.
    m_handle = handle;
    if (handle < 3) {
        m_axis = unitAxis(handle);
        m_axisMoving = true;
    }
}

void AssemblerMoveModifier::step(Selection& selection, float amount)
{
    if (!std::isfinite(amount))
        return;
    const float snap = getSnap();
    // Only the sign of the amount counts. With a snap of 0.1, 'l' passes -1 and gives an offset of
    // +0.1, and a drag amount of 37 gives -0.1.
    const float offset = amount < 0.0f ? snap : amount > 0.0f ? -snap : 0.0f;
    for (IObject* part : selection) {
        // Asked again for each part, because selected parts can have different parents and the
        // line goes to the active template.
        IObject* parent = editableParent(part);
        // Ends the whole step: parts earlier in the selection keep their move, later ones are not
        // reached.
        if (parent == nullptr)
            return;
        const int index = childIndexOf(parent, part);
        const Vec3 position = part->getPosition() + m_axis * offset;
        part->setPosition(position);
        writeToParent(parent, "setPosition", position, index);
    }
}

void AssemblerMoveModifier::render(Selection& selection, fx::IFont* text, rend::IRenderView* view)
{
    if (selection.empty() || view == nullptr)
        return;
    IObject* first = selection.front();
    drawGizmo(first, *view);
    if (text == nullptr)
        return;
    text->draw(c_coordsX, c_coordsY, "coords: " + thousandthsText(first->getPosition()));
    std::string snap;
    formatConsoleFloat(snap, getSnap());
    text->draw(c_coordsX, c_snapY, "snap: " + snap);
}

// ---- Rotate ----

void AssemblerRotateModifier::turnSelection(Selection& selection, const Vec3& axis, float degrees)
{
    if (selection.empty() || !std::isfinite(degrees) || !isFinite(axis))
        return;
    IObject* part = selection.front();
    IObject* parent = editableParent(part);
    if (parent == nullptr)
        return;
    const int index = childIndexOf(parent, part);
    // The turn is made on a copy, so the line is written from the new rotation before the part
    // itself changes.
    Mat4 local = part->getMatrix();
    local.rotateAroundAxis(axis, wholeDegrees(degrees) * c_degToRad);
    // The line carries the part's whole resulting rotation, not the turn just made.
    writeToParent(parent, "setRotation", getRotationFromMatrix(local), index);
    part->setMatrix(local);
}

void AssemblerRotateModifier::render(Selection& selection, fx::IFont* text, rend::IRenderView* view)
{
    if (selection.empty() || view == nullptr)
        return;
    IObject* first = selection.front();
    drawGizmo(first, *view);
    // Shows the rotation, in the place where the Move mode shows the position.
    if (text != nullptr)
        text->draw(c_coordsX, c_coordsY, "coords: " + thousandthsText(getRotationFromMatrix(first->getMatrix())));
}

std::unique_ptr<EditModifier> makeAssemblerSelectModifier()
{
    // A click selects the part itself and leaves the active object alone;
    // the box takes only what has collision.
    SelectOptions options;
    options.pickRoot = false;
    options.makeActive = false;
    options.boxNoCollision = false;
    return makeSelectModifier(options);
}

std::unique_ptr<EditModifier> makeTestModifier() { return std::make_unique<TestModifier>(); }

} // namespace tovi::kov2
