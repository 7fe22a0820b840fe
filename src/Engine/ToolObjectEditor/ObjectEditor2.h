/*
 * The in-game object editor with edit modes (class 241001,
 * "tovi.kov2.tool.ObjectEditor"): while it is on, the mouse drives a screen
 * cursor, the selected objects are listed at the left of the screen and
 * marked by boxes, and one of eight modes (Select, Move, Rotate, Scale,
 * Link, Delete, Create, Replace; EditModifier.h) decides what the buttons and
 * keys do to the live world. The tool manager makes it at start-up and
 * drives it through ITool; the console object "ObjectEditor" feeds it the
 * same input from scripts:
 *
 *     editor->setActive(true);                       // makes the modes on the first switch on
 *     editor->addMousePos(0.2f, -0.1f, 0, view);
 *     editor->addMouseLeft(true, 0, view);           // Select: picks under the cursor
 *     editor->addKeyUp('2', 0, view);                // Move mode
 *     editor->addKeyUp(1015, 0, view);               // nudge +x by the sensitivity
 *
 * Space toggles camera mode (the mouse steers the player's view, the
 * cursor stays; on at first), V, Alt, Ctrl and Shift and a held left
 * button make the modifier flags. Editor keys: backspace or '.' delete the
 * selection, '0' randomizes it, '8' duplicates it, 'R' toggles randomize;
 * every key reaches the current mode first, then the mode hotkeys.
 *
 * The selection is held by ObjectRef: an object deleted by any other means
 * drops out of it at the editor's next call. The view the editor works
 * through is the one it was last drawn with, or, before any frame (a client
 * without a renderer), one placed at the camera object it is handed; the
 * console's lines act through it, and without one they do what needs no
 * view only.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Tool/ITool.h"
#include "Engine/ToolObjectEditor/EditModifier.h"
#include "Engine/ToolObjectEditor/EditorGizmos.h"
#include "Engine/ToolObjectEditor/EditorTool.h"
#include "Engine/World/ObjectRef.h"

namespace tovi::kov2 {

class ObjectEditor2 : public RefCounted<ITool> {
public:
    static constexpr uint32_t c_classId = c_classIdObjectEditor;
    static constexpr const char* c_classIdentifier = "tovi.kov2.tool.ObjectEditor";

    // The modifier flags a console line may pass (one at a time).
    enum Modifier : int {
        MNone = 0,
        MAlt = EMFAlt,
        MCtrl = EMFCtrl,
        MShift = EMFShift,
    };

    ObjectEditor2() = default;
    ObjectEditor2(const ObjectEditor2&) = delete;
    ObjectEditor2& operator=(const ObjectEditor2&) = delete;

    // ---- ITool ----
    uint32_t getClassId() override { return c_classId; }
    void setPlayer(world::IPlayer*) override {}
    // The first switch on makes the modes and their blocks.
    void setActive(bool active) override;
    // update with the editor's view, placed at the camera before any frame.
    void handleInput(float frameTime, io::PlayerInput& playerInput, io::GameInput& gameInput,
                     world::IObject* camera) override;
    // render with the view the frame drew the world with.
    void draw(fx::IFont* font, world::IObject* camera) override;

    // ---- The editor ----
    // The frame's input: typed keys, modifier keys, mouse motion and buttons.
    void update(float frameTime, io::PlayerInput& playerInput, io::GameInput& gameInput, rend::IRenderView* view);
    // The list, the markers, the mode's gizmo, the crosshair and the status lines.
    void render(fx::IFont* text, rend::IRenderView* view);
    // The cursor in [-1, 1] (stored clamped; the mode sees it as given).
    void addMousePos(float x, float y, int modifiers, rend::IRenderView* view);
    void addMouseLeft(bool pressed, int modifiers, rend::IRenderView* view);
    void addMouseRight(bool pressed, int modifiers, rend::IRenderView* view);
    void addKeyUp(uint32_t code, int modifiers, rend::IRenderView* view);
    void addKeyDown(uint32_t, int, rend::IRenderView*) {}
    void setLimits(float, float, float) {}
    void setToolSensitivity(float sensitivity);

    // The view console lines act through; null before any camera or frame.
    rend::IRenderView* getView() const { return m_view.get(); }

    EditorSettings& settings() { return m_settings; }
    float getMouseSensitivity() const { return m_mouseSensitivity; }
    void setMouseSensitivity(float value) { m_mouseSensitivity = value; }
    float getMouseSensitivityFast() const { return m_mouseSensitivityFast; }
    void setMouseSensitivityFast(float value) { m_mouseSensitivityFast = value; }
    float getMouseSensitivitySlow() const { return m_mouseSensitivitySlow; }
    void setMouseSensitivitySlow(float value) { m_mouseSensitivitySlow = value; }
    void toggleInvertMouse() { m_invertMouse = !m_invertMouse; }
    bool isMouseInverted() const { return m_invertMouse; }

    bool isActive() const { return m_active; }
    bool isInitialised() const { return m_initialised; }
    bool isCameraMode() const { return m_cameraMode; }
    float getCursorX() const { return m_cursorX; }
    float getCursorY() const { return m_cursorY; }
    uint32_t getCursorPixelX() const { return m_cursorPixelX; }
    uint32_t getCursorPixelY() const { return m_cursorPixelY; }
    // The live selected objects, first selected first.
    Selection getSelection();
    void setSelection(const Selection& selection);
    world::IObject* getHovered() const { return m_hovered.get(); }
    // "" before the modes exist.
    std::string getModeName() const;
    EditModifier* getCurrentMode() const { return m_currentMode; }

protected:
    ~ObjectEditor2() override;

private:
    void initialise();
    // The selection's live objects; the dead ones are dropped.
    Selection liveSelection();
    // A call into the current mode with the live selection, stored back after.
    template <class Call>
    void withMode(Call call);
    void deleteSelection();
    void duplicateSelection();
    void randomizeSelection();
    void writeInfoLines(fx::IFont* text, world::IObject* first);

    bool m_active = false;
    bool m_initialised = false;
    bool m_cameraMode = true;
    bool m_invertMouse = false;
    bool m_holding = false;
    bool m_leftDown = false;
    bool m_rightDown = false;
    float m_holdTimer = 0.0f;
    float m_cursorX = 0.0f, m_cursorY = 0.0f;
    float m_previousX = 0.0f, m_previousY = 0.0f;
    float m_mouseSensitivity = 25.0f;
    float m_mouseSensitivityFast = 10.0f;
    float m_mouseSensitivitySlow = 100.0f;
    uint32_t m_cursorPixelX = 0, m_cursorPixelY = 0;
    EditorSettings m_settings;
    GizmoBlock m_otherMarker;
    GizmoBlock m_firstMarker;
    GizmoBlock m_crosshair;
    ObjectSelection m_selection;
    std::vector<std::unique_ptr<EditModifier>> m_modes;
    EditModifier* m_currentMode = nullptr;
    std::vector<ListEntry> m_listEntries;
    world::ObjectRef m_hovered;
    ToolView m_view;
};

} // namespace tovi::kov2
