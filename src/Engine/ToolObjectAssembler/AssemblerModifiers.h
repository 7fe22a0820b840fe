/*
 * The object assembler's four modes (EditModifier.h): Select ('1') picks a
 * part itself, not its root; Move ('2') moves the selected parts within
 * their parent in snap steps; Rotate ('3') turns the first selected part
 * within its parent in whole degrees; Test ('4') changes nothing and only
 * makes the active template follow the selected part's own template.
 *
 * Every Move step and Rotate turn is also written to the parent's template
 * as typed console lines, and the parent's template is recorded as modified:
 *
 *     ObjectTemplate.setPosition 1.1/-0.5/1.5 2
 *     objectAssembler.addModifiedTemplate Jeep
 *
 * Numbers on those lines keep three decimals, rounded half away from zero.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Engine/Math/Vector.h"
#include "Engine/ToolObjectEditor/TransformModifiers.h"

namespace tovi::kov2 {

// The Move mode's step sizes; it starts on 0.1.
constexpr float c_assemblerSnaps[] = {0.005f, 0.01f, 0.05f, 0.1f, 0.2f, 0.5f};
constexpr int c_assemblerFirstSnap = 3;
constexpr int c_assemblerSnapCount = int(sizeof c_assemblerSnaps / sizeof c_assemblerSnaps[0]);

// The value with three decimals, halves away from zero.
float toThousandths(float value);
// x/y/z of the three-decimal values, as the console writes a vector.
std::string thousandthsText(const Vec3& value);
// The whole degrees a turn of the given degrees makes: trunc(floor(a) + 0.5).
float wholeDegrees(float degrees);
// The part's place among its parent's children, from 0; the count of all
// children when it is not one of them.
int childIndexOf(world::IObject* parent, world::IObject* part);

class AssemblerMoveModifier final : public MoveModifier {
public:
    void init() override;
    void key(uint32_t code, Selection& selection, rend::IRenderView* view) override;
    void mouseMove(float x, float y, int flags, Selection& selection, rend::IRenderView* view) override;
    void leftButton(bool pressed, int flags, const EditorSettings& settings, Selection& selection,
                    rend::IRenderView* view) override;
    void render(Selection& selection, fx::IFont* text, rend::IRenderView* view) override;

    float getSnap() const { return c_assemblerSnaps[m_snapIndex]; }
    bool isAxisMoving() const { return m_axisMoving; }

private:
    // One snap step along the axis: a negative amount steps forwards, a
    // positive one back, 0 not at all (the lines are written all the same).
    void step(Selection& selection, float amount);

    int m_snapIndex = c_assemblerFirstSnap;
};

class AssemblerRotateModifier final : public RotateModifier {
public:
    void render(Selection& selection, fx::IFont* text, rend::IRenderView* view) override;

protected:
    void turnSelection(Selection& selection, const Vec3& axis, float degrees) override;
};

std::unique_ptr<EditModifier> makeAssemblerSelectModifier();
std::unique_ptr<EditModifier> makeTestModifier();

} // namespace tovi::kov2
