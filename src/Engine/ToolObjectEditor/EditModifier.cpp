/*
 * Helpers shared by the edit modes, working on the selection's first object, the view and gizmo
 * blocks. gizmoScale yields a size that suits the scale argument of gizmoMatrix or
 * cameraFacingMatrix, and either matrix can serve as the world matrix of a draw. No state is kept
 * between calls.
 */
#include "Engine/ToolObjectEditor/EditModifier.h"

#include <algorithm>

#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/States.h"
#include "Engine/ToolObjectEditor/EditorGizmos.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2 {

bool nudgeDirection(uint32_t code, Vec3& direction)
{
    // The output is left untouched on failure. Code 1016 passes and gives index 3, which is -x.
    if (code < c_firstNudgeCode || code >= c_firstNudgeCode + c_nudgeCodes)
        return false;
    static const Vec3 directions[c_nudgeCodes] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    direction = directions[code - c_firstNudgeCode];
    return true;
}

float gizmoScale(world::IObject* first, rend::IRenderView& view, float factor)
{
    // This is view-space z, not distance: an object 20 deep and far to the side still gives 2 for
    // a factor of 0.1.
    return view.getViewMatrix()->transformPoint(first->getAbsolutePosition()).z * factor;
}

Mat4 gizmoMatrix(world::IObject* first, float d)
{
    Mat4 m = first->getAbsoluteMatrix();
    for (int row = 0; row < 3; ++row)
        m.setRow(row, m.getRow(row) * d);
    m.setRow(3, first->getAbsolutePosition());
    return m;
}

Mat4 cameraFacingMatrix(rend::IRenderView& view, float size, const Vec3& position)
{
    // The view matrix's rotation transposed: the camera's own axes.
    Mat4 m;
    m.setIdentity();
    const Mat4& viewMatrix = *view.getViewMatrix();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m.m[row][column] = viewMatrix.m[column][row] * size;
    m.setRow(3, position);
    return m;
}

void drawInViewSpace(const GizmoBlock& block, const Mat4& world)
{
    using rend::States;
    const bool framed = States::getStackDepth() > 0;
    if (framed) {
        States::pushStates();
        // The frame that drawGizmoBlock pushes inside this one sets only the world matrix, so the
        // identity view still holds for its draw.
        States::setViewMatrix(Mat4::identity());
    }
    drawGizmoBlock(block, world);
    if (framed)
        States::popStates();
}

bool removeFromSelection(Selection& selection, world::IObject* object)
{
    auto it = std::find(selection.begin(), selection.end(), object);
    if (it == selection.end())
        return false;
    selection.erase(it);
    return true;
}

} // namespace tovi::kov2
