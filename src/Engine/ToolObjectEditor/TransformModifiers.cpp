// The Move, Rotate and Scale modes. Each picks a handle of its gizmo with a
// left click (or an axis key), then turns mouse moves with the right button
// held into moves, turns or scale steps of the whole selection; the nudge
// codes step it at once along a world axis.
#include <algorithm>
#include <cmath>

#include "Engine/FxVisual/IFont.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/ToolObjectEditor/EditModifier.h"
#include "Engine/ToolObjectEditor/EditorGizmos.h"
#include "Engine/ToolObjectEditor/ObjectEditing.h"
#include "Engine/ToolObjectEditor/TransformModifiers.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2 {

using world::IObject;

namespace {

constexpr float c_gizmoFactor = 0.3f;
// How far a drag moves, turns and scales per unit of cursor motion.
constexpr float c_moveDragUnits = 40.0f;
constexpr float c_rotateDragDegrees = 360.0f;
constexpr float c_scaleDragUnits = 10.0f;
// A picked ring lies within this many tolerance units of the cursor ray.
constexpr float c_ringToleranceUnit = 0.1f;
// This makes 0.5 world units; it doesn't grow or shrink with the gizmo.
constexpr float c_ringTolerance = 5.0f * c_ringToleranceUnit;
// A scale step never makes a factor, nor a scale, smaller than this.
constexpr float c_smallestScale = 0.05f;
// The sticky move's reach and the height a dropped object is looked for from.
constexpr float c_stickReach = 500.0f;
constexpr float c_dropHeight = 1000.0f;

// The camera's forward axis: the third column of the view matrix.
Vec3 cameraForward(rend::IRenderView& view)
{
    // A point's depth in the view is x * m[0][2] + y * m[1][2] + z * m[2][2] plus a constant, so
    // these three numbers form the world direction in which depth grows fastest.
    const Mat4& m = *view.getViewMatrix();
    return Vec3(m.m[0][2], m.m[1][2], m.m[2][2]);
}

// The cursor ray in the frame of the first selected object.
void localRay(IObject* first, const CursorRay& ray, Vec3& origin, Vec3& direction)
{
    // The inverse holds only for a matrix whose rows are unit length and at right angles, so the
    // object's scale must not sit in its matrix; scale steps go through geometryScaleOf instead.
    // Lengths along the ray stay in world units.
    Mat4 inverse;
    inverse.setInverseOrthonormal(first->getAbsoluteMatrix());
    origin = inverse.transformPoint(ray.start);
    direction = inverse.transformVector(ray.direction());
}

// The arrow head of the axis at scale d: its cone's apex at d, its radius
// 0.5 (d - u) at the axial coordinate u; a crossing counts between 0.8 d and d.
bool hitsCone(const Vec3& origin, const Vec3& direction, int axis, float d)
{
    // Splits the ray into a part along the axis and a part across it. Putting both into |across| =
    // 0.5 (d - u) and squaring gives the quadratic qa t^2 + qb t + qc = 0 for the crossings.
    const Vec3 a = unitAxis(axis);
    const float oa = dot(origin, a), va = dot(direction, a);
    const Vec3 op = origin - a * oa, vp = direction - a * va;
    const float k = 0.5f;
    const float qa = vp.lengthSquared() - k * k * va * va;
    const float qb = 2.0f * dot(op, vp) + 2.0f * k * k * (d - oa) * va;
    const float qc = op.lengthSquared() - k * k * (d - oa) * (d - oa);
    float roots[2];
    int count = 0;
    // A ray parallel to the cone's side has a single crossing, and the quadratic formula would
    // divide by nearly 0.
    if (std::fabs(qa) < 1e-12f) {
        if (qb == 0.0f)
            return false;
        roots[count++] = -qc / qb;
    } else {
        const float disc = qb * qb - 4.0f * qa * qc;
        if (!(disc >= 0.0f))
            return false;
        const float root = std::sqrt(disc);
        roots[count++] = (-qb - root) / (2.0f * qa);
        roots[count++] = (-qb + root) / (2.0f * qa);
    }
    for (int i = 0; i < count; ++i) {
        const float u = oa + roots[i] * va;
        // Squaring also brings in the mirrored cone beyond the apex, which u < d leaves out. For d
        // = 2 the head reaches from u = 1.6, where its radius is 0.2, to 2.
        if (u > 0.8f * d && u < d)
            return true;
    }
    return false;
}

// A script's cursor or sensitivity may be any number: a move that would put
// a position out of the numbers is not made.
void moveSelection(Selection& selection, const Vec3& offset)
{
    // All positions are tested before one is changed, so the selection moves as a whole or not at
    // all and keeps its arrangement.
    for (IObject* object : selection)
        if (!isFinite(object->getAbsolutePosition() + offset))
            return;
    for (IObject* object : selection)
        object->setAbsolutePosition(object->getAbsolutePosition() + offset);
}

// ---- Scale ----

class ScaleModifier : public TransformModifier {
public:
    void init() override
    {
        m_sensitivity = 1.0f;
        m_group = true;
        // Parts 0-3 the handle cubes (the axis ends, the centre), 4-6 the axis lines.
        for (int handle = 0; handle < 4; ++handle)
            m_parts.push_back(cubeBlock(handleCentre(handle), c_handleHalfSize, c_gizmoHandleColours[handle]));
        for (int axis = 0; axis < 3; ++axis)
            m_parts.push_back(axisLine(axis, c_gizmoHandleColours[axis]));
        highlightParts();
        reset();
    }
    void reset() override
    {
        m_handle = -1;
        m_scaling = m_leftDown = m_rightDown = false;
    }
    std::string getName() const override { return m_group ? "Scale (group)" : "Scale (individual)"; }
    uint32_t getHotkey() const override { return '4'; }

