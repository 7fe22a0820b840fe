/*
 * The object assembler (class 341801, "tovi.kov2.tool.ObjectAssembler"): an
 * in-game editor for composite templates, whose objects are built from
 * child templates placed within their parent. The tool manager makes it at
 * start-up and switches it by the name "ObjectAssembler"; while it is on,
 * the object tree of the part in focus is listed at the upper left, the
 * focus is marked by a box, and one of four modes (AssemblerModifiers.h)
 * decides what the mouse and keys do:
 *
 *     ToolHandler.setToolActive ObjectAssembler 1
 *     (space: the mouse drives the cursor; '1' Select, '2' Move, '3' Rotate, '4' Test)
 *     (a click on a list line expands it and selects its part; 'x', then a
 *      drag with the right button held moves the part one snap along x)
 *
 * Function keys, each when released: F5 reloads the active template's
 * objects from its folder without physics, F11 with or without physics as
 * the physics flag says (then flips it), F7 marks the active template to be
 * saved in a file of its own, F8 shows or hides the list, F9 saves the
 * active template to its temporary file (AssemblerRoutines.h).
 *
 * The active template follows the selection: the template of the last
 * selected part's root (in Test mode the part's own). The console object
 * "ObjectAssembler" reaches the assembler the tool manager switched last.
 * Parts, the focus and the hovered line are held by id; a reload empties
 * the selection and forgets the list lines of objects that are gone.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Tool/ITool.h"
#include "Engine/ToolObjectEditor/EditModifier.h"
#include "Engine/ToolObjectEditor/EditorGizmos.h"
#include "Engine/ToolObjectEditor/EditorTool.h"
#include "Engine/World/ObjectRef.h"

namespace tovi::kov2 {

class ObjectAssembler : public RefCounted<ITool> {
public:
    static constexpr uint32_t c_classId = c_classIdObjectAssembler;
    static constexpr const char* c_classIdentifier = "tovi.kov2.tool.ObjectAssembler";

    ObjectAssembler() = default;
    ObjectAssembler(const ObjectAssembler&) = delete;
    ObjectAssembler& operator=(const ObjectAssembler&) = delete;

    // ---- ITool ----
    uint32_t getClassId() override { return c_classId; }
    void setPlayer(world::IPlayer*) override {}
    void setActive(bool active) override { m_active = active; }
    // update with the assembler's view, placed at the camera before any frame.
    void handleInput(float frameTime, io::PlayerInput& playerInput, io::GameInput& gameInput,
                     world::IObject* camera) override;
    // render with the view the frame drew the world with.
    void draw(fx::IFont* font, world::IObject* camera) override;

    // ---- The assembler ----
    // The frame's input: typed keys, function keys, mouse motion and buttons.
    void update(float frameTime, io::PlayerInput& playerInput, io::GameInput& gameInput, rend::IRenderView* view);
    // The tree list, the focus marker, the mode's gizmo, the crosshair and the status lines.
    void render(fx::IFont* text, rend::IRenderView* view);
    // Listed once (exact comparison).
    void addModifiedTemplate(const std::string& name);
    // The quick reload with what it must not outlive: the selection and the
    // hovered line are emptied first, the list lines of objects that are
    // gone forgotten after.
    void reload(world::IObjectTemplate* objectTemplate, bool noPhysics);

    bool isActive() const { return m_active; }
    bool isInitialised() const { return m_initialised; }
    bool isCameraMode() const { return m_cameraMode; }
    bool isPhysics() const { return m_physics; }
    bool isTreeView() const { return m_treeView; }
    float getCursorX() const { return m_cursorX; }
    float getCursorY() const { return m_cursorY; }
    // The live selected parts, first selected first.
    Selection getSelection() { return m_selection.live(); }
    void setSelection(const Selection& selection) { m_selection.assign(selection); }
    world::IObject* getHovered() const { return m_hovered.get(); }
    const std::vector<std::string>& getModifiedTemplates() const { return m_modifiedTemplates; }
    // Whether the object's list line shows its children.
    bool isExpanded(uint32_t objectId) const;
    size_t getExpandedCount() const { return m_expanded.size(); }
    // "" before the modes exist.
    std::string getModeName() const;
    EditModifier* getCurrentMode() const { return m_currentMode; }
    rend::IRenderView* getView() const { return m_view.get(); }

protected:
    ~ObjectAssembler() override;

private:
    void initialise();
    template <class Call>
    void withMode(Call call);
    bool isTestMode() const;
    void followSelection();
    void handleFunctionKeys(io::IInputDevice& keyboard);
    void mouseMove(float x, float y, int flags, rend::IRenderView* view);
    void leftButton(bool pressed, int flags, rend::IRenderView* view);
    void key(uint32_t code, rend::IRenderView* view);
    world::IObject* focus();
    float drawTree(fx::IFont* text, world::IObject* object, int depth, float y, world::IObject* highlighted);
    void writeStatus(fx::IFont* text);

    bool m_active = false;
    bool m_initialised = false;
    bool m_cameraMode = true;
    bool m_physics = true;
    bool m_treeView = true;
    bool m_leftDown = false;
    bool m_rightDown = false;
    float m_cursorX = 0.0f, m_cursorY = 0.0f;
    float m_previousX = 0.0f, m_previousY = 0.0f;
    uint32_t m_cursorPixelX = 0, m_cursorPixelY = 0;
    float m_mouseSensitivity = 10.0f;
    EditorSettings m_settings;
    GizmoBlock m_firstMarker;
    GizmoBlock m_crosshair;
    ObjectSelection m_selection;
    std::vector<std::string> m_modifiedTemplates;
    std::vector<ListEntry> m_listEntries;
    std::vector<std::unique_ptr<EditModifier>> m_modes;
    EditModifier* m_currentMode = nullptr;
    world::ObjectRef m_hovered;
    // An absent id is collapsed.
    std::map<uint32_t, bool> m_expanded;
    // The function keys held at the last update, to act on their release.
    std::map<uint32_t, bool> m_functionKeysDown;
    ToolView m_view;
};

} // namespace tovi::kov2
