/*
 * Runs an in-game editing tool through two entry points, one for input and one for drawing, each
 * setting the tool up on first use. An update lets the active template follow the selection, then
 * handles typed keys, function keys, mouse motion and buttons in that order. Drawing rebuilds the
 * list of clickable lines, and the next update tests the cursor against it, so a click lands on
 * what was last drawn. Editing modes work on a copy of the live selection, which is stored back
 * after the call.
 */
#include "Engine/ToolObjectAssembler/ObjectAssembler.h"

#include <algorithm>

#include "Engine/FxVisual/IFont.h"
#include "Engine/Io/Input.h"
#include "Engine/Io/InputDevice.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/ToolObjectAssembler/AssemblerModifiers.h"
#include "Engine/ToolObjectAssembler/AssemblerRoutines.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2 {

using world::IObject;
using world::IObjectTemplate;

namespace {

constexpr uint32_t c_firstMarkerColour = 0xFF80FF00u;
constexpr uint32_t c_crosshairColour = 0xFF00FF00u;
// The tree list: its colours, where it starts, its indent per level, the
// height of a line and the width a line takes for hovering.
constexpr uint32_t c_textColour = 0xFF00FF00u;
constexpr uint32_t c_lineColour = 0xFF00AA00u;
constexpr uint32_t c_hoveredColour = 0xCC00FF00u;
constexpr float c_treeX = 8.0f;
constexpr float c_treeTop = 58.0f;
constexpr float c_treeIndent = 5.0f;
// Lines are 12 apart but each takes the cursor over a height of 10 only, so neighbouring lines
// never overlap.
constexpr float c_treeLine = 12.0f;
constexpr float c_treeWidth = 110.0f;
constexpr float c_treeHeight = 10.0f;
// The function keys, in the order they act when released together.
constexpr uint32_t c_functionKeys[] = {io::IDKey_F5, io::IDKey_F7, io::IDKey_F8, io::IDKey_F9, io::IDKey_F11};

// Keeps a cursor coordinate within -1 to 1, with 0 in the middle.
float clampCursor(float value) { return std::clamp(value, -1.0f, 1.0f); }

IObjectTemplate* activeTemplate()
{
    return world::objectTemplateManager != nullptr ? world::objectTemplateManager->getActiveTemplate() : nullptr;
}

// The first object of the world (in id order) made from the template.
IObject* firstObjectOf(IObjectTemplate* objectTemplate)
{
    // Walks all objects of the world until one matches; objects already marked as removed are
    // passed over, so a template whose objects are all removed counts as having none.
    if (objectTemplate == nullptr || world::objectManager == nullptr)
        return nullptr;
    for (const auto& [id, object] : world::objectManager->getAllObjects())
        if (object->getTemplate() == objectTemplate && !object->isRemoved())
            return object;
    return nullptr;
}

} // namespace

ObjectAssembler::~ObjectAssembler()
{
    // Another assembler may have been registered since, and its registration must survive this
    // one's end.
    if (getObjectAssemblerTool() == this)
        setObjectAssemblerTool(nullptr);
}

// ---- ITool ----

void ObjectAssembler::handleInput(float frameTime, io::PlayerInput& playerInput, io::GameInput& gameInput,
                                  IObject* camera)
{
    // The view is chosen from the camera here; when there is none, update still prepares the modes
    // but handles no input.
    update(frameTime, playerInput, gameInput, m_view.forInput(camera));
}

void ObjectAssembler::draw(fx::IFont* font, IObject*)
{
    if (rend::IRenderView* drawn = m_view.forDrawing())
        render(font, drawn);
}

void ObjectAssembler::initialise()
{
    m_cursorX = m_cursorY = m_previousX = m_previousY = 0.0f;
    m_cursorPixelX = m_cursorPixelY = 0;
    m_mouseSensitivity = 10.0f;
    m_physics = true;
    m_hovered.reset();
    m_treeView = true;
    // The order matters: the first mode is the one to start in and the one whose clicks reach the
    // list, and isTestMode looks for the Test mode at index 3. A new mode belongs at the end.
    m_modes.clear();
    m_modes.push_back(makeAssemblerSelectModifier());
    m_modes.push_back(std::make_unique<AssemblerRotateModifier>());
    m_modes.push_back(std::make_unique<AssemblerMoveModifier>());
    m_modes.push_back(makeTestModifier());
    for (const std::unique_ptr<EditModifier>& mode : m_modes)
        mode->init();
    // A plain pointer into m_modes, which owns the modes; it must be set anew whenever that list
    // is rebuilt.
    m_currentMode = m_modes.front().get();
    m_crosshair = crosshairBlock(c_crosshairColour);
    m_firstMarker = boxCornerMarker(c_firstMarkerColour);
    m_initialised = true;
}