    // Picking an axis or switching the group mode needs no selection; scaleStep checks it for the
    // nudges. A picked handle has an effect only once mouse moves arrive with the right button
    // held.
    void key(uint32_t code, Selection& selection, rend::IRenderView*) override
    {
        Vec3 nudge;
        if (const int axis = axisKeyOf(code); axis >= 0) {
            pickAxis(axis);
        } else if (isLetterKey(code, 'c')) {
            pickAxis(3);
        } else if (isLetterKey(code, 'g')) {
            m_group = !m_group;
        } else if (nudgeDirection(code, nudge)) {
            scaleStep(selection, nudge, m_sensitivity);
        }
    }

    void mouseMove(float x, float y, int, Selection& selection, rend::IRenderView*) override
    {
        storeCursor(x, y);
        if (m_scaling && m_rightDown)
            scaleStep(selection, m_axis, dragAmount() * m_sensitivity * c_scaleDragUnits);
    }

    void leftButton(bool pressed, int, const EditorSettings&, Selection& selection, rend::IRenderView* view) override
    {
        m_leftDown = pressed;
        if (!pressed || selection.empty() || view == nullptr)
            return;
        m_scaling = false;
        IObject* first = selection.front();
        const float d = gizmoScale(first, *view, c_gizmoFactor);
        // The ray is divided by d below, so a gizmo of size 0 can't be picked.
        if (d == 0.0f)
            return;
        Vec3 origin, direction;
        localRay(first, cursorRay(*view, m_cursorX, m_cursorY), origin, direction);
        // Brings the ray into the gizmo's unit space, where the axis handles sit at distance 1.
        // Origin and direction are divided alike, so t keeps its meaning.
        origin /= d;
        direction /= d;
        // The loop runs through all handles and the last one hit wins. The centre comes last and
        // so takes precedence over the axis ends.
        for (int handle = 0; handle < 4; ++handle) {
            float t = 0.0f;
            if (intersectRayCube(origin - handleCentre(handle), direction, c_handleHalfSize, t))
                pickAxis(handle);
        }
    }

