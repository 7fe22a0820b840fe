/*
 * The Move and Rotate modes as classes, for tools whose modes differ from
 * them only in what a step does (the object assembler's move parts within
 * their parent and write template lines). A variant keeps the gizmos, the
 * handle and ring picking and the cursor bookkeeping and replaces the rest:
 *
 *     class PartMove : public MoveModifier {
 *         void leftButton(...) override { int handle = pickHandle(first, *view); ... }
 *         void render(...) override { drawGizmo(first, *view); ... }
 *     };
 *     class PartTurn : public RotateModifier {
 *         void turnSelection(Selection& s, const Vec3& axis, float degrees) override { ... }
 *     };
 *
 * The editor itself makes them through makeMoveModifier and makeRotateModifier.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/ToolObjectEditor/EditModifier.h"
#include "Engine/ToolObjectEditor/EditorGizmos.h"

namespace tovi::kov2 {

// The letter in either case.
bool isLetterKey(uint32_t code, char lower);
// The axis 'x', 'y' or 'z' names (0, 1, 2), -1 for any other code.
int axisKeyOf(uint32_t code);

// What the Move, Rotate and Scale modes share: the cursors, the buttons, the
// sensitivity and the normal and highlighted gizmo parts.
class TransformModifier : public EditModifier {
public:
    void setSensitivity(float sensitivity) override { m_sensitivity = sensitivity; }
    void rightButton(bool pressed, int, const EditorSettings&, Selection&, rend::IRenderView*) override
    {
        m_rightDown = pressed;
    }
    int getHandle() const { return m_handle; }

protected:
    void storeCursor(float x, float y)
    {
        m_previousX = m_cursorX;
        m_previousY = m_cursorY;
        m_cursorX = x;
        m_cursorY = y;
    }
    // The cursor's horizontal motion of the last move, right negative.
    float dragAmount() const { return m_previousX - m_cursorX; }
    // The highlighted set: every part of the normal set in yellow.
    void highlightParts();
    // Part i belongs to handle i mod 4; the current handle's parts come from
    // the highlighted set.
    const GizmoBlock& part(size_t index) const
    {
        return int(index % 4) == m_handle ? m_highlighted[index] : m_parts[index];
    }
    // Every part with the one matrix.
    void drawParts(const Mat4& matrix, size_t count) const;

    std::vector<GizmoBlock> m_parts;
    std::vector<GizmoBlock> m_highlighted;

    float m_cursorX = 0.0f, m_cursorY = 0.0f;
    float m_previousX = 0.0f, m_previousY = 0.0f;
    float m_sensitivity = 1.0f;
    bool m_leftDown = false;
    bool m_rightDown = false;
    int m_handle = -1;
    Vec3 m_axis{0.0f, 0.0f, 0.0f};
};

class MoveModifier : public TransformModifier {
public:
    void init() override;
    void reset() override;
    std::string getName() const override { return "Move"; }
    uint32_t getHotkey() const override { return '2'; }
    void key(uint32_t code, Selection& selection, rend::IRenderView* view) override;
    void mouseMove(float x, float y, int flags, Selection& selection, rend::IRenderView* view) override;
    void leftButton(bool pressed, int flags, const EditorSettings& settings, Selection& selection,
                    rend::IRenderView* view) override;
    void render(Selection& selection, fx::IFont* text, rend::IRenderView* view) override;

    bool isStickToGround() const { return m_stickToGround; }

protected:
    // The handle under the stored cursor: 0 to 2 an axis arrow head, 3 the
    // centre (which wins over an arrow), -1 none. Changes nothing.
    int pickHandle(world::IObject* first, rend::IRenderView& view) const;
    // The gizmo at the first selected object, the current handle highlighted.
    void drawGizmo(world::IObject* first, rend::IRenderView& view) const;

    bool m_axisMoving = false;
    bool m_freeMoving = false;
    bool m_stickToGround = false;

private:
    void freeMove(Selection& selection, rend::IRenderView& view);
};

class RotateModifier : public TransformModifier {
public:
    void init() override;
    void reset() override;
    std::string getName() const override { return "Rotate"; }
    uint32_t getHotkey() const override { return '3'; }
    void key(uint32_t code, Selection& selection, rend::IRenderView* view) override;
    void mouseMove(float x, float y, int flags, Selection& selection, rend::IRenderView* view) override;
    void leftButton(bool pressed, int flags, const EditorSettings& settings, Selection& selection,
                    rend::IRenderView* view) override;
    void render(Selection& selection, fx::IFont* text, rend::IRenderView* view) override;

protected:
    // A turn of the selection about the axis by the degrees (the keys, the
    // nudge codes and drags all end here): the whole selection turns
    // rigidly about the first selected object's position.
    virtual void turnSelection(Selection& selection, const Vec3& axis, float degrees);
    void drawGizmo(world::IObject* first, rend::IRenderView& view) const;

    bool m_rotating = false;

private:
    void pickRing(world::IObject* first, rend::IRenderView& view);
};

} // namespace tovi::kov2