// ---- State ----

void ObjectAssembler::addModifiedTemplate(const std::string& name)
{
    if (std::find(m_modifiedTemplates.begin(), m_modifiedTemplates.end(), name) == m_modifiedTemplates.end())
        m_modifiedTemplates.push_back(name);
}

void ObjectAssembler::reload(IObjectTemplate* objectTemplate, bool noPhysics)
{
    // Emptied before the objects are replaced, so no part picked earlier is carried over. This
    // happens even when there is no template to reload.
    m_selection.clear();
    m_hovered.reset();
    quickReload(objectTemplate, noPhysics);
    // Only the objects still there keep their line's state.
    for (auto it = m_expanded.begin(); it != m_expanded.end();) {
        const bool gone = world::objectManager == nullptr || world::objectManager->getRegisteredObject(it->first) == nullptr;
        // Erasing yields the following entry, which keeps the walk valid while the map shrinks.
        it = gone ? m_expanded.erase(it) : std::next(it);
    }
}

bool ObjectAssembler::isExpanded(uint32_t objectId) const
{
    // Looks up without inserting, so asking about an object adds no entry to the map.
    auto it = m_expanded.find(objectId);
    return it != m_expanded.end() && it->second;
}

std::string ObjectAssembler::getModeName() const { return m_currentMode != nullptr ? m_currentMode->getName() : ""; }

bool ObjectAssembler::isTestMode() const { return m_modes.size() > 3 && m_currentMode == m_modes[3].get(); }

template <class Call>
void ObjectAssembler::withMode(Call call)
{
    // Before initialise has run there is no mode, and the call is dropped.
    if (m_currentMode == nullptr)
        return;
    // The mode may change this copy freely, and it replaces m_selection afterwards. A call that
    // altered m_selection directly would have its change overwritten here.
    Selection selection = m_selection.live();
    call(*m_currentMode, selection);
    m_selection.assign(selection);
}

// The template the "ObjectTemplate" lines act on: that of the last selected
// part's root (in Test mode the part's own); outside Test mode one that no
// object uses any more is let go.
void ObjectAssembler::followSelection()
{
    world::IObjectTemplateManager* templates = world::objectTemplateManager;
    if (templates == nullptr)
        return;
    const Selection selection = m_selection.live();
    if (!selection.empty()) {
        IObject* last = selection.back();
        // Outside Test mode a selected wheel, say, makes the template of the whole vehicle active,
        // so a reload acts on the complete object.
        IObject* owner = isTestMode() ? last : world::getRootParent(last);
        templates->setActiveTemplate(owner->getTemplate());
    }
    // Runs on every update, so a template made active elsewhere stays active outside Test mode
    // only while some object in the world uses it.
    if (!isTestMode() && templates->getActiveTemplate() != nullptr && firstObjectOf(templates->getActiveTemplate()) == nullptr)
        templates->setActiveTemplate(nullptr);
}

// ---- Input ----