    void render(Selection& selection, fx::IFont*, rend::IRenderView* view) override
    {
        if (selection.empty() || view == nullptr)
            return;
        drawParts(gizmoMatrix(selection.front(), gizmoScale(selection.front(), *view, c_gizmoFactor)), m_parts.size());
    }

private:
    static constexpr float c_handleHalfSize = 0.1f;

    // The handles' centres and axes in the gizmo's unit space; the centre
    // handle scales uniformly.
    static Vec3 handleCentre(int handle) { return handle < 3 ? unitAxis(handle) : Vec3(0.0f, 0.0f, 0.0f); }
    static Vec3 handleAxis(int handle) { return handle < 3 ? unitAxis(handle) : Vec3(1.0f, 1.0f, 1.0f); }

    void pickAxis(int handle)
    {
        m_axis = handleAxis(handle);
        m_handle = handle;
        m_scaling = true;
    }

    // Factors from the first selected object's scale: the amount along the
    // axis is added to it. A scale at or near 0 counts as the smallest, so
    // that it can grow again; no factor and no resulting scale falls below it.
    void scaleStep(Selection& selection, const Vec3& axis, float amount)
    {
        if (selection.empty())
            return;
        geom::IScalable* firstScale = geometryScaleOf(selection.front());
        if (firstScale == nullptr)
            return;
        const Vec3 s0 = firstScale->getScale();
        auto factorOf = [amount](float a, float s) {
            const float base = std::max(s, c_smallestScale);
            // Scale 2 with amount 1 gives (1 + 2) / 2 = 1.5 and so a scale of 3. Amount -3 gives
            // -0.5, raised to 0.05. An axis component of 0 gives 1, which leaves that direction
            // alone.
            return std::max((amount * a + base) / base, c_smallestScale);
        };
        const Vec3 factor(factorOf(axis.x, s0.x), factorOf(axis.y, s0.y), factorOf(axis.z, s0.z));
        if (!isFinite(factor))
            return;
        // A copy, taken before the loop, since the first object is itself in the selection.
        const Vec3 pivot = selection.front()->getAbsolutePosition();
        for (IObject* object : selection) {
            geom::IScalable* scalable = geometryScaleOf(object);
            if (scalable == nullptr)
                continue;
            const Vec3 s = scalable->getScale();
            if (!isFinite(Vec3(s.x * factor.x, s.y * factor.y, s.z * factor.z)))
                continue;
            // A scale of 0 stays 0 under any factor; the lower bound lifts it to 0.05, from where
            // the next step can grow it.
            scalable->setScale(Vec3(std::max(s.x * factor.x, c_smallestScale), std::max(s.y * factor.y, c_smallestScale),
                                    std::max(s.z * factor.z, c_smallestScale)));
            // Distances from the first object grow with the sizes: an object 10 away along x goes
            // to 15 with a factor of 1.5. In individual mode each object keeps its position.
            if (m_group) {
                const Vec3 p = object->getAbsolutePosition() - pivot;
                const Vec3 moved = pivot + Vec3(p.x * factor.x, p.y * factor.y, p.z * factor.z);
                if (isFinite(moved))
                    object->setAbsolutePosition(moved);
            }
        }
    }

    bool m_scaling = false;
    bool m_group = true;
};

} // namespace

// ---- The shared parts ----

bool isLetterKey(uint32_t code, char lower) { return code == uint32_t(lower) || code == uint32_t(lower - 'a' + 'A'); }

// Relies on x, y and z having consecutive character codes: y or Y gives 1. Callers take a result
// below 0 for no axis key.
int axisKeyOf(uint32_t code)
{
    for (int axis = 0; axis < 3; ++axis)
        if (isLetterKey(code, char('x' + axis)))
            return axis;
    return -1;
}

// Entry i of m_highlighted is part i in c_gizmoYellow, so the handle numbers fit both lists. It
// appends, so it is called once, after the last part is pushed.
void TransformModifier::highlightParts()
{
    for (const GizmoBlock& block : m_parts)
        m_highlighted.push_back(recoloured(block, c_gizmoYellow));
}

// A count above the number of parts is cut down to it; Rotate passes 3 to leave its fourth ring
// for a matrix of its own.
void TransformModifier::drawParts(const Mat4& matrix, size_t count) const
{
    for (size_t i = 0; i < count && i < m_parts.size(); ++i)
        drawGizmoBlock(part(i), matrix);
}

// ---- Move ----

void MoveModifier::init()
{
    m_axis = Vec3(0.0f, 0.0f, 0.0f);
    m_sensitivity = 1.0f;
    m_stickToGround = false;
    // Parts 0-2 the arrow heads, 3 the centre sphere, 4-6 the axis lines.
    for (int axis = 0; axis < 3; ++axis)
        m_parts.push_back(moveCone(axis, c_gizmoHandleColours[axis]));
    m_parts.push_back(moveSphere(c_gizmoHandleColours[3]));
    for (int axis = 0; axis < 3; ++axis)
        m_parts.push_back(axisLine(axis, c_gizmoHandleColours[axis]));
    highlightParts();
    reset();
}

void MoveModifier::reset()
{
    m_handle = -1;
    m_axisMoving = m_freeMoving = m_leftDown = m_rightDown = false;
}

void MoveModifier::key(uint32_t code, Selection& selection, rend::IRenderView*)
{
    if (selection.empty())
        return;
    Vec3 nudge;
    if (const int axis = axisKeyOf(code); axis >= 0) {
        // The object's own axis in world space, copied now: the drag keeps this direction. The
        // nudges below go along the world axes instead.
        m_axis = selection.front()->getAbsoluteMatrix().getRow(axis);
        m_handle = axis;
        m_axisMoving = true;
    } else if (isLetterKey(code, 'c')) {
        m_handle = 3;
        m_freeMoving = true;
    } else if (isLetterKey(code, 'v')) {
        m_stickToGround = !m_stickToGround;
    } else if (nudgeDirection(code, nudge)) {
        moveSelection(selection, nudge * m_sensitivity);
    }
}

void MoveModifier::mouseMove(float x, float y, int, Selection& selection, rend::IRenderView* view)
{
    storeCursor(x, y);
    if (!m_rightDown || selection.empty())
        return;
    // At sensitivity 1 a drag amount of 0.1 moves the selection 4 units along the axis.
    if (m_axisMoving)
        moveSelection(selection, m_axis * (dragAmount() * m_sensitivity * c_moveDragUnits));
    if (m_freeMoving && view != nullptr)
        freeMove(selection, *view);
}

void MoveModifier::leftButton(bool pressed, int, const EditorSettings&, Selection& selection, rend::IRenderView* view)
{
    m_leftDown = pressed;
    if (!pressed || selection.empty() || view == nullptr)
        return;
    m_axisMoving = m_freeMoving = false;
    IObject* first = selection.front();
    const int handle = pickHandle(first, *view);
    if (handle == 3) {
        m_handle = 3;
        m_freeMoving = true;
    } else if (handle >= 0) {
        m_handle = handle;
        m_axis = first->getAbsoluteMatrix().getRow(handle);
        m_axisMoving = true;
    }
}

void MoveModifier::render(Selection& selection, fx::IFont* text, rend::IRenderView* view)
{
    if (selection.empty() || view == nullptr)
        return;
    drawGizmo(selection.front(), *view);
    if (text != nullptr)
        text->draw(300.0f, 44.0f, std::string("Stick To Ground : ") + (m_stickToGround ? "Enabled" : "Disabled"));
}