void ObjectAssembler::update(float frameTime, io::PlayerInput& playerInput, io::GameInput& gameInput,
                             rend::IRenderView* view)
{
    // Hovering is worked out anew on each update; an early return below therefore leaves no line
    // hovered.
    m_hovered.reset();
    if (!m_initialised)
        initialise();
    if (!m_active || view == nullptr)
        return;
    io::IInputDevice* keyboard = io::inputDevice(io::IDFKeyboard);
    io::IAnalogInputDevice* mouse = toolMouse();
    if (keyboard == nullptr || mouse == nullptr)
        return;
    // Comes before the keys, so that the function keys act on the template of the current
    // selection.
    followSelection();
    forEachTypedChar([&](char c) {
        key(uint32_t(static_cast<unsigned char>(c)), view);
        if (c == ' ') {
            // The modes have already been given the space through key. The cursor returns to the
            // middle on each switch, whichever way it goes.
            m_cameraMode = !m_cameraMode;
            m_cursorX = m_cursorY = m_previousX = m_previousY = 0.0f;
        }
    });
    const int flags = keyboardFlags(*keyboard);
    handleFunctionKeys(*keyboard);

    float stepX = 0.0f, stepY = 0.0f;
    if (!m_cameraMode) {
        // Motion is divided by the sensitivity and scaled by the frame time: an axis value of 5
        // with sensitivity 10 and a frame of 0.02 moves the cursor by 0.01. The vertical axis is
        // negated.
        stepX = mouse->getAxis(io::IDAxis_0, true) * (1.0f / m_mouseSensitivity) * frameTime;
        stepY = -mouse->getAxis(io::IDAxis_1, true) * (1.0f / m_mouseSensitivity) * frameTime;
        // While the mouse drives the cursor, the player's and the game's input are blanked, so the
        // same motion does not also steer them.
        playerInput = io::PlayerInput();
        gameInput = io::GameInput();
    }
    // Also called in camera mode with a step of zero, since the hovered line and the mode still
    // need the current view. Moving before the buttons are handled makes a click act at the new
    // position.
    mouseMove(m_cursorX + stepX, m_cursorY + stepY, flags, view);
    const bool left = mouse->isButtonDown(io::IDButton_0);
    const bool right = mouse->isButtonDown(io::IDButton_1);
    if (!m_cameraMode) {
        if (left != m_leftDown)
            leftButton(left, flags, view);
        if (right != m_rightDown)
            withMode([&](EditModifier& mode, Selection& selection) {
                mode.rightButton(right, flags, m_settings, selection, view);
            });
    }
    // Recorded in camera mode too, so a button already held when the cursor comes back is not
    // taken for a new press.
    m_leftDown = left;
    m_rightDown = right;
}

void ObjectAssembler::handleFunctionKeys(io::IInputDevice& keyboard)
{
    for (uint32_t code : c_functionKeys) {
        const bool down = keyboard.isKeyDown(code);
        // A key not seen before starts as not held, so the first lookup cannot count as a release.
        bool& wasDown = m_functionKeysDown[code];
        const bool released = wasDown && !down;
        wasDown = down;
        if (!released)
            continue;
        switch (code) {
        case io::IDKey_F5:
            // Without physics whatever the flag shows.
            reload(activeTemplate(), true);
            m_modifiedTemplates.clear();
            break;
        case io::IDKey_F7:
            // The typed line acts on the active template, so it is sent only when there is one.
            if (activeTemplate() != nullptr && !isTestMode())
                executeTypedLine("ObjectTemplate.saveInSeparateFile 1");
            break;
        case io::IDKey_F8:
            m_treeView = !m_treeView;
            break;
        case io::IDKey_F9:
            saveTemporary();
            break;
        case io::IDKey_F11:
            m_modifiedTemplates.clear();
            // The flag tells what this reload does, and flips for the next.
            if (m_physics) {
                // Starting from true, the first F11 reloads with noPhysics false and leaves the
                // flag false; the second reloads with noPhysics true and leaves it true again.
                reload(activeTemplate(), false);
                m_physics = false;
            } else {
                m_physics = true;
                reload(activeTemplate(), true);
            }
            break;
        default:
            break;
        }
    }
}

void ObjectAssembler::mouseMove(float x, float y, int flags, rend::IRenderView* view)
{
    m_previousX = m_cursorX;
    m_previousY = m_cursorY;
    m_cursorX = clampCursor(x);
    m_cursorY = clampCursor(y);
    cursorPixels(m_cursorX, m_cursorY, m_cursorPixelX, m_cursorPixelY);
    // The list answers the cursor only where a click selects: in Move and
    // Rotate mode a click on it goes to the mode.
    if (m_currentMode == m_modes.front().get() || isTestMode())
        if (IObject* entry = entryAt(m_listEntries, m_cursorPixelX, m_cursorPixelY))
            m_hovered = entry;
    // The mode gets the unclamped position, so a drag goes on at the edge: with the cursor at 1
    // and a step of 0.05 it receives 1.05 while the cursor stays at 1.
    withMode([&](EditModifier& mode, Selection& selection) { mode.mouseMove(x, y, flags, selection, view); });
}

void ObjectAssembler::leftButton(bool pressed, int flags, rend::IRenderView* view)
{
    IObject* hovered = m_hovered.get();
    // With no line under the cursor the click belongs to the mode; otherwise the list takes it and
    // the mode hears nothing of it.
    if (hovered == nullptr) {
        withMode([&](EditModifier& mode, Selection& selection) {
            mode.leftButton(pressed, flags, m_settings, selection, view);
        });
        return;
    }
    // Only the press toggles the line, or the release would undo it; the selection is set on both.
    // A line without an entry starts collapsed, so its first click expands it.
    if (pressed) {
        bool& expanded = m_expanded[hovered->getId()];
        expanded = !expanded;
    }
    m_selection.assign({hovered});
}