void MoveModifier::drawGizmo(IObject* first, rend::IRenderView& view) const
{
    drawParts(gizmoMatrix(first, gizmoScale(first, view, c_gizmoFactor)), m_parts.size());
}

int MoveModifier::pickHandle(IObject* first, rend::IRenderView& view) const
{
    const float d = gizmoScale(first, view, c_gizmoFactor);
    Vec3 origin, direction;
    localRay(first, cursorRay(view, m_cursorX, m_cursorY), origin, direction);
    float t = 0.0f;
    // A cube of half size 0.1 d stands in for the centre sphere. It is tested first, so the centre
    // wins where an arrow lies behind or before it; among the arrows x comes before y and z.
    if (intersectRayCube(origin, direction, 0.1f * d, t))
        return 3;
    for (int axis = 0; axis < 3; ++axis)
        if (hitsCone(origin, direction, axis, d))
            return axis;
    return -1;
}

void MoveModifier::freeMove(Selection& selection, rend::IRenderView& view)
{
    IObject* first = selection.front();
    const Vec3 firstPosition = first->getAbsolutePosition();
    const CursorRay ray = cursorRay(view, m_cursorX, m_cursorY);
    if (m_stickToGround) {
        // Only the direction is taken from the ray; the reach is 500 units from its start. A ray
        // without direction, or without terrain within the reach, leaves the selection where it
        // is.
        Vec3 reach = ray.direction();
        if (reach.normalize() != c_mathOk)
            return;
        Vec3 hit;
        if (!intersectRayTerrain(ray.start, reach * c_stickReach, hit))
            return;
        // The first object goes to the hit and the others keep their offsets from it sideways, but
        // each then gets the ground height of its own spot.
        const Vec3 offset = hit - firstPosition;
        for (IObject* object : selection) {
            Vec3 p = object->getAbsolutePosition() + offset;
            Vec3 ground;
            // Looks from 1000 above p down to 1000 below it. Without terrain in that span the
            // object stays at p.
            if (intersectRayTerrain(Vec3(p.x, p.y + c_dropHeight, p.z), Vec3(0.0f, -2.0f * c_dropHeight, 0.0f),
                                    ground))
                p = ground;
            object->setAbsolutePosition(p);
        }
        return;
    }
    Vec3 hit;
    // The plane faces the camera and passes through the first object, so the object follows the
    // cursor at unchanged depth.
    if (intersectRayPlane(ray.start, ray.direction(), firstPosition, cameraForward(view), hit))
        moveSelection(selection, hit - firstPosition);
}

// ---- Rotate ----

void RotateModifier::init()
{
    m_axis = Vec3(0.0f, 0.0f, 0.0f);
    m_sensitivity = 1.0f;
    for (int ring = 0; ring < 4; ++ring)
        m_parts.push_back(rotateRing(ring, c_gizmoHandleColours[ring]));
    highlightParts();
    reset();
}

void RotateModifier::reset()
{
    m_handle = -1;
    m_rotating = m_leftDown = m_rightDown = false;
}

void RotateModifier::key(uint32_t code, Selection& selection, rend::IRenderView* view)
{
    if (selection.empty())
        return;
    Vec3 nudge;
    if (const int axis = axisKeyOf(code); axis >= 0) {
        m_axis = selection.front()->getAbsoluteMatrix().getRow(axis);
        m_handle = axis;
        m_rotating = true;
    } else if (isLetterKey(code, 'c')) {
        if (view == nullptr)
            return;
        // Copied once: turning the camera afterwards doesn't change the axis until it is picked
        // again.
        m_axis = cameraForward(*view);
        m_handle = 3;
        m_rotating = true;
    } else if (nudgeDirection(code, nudge)) {
        turnSelection(selection, nudge, m_sensitivity);
    }
}

void RotateModifier::mouseMove(float x, float y, int, Selection& selection, rend::IRenderView*)
{
    storeCursor(x, y);
    if (m_rotating && m_rightDown && !selection.empty())
        turnSelection(selection, m_axis, dragAmount() * m_sensitivity * c_rotateDragDegrees);
}

void RotateModifier::leftButton(bool pressed, int, const EditorSettings&, Selection& selection,
                                rend::IRenderView* view)
{
    m_leftDown = pressed;
    if (!pressed || selection.empty() || view == nullptr)
        return;
    m_rotating = false;
    pickRing(selection.front(), *view);
}

void RotateModifier::render(Selection& selection, fx::IFont*, rend::IRenderView* view)
{
    if (selection.empty() || view == nullptr)
        return;
    drawGizmo(selection.front(), *view);
}

void RotateModifier::drawGizmo(IObject* first, rend::IRenderView& view) const
{
    const float d = gizmoScale(first, view, c_gizmoFactor);
    drawParts(gizmoMatrix(first, d), 3);
    // The fourth ring turns about the view direction, so it is drawn facing the camera instead of
    // along the object's axes.
    drawGizmoBlock(part(3), cameraFacingMatrix(view, d, first->getAbsolutePosition()));
}

// Callers see to it that the selection isn't empty, since the first object is the pivot. Positions
// circle the pivot while each object turns by the same angle, so the selection turns as one body.
void RotateModifier::turnSelection(Selection& selection, const Vec3& axis, float degrees)
{
    if (!std::isfinite(degrees) || !isFinite(axis))
        return;
    Mat4 turn;
    turn.setIdentity();
    turn.rotateAroundAxis(axis, degrees * c_degToRad);
    const Vec3 pivot = selection.front()->getAbsolutePosition();
    for (IObject* object : selection) {
        // Worked out from the old position and written last, so that it holds whatever
        // rotateAroundAxis does to the matrix's translation.
        const Vec3 position = pivot + turn.transformVector(object->getAbsolutePosition() - pivot);
        Mat4 matrix = object->getAbsoluteMatrix();
        matrix.rotateAroundAxis(axis, degrees * c_degToRad);
        object->setAbsoluteMatrix(matrix);
        object->setAbsolutePosition(position);
    }
}

void RotateModifier::pickRing(IObject* first, rend::IRenderView& view)
{
    const Vec3 centre = first->getAbsolutePosition();
    const float d = gizmoScale(first, view, c_gizmoFactor);
    const CursorRay ray = cursorRay(view, m_cursorX, m_cursorY);
    const Mat4& matrix = first->getAbsoluteMatrix();
    // The rings' planes in the order of the handle numbers, so that the best index serves as the
    // handle and its normal as the turning axis.
    const Vec3 normals[4] = {matrix.getRow(0), matrix.getRow(1), matrix.getRow(2), cameraForward(view)};
    int best = -1;
    float bestError = 0.0f;
    for (int ring = 0; ring < 4; ++ring) {
        Vec3 hit;
        if (!intersectRayPlane(ray.start, ray.direction(), centre, normals[ring], hit))
            continue;
        // How far the hit lies from the ring of radius d: with d = 3, a hit 3.2 from the centre
        // has an error of 0.2.
        const float error = std::fabs((hit - centre).length() - d);
        // The smallest error wins and a tie keeps the earlier ring; the tolerance is applied only
        // to the winner.
        if (best < 0 || error < bestError) {
            best = ring;
            bestError = error;
        }
    }
    // leftButton has already cleared m_rotating, so after a miss the mouse moves turn nothing.
    if (best < 0 || bestError > c_ringTolerance)
        return;
    m_axis = normals[best];
    m_handle = best;
    m_rotating = true;
}

std::unique_ptr<EditModifier> makeMoveModifier() { return std::make_unique<MoveModifier>(); }
std::unique_ptr<EditModifier> makeRotateModifier() { return std::make_unique<RotateModifier>(); }
std::unique_ptr<EditModifier> makeScaleModifier() { return std::make_unique<ScaleModifier>(); }

} // namespace tovi::kov2