void ObjectAssembler::key(uint32_t code, rend::IRenderView* view)
{
    // The current mode sees the key before any switch, so a newly chosen mode is reset but not
    // handed the key that chose it.
    withMode([&](EditModifier& mode, Selection& selection) { mode.key(code, selection, view); });
    for (const std::unique_ptr<EditModifier>& mode : m_modes)
        if (mode->getHotkey() == code) {
            m_currentMode = mode.get();
            mode->reset();
        }
}

// ---- Drawing ----

IObject* ObjectAssembler::focus()
{
    const Selection selection = m_selection.live();
    // Without a selection the focus falls back to the first object of the active template, and is
    // null if there is none.
    return !selection.empty() ? selection.back() : firstObjectOf(activeTemplate());
}

void ObjectAssembler::render(fx::IFont* text, rend::IRenderView* view)
{
    if (!m_initialised)
        initialise();
    if (!m_active || view == nullptr)
        return;
    IObject* focused = focus();
    EditorDrawFrame frame(*view);
    const uint32_t keptColour = text != nullptr ? text->getColor() : 0;
    if (text != nullptr)
        text->setColor(c_textColour);
    // Emptied also while the list is hidden: no unseen line takes a click.
    m_listEntries.clear();
    if (m_treeView && focused != nullptr) {
        // Opens every ancestor on each frame so the focus is always reachable in the list. An
        // ancestor can still be collapsed by a click, because that click also moves the focus to
        // it.
        for (IObject* above = focused->getParent(); above != nullptr; above = above->getParent())
            m_expanded[above->getId()] = true;
        drawTree(text, world::getRootParent(focused), 0, c_treeTop, focused);
    }
    if (focused != nullptr)
        drawBoxMarker(focused, m_firstMarker);
    withMode([&](EditModifier& mode, Selection& selection) { mode.render(selection, text, view); });
    if (!m_cameraMode)
        drawCrosshair(m_crosshair, *view, m_cursorX, m_cursorY);
    writeStatus(text);
    if (text != nullptr)
        text->setColor(keptColour);
}

// Draws the object's line, then its expanded children depth first, and returns the height at which
// the next line goes. The root's line is at 58 and its first child's at 70; at depth 2 a line
// starts at x 18.
float ObjectAssembler::drawTree(fx::IFont* text, IObject* object, int depth, float y, IObject* highlighted)
{
    const bool hasChildren = object->getFirstChild() != nullptr;
    const bool expanded = isExpanded(object->getId());
    const float x = c_treeIndent * float(depth) + c_treeX;
    if (text != nullptr) {
        IObject* hovered = m_hovered.get();
        text->setColor(object == highlighted                                          ? c_textColour
                       : hovered != nullptr && hovered->getId() == object->getId() ? c_hoveredColour
                                                                                    : c_lineColour);
        const std::string sign = hasChildren ? (expanded ? "-" : "+") : "";
        text->draw(x, y, sign + world::templateNameOf(object));
    }
    // Recorded even without a font, so the lines take clicks whether or not their text is drawn.
    m_listEntries.push_back({x, y + 1.0f, x + c_treeWidth, y + 1.0f + c_treeHeight, world::ObjectRef(object)});
    float next = y + c_treeLine;
    if (hasChildren && expanded)
        for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
            if (!world::hasTemplateClass(child, world::c_templateClassEmitter))
                next = drawTree(text, child, depth + 1, next, highlighted);
    if (text != nullptr)
        text->setColor(c_textColour);
    return next;
}

void ObjectAssembler::writeStatus(fx::IFont* text)
{
    if (text == nullptr)
        return;
    IObjectTemplate* active = activeTemplate();
    text->draw(8.0f, 24.0f, "Edit mode: " + getModeName());
    text->draw(8.0f, 38.0f, "Active Template: " + (active != nullptr ? active->getName() : std::string("None")));
    text->draw(258.0f, 24.0f, std::string("Physics: ") + (m_physics ? "Enabled" : "Disabled"));
    std::string separate = "SaveInSeperateFile: ";
    // With no active template the label stands without a value.
    if (active != nullptr)
        separate += (active->getFlags() & world::OTFSaveInSeparateFile) != 0 ? "ON" : "OFF";
    text->draw(258.0f, 38.0f, separate);
}

} // namespace tovi::kov2
